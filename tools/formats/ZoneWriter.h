// Zone files (area.dat): sector records of a square height field, built from heights or written as given.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Types.h"

constexpr unsigned ZONE_SECTOR_SIZE = 32;      // world units per sector side
constexpr unsigned ZONE_SECTOR_CELLS = 16;     // grid cells per sector side, 2 units each
constexpr unsigned ZONE_SECTOR_VERTICES = 289; // 17 x 17
constexpr unsigned ZONE_SECTOR_BYTES = 28 + 24 * ZONE_SECTOR_VERTICES; // one record in the file

struct T_ZoneVertex {
    T_Vector3D Position; // world units
    T_Vector3D Normal;   // unit length
};

// One sector record: the grid runs row by row along z (row 0 at the smallest z), and within a row
// along x (column 0 at the smallest x): vertex (row r, column c) is Vertices[r * 17 + c].
struct T_ZoneSector {
    T_Vector3D Min;                      // bounding box, y spans the heights of the sector
    T_Vector3D Max;
    std::vector<T_ZoneVertex> Vertices;  // normally 289; written with whatever count it holds
};

// A square height field of (16 * W + 1)^2 samples 2 units apart, row-major along z then x, and the
// normals at the same samples. Heights must hold exactly that many values for some W >= 1.
struct T_ZoneHeightField {
    unsigned Width = 0;                  // W, sectors per side
    std::vector<float> Heights;          // world units
    std::vector<T_Vector3D> Normals;     // unit length; empty = derived from the heights
};

// Cuts the field into W * W sectors in row-major order (sector row along z, then x) with their boxes.
// Normals missing from the field come from central differences (one-sided at the border).
// Empty result when the field's sizes do not agree.
std::vector<T_ZoneSector> Zone_FromHeightField(const T_ZoneHeightField& field);

// The file image: uint32 count, then each sector's box, vertex count and vertices, little-endian.
std::vector<uint8_t> Zone_Serialize(const std::vector<T_ZoneSector>& sectors);

// Writes Zone_Serialize to path; false when the file cannot be written completely.
bool Zone_Write(const char* path, const std::vector<T_ZoneSector>& sectors);
