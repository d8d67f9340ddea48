// The zone's static objects: the fountain basin, the buildings, fences and vegetation placed by rules.
#pragma once

#include <cstdint>
#include <vector>

#include "Landscape.h"
#include "formats/ObjectListWriter.h"

// Rotation about y (radians, the convention of the renderer's World_Set) that turns the model-space
// ground direction (modelX, modelZ) to the world direction (worldX, worldZ).
float Yaw_Turning(float modelX, float modelZ, float worldX, float worldZ);

// Objects of the zone, deterministic for a seed: the basin in the plaza, the three buildings on their
// pads facing it, fences along the last stretch of the path, then trees, bushes and rocks chosen by
// height, slope and forest patches, kept off the paths, the plaza, the pads and the start meadow (and
// the view north from it). Entries of one skin stand together so that runs can be redrawn cheaply.
std::vector<T_ObjectListEntry> Objects_Place(const CLandscape& land, uint64_t seed);
