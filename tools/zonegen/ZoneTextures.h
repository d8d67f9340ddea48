// Ground textures for a zone made from a height map: a base colour map painted from the heights and a detail map.
#pragma once

#include <cstdint>

#include "ImageFile.h"
#include "formats/ZoneWriter.h"

constexpr float ZONE_TEXTURE_SPAN = 512.0f; // world units one repeat of the base texture covers

// size x size pixels over the first 512 x 512 units (the terrain repeats the base texture every 512
// units; beyond the zone the picture repeats the border). Grass low, rock on steep ground and high up,
// snow on the top 15 % of the height range when snow is set.
T_Picture ZoneTexture_PaintBase(const T_ZoneHeightField& field, unsigned size, bool snow);
// Tileable grey noise around mid-grey, for the terrain's signed-add detail stage.
T_Picture ZoneTexture_PaintDetail(uint64_t seed, unsigned size);
