// Private pieces of COutdoor: the compact height lookup kept per leaf.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/DeviceBuffer.h"
#include "outdoor/Outdoor.h"

enum T_HeightGridKind : uint32_t {
    HEIGHTGRID_SCAN = 0,    // search the vertices from the first row and column
    HEIGHTGRID_SORTED = 1,  // rows rise in z, each row in x: the search may start at a guess
    HEIGHTGRID_REGULAR = 2, // vertex (r, c) lies exactly at (X0 + 2c, Z0 + 2r): heights from Y
};

// How the point search reads a leaf's 17 x 17 finest grid; the heights stay in the grid itself.
struct T_HeightGrid {
    T_HeightGridKind Kind;
    float X0, Z0; // position of vertex (0, 0)
};

// A node's x/z extent, packed so that the point search reads the whole tree from a few cache lines.
struct T_BoxXZ {
    float MinX, MinZ, MaxX, MaxZ;
};

// The spacing of a sector's 17 x 17 grid in world units.
constexpr float HEIGHTGRID_SPACING = 2.0f;

// Classifies a leaf's 17 x 17 finest grid. onSpacing: the loader found every vertex (r, c) exactly at
// (x0 + 2c, z0 + 2r) from vertex (0, 0)'s x0 and z0.
void HeightGrid_Build(T_HeightGrid* out, const T_Vertex_PNT1* grid, bool onSpacing);

// Heights of the sector squares whose leaf holds a regular grid starting at the square's corner,
// laid out so that a cell's four corners are 16 consecutive bytes (one cache line in most cases):
// for square s, cell row r (1..16) and column c (0..16), Cells[(s * 16 + r - 1) * 34 + 2c] is the
// height of vertex (r - 1, c) and the next float that of (r, c).
constexpr unsigned ZONEHEIGHTS_SQUARE_FLOATS = 16 * 17 * 2;
struct T_ZoneHeights {
    std::vector<uint8_t> Regular;     // per square: 1 when Cells holds its heights
    std::unique_ptr<float[]> Storage; // Cells points into it, at a 64-byte boundary; null when refused
    float* Cells = nullptr;
};

// Makes the storage for a zone of width x width squares, none of them set; false when refused (the
// point query then reads the leaves' grids).
bool ZoneHeights_Create(T_ZoneHeights* out, uint32_t width);
// Sets square (row * width + column) from its leaf's grid when the grid is regular and starts at the
// square's corner.
void ZoneHeights_Add(T_ZoneHeights* out, uint32_t width, uint32_t square, const T_HeightGrid& table,
                     const T_Vertex_PNT1* grid);

// The sectors' vertices of one level share a few large device buffers: creating one buffer per
// sector and level costs more than the upload. Slot s (the sector square row * width + column)
// lies in buffer s / SECTOR_BUFFER_SLOTS, at its place s % SECTOR_BUFFER_SLOTS.
constexpr unsigned SECTOR_BUFFER_SLOTS = 1024;
struct T_SectorBuffers {
    std::vector<IDirect3DVertexBuffer9*> Buffers; // owned references; each filled sector holds one more
    std::vector<uint8_t*> Locked;                 // while Zone_Load fills them; null when refused
};

// The CPU copies of the sectors' levels, in blocks of SECTOR_BUFFER_SLOTS sector squares (as the
// device buffers): slot s holds its five levels one after the other at
// Blocks[s / SECTOR_BUFFER_SLOTS] + (s % SECTOR_BUFFER_SLOTS) * SECTOR_LEVEL_VERTICES, level l at
// SECTOR_LEVEL_FIRST[l]. A block refused by memory leaves its squares without sectors. The index
// lists, the same for every sector, are made once; every sector's Indices point into them.
constexpr unsigned SECTOR_LEVEL_FIRST[OUTDOOR_LOD_COUNT] = {0, 289, 289 + 81, 289 + 81 + 25, 289 + 81 + 25 + 9};
constexpr unsigned SECTOR_LEVEL_VERTICES = 289 + 81 + 25 + 9 + 4;
struct T_ZoneArrays {
    std::vector<T_Vertex_PNT1*> Blocks;         // owned; null when refused
    uint16_t* Indices[OUTDOOR_LOD_COUNT] = {}; // owned; null when refused
    T_ZoneArrays() = default;
    T_ZoneArrays(const T_ZoneArrays&) = delete;
    T_ZoneArrays& operator=(const T_ZoneArrays&) = delete;
    ~T_ZoneArrays()
    {
        for (T_Vertex_PNT1* block : Blocks)
            delete[] block;
        for (uint16_t* list : Indices)
            delete[] list;
    }
};
