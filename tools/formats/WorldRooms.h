// A one-sector level of box rooms for collision tests and benchmarks: rows of rooms with tiled
// floors, ceilings and walls and a staircase each, a doorway from every room into its row's corridor.
#pragma once

#include "formats/WorldWriter.h"

constexpr float WORLDROOMS_ROOM = 8.0f;     // a room's side, world units; room (r, c) starts at x = 8c
constexpr float WORLDROOMS_HEIGHT = 3.0f;   // floor (y = 0) to ceiling
constexpr float WORLDROOMS_CORRIDOR = 3.0f; // corridor width along z; row r starts at z = 11r
constexpr float WORLDROOMS_ROW = WORLDROOMS_ROOM + WORLDROOMS_CORRIDOR;

// Every quad is solid and faces into the room or corridor it bounds; a room's doorway is the
// opening x 2..4, y 0..2 of its +z wall. The staircase climbs six steps of 0.2 along +x over
// x 1..4, z 1..3 of the room. About 270 triangles a room (with its piece of corridor).
T_WorldSource WorldSource_Rooms(unsigned rows, unsigned columns);
