// Private pieces of COutdoor: the compact height lookup kept per leaf.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/DeviceBuffer.h"
#include "outdoor/Outdoor.h"

enum T_HeightGridKind : uint32_t {
    HEIGHTGRID_SCAN = 0,    // search the vertices from the first row and column
    HEIGHTGRID_SORTED = 1,  // rows rise in z, each row in x: the search may start at a guess
    HEIGHTGRID_REGULAR = 2, // vertex (r, c) lies exactly at (X0 + 2c, Z0 + 2r): heights from Y
};

// A regular grid answers from 1.2 KB per sector instead of the 9 KB vertex array, so that queries
// at scattered points stay in cache; the answers are the same as from the vertices.
struct T_HeightGrid {
    T_HeightGridKind Kind;
    float X0, Z0;               // position of vertex (0, 0)
    float Y[OUTDOOR_SECTOR_VERTICES]; // heights row by row, regular grids only
};

// A node's x/z extent, packed so that the point search reads the whole tree from a few cache lines.
struct T_BoxXZ {
    float MinX, MinZ, MaxX, MaxZ;
};

// Classifies a leaf's 17 x 17 finest grid and fills the table for a regular one.
void HeightGrid_Build(T_HeightGrid* out, const T_Vertex_PNT1* grid);

// Heights of the sector squares whose leaf holds a regular grid starting at the square's corner,
// laid out so that a cell's four corners are 16 consecutive bytes (one cache line in most cases):
// for square s, cell row r (1..16) and column c (0..16), Cells[(s * 16 + r - 1) * 34 + 2c] is the
// height of vertex (r - 1, c) and the next float that of (r, c).
constexpr unsigned ZONEHEIGHTS_SQUARE_FLOATS = 16 * 17 * 2;
struct T_ZoneHeights {
    std::vector<uint8_t> Regular; // per square: 1 when Cells holds its heights
    std::vector<float> Storage;   // Cells points into it, at a 64-byte boundary
    const float* Cells = nullptr;
};

// Fills out from the leaves' tables; squares without a regular table at their corner stay unset.
void ZoneHeights_Build(T_ZoneHeights* out, const T_HeightGrid* tables, const uint32_t* leafGrid, uint32_t width);

// The sectors' vertices of one level share a few large device buffers: creating one buffer per
// sector and level costs more than the upload. Slot s (the sector square row * width + column)
// lies in buffer s / SECTOR_BUFFER_SLOTS, at its place s % SECTOR_BUFFER_SLOTS.
constexpr unsigned SECTOR_BUFFER_SLOTS = 1024;
struct T_SectorBuffers {
    std::vector<IDirect3DVertexBuffer9*> Buffers; // owned references; each filled sector holds one more
    std::vector<uint8_t*> Locked;                 // while Zone_Load fills them; null when refused
};
