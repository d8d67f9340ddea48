// Builds a world source from a description: box rooms with their openings cut out of the walls,
// portals through doors and windows, mirrors, stairs, blocks, panes, lights and objects.
#pragma once

#include <string>
#include <vector>

#include "Description.h"
#include "formats/WorldWriter.h"

constexpr float HOUSE_TEXTURE_TILE = 2.0f; // world units per texture repeat

// models holds one source per description model, in order. False with the problem in error
// (names that are not defined, rooms that share no wall, openings outside their walls).
bool House_Build(const T_Description& description, const std::vector<T_ModelSource>& models, T_WorldSource* out,
                 std::string* error);
