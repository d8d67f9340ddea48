// Height maps: greyscale PNG images decoded to unit samples, resampled to a zone's grid, turned into heights.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/ZoneWriter.h"

constexpr unsigned HEIGHTMAP_SIDE_MIN = 17;      // one sector
constexpr unsigned HEIGHTMAP_SECTORS_MAX = 65536; // the most sectors the zone loader takes (256 a side)
constexpr unsigned HEIGHTMAP_SIDE_MAX = 16 * 256 + 1;

struct T_HeightMap {
    unsigned Width = 0;          // samples per row
    unsigned Height = 0;         // rows, top row first
    unsigned Bits = 0;           // 8 or 16, as stored in the file
    std::vector<float> Samples;  // Width * Height values 0..1, row by row from the top
};

// Decodes a PNG held in memory. Refuses (false, reason in *error) anything but an 8- or 16-bit
// greyscale PNG (with or without alpha) of HEIGHTMAP_SIDE_MIN to HEIGHTMAP_SIDE_MAX samples a side;
// the size is checked before any pixel is decoded.
bool HeightMap_Decode(const uint8_t* bytes, size_t size, T_HeightMap* map, std::string* error);

// Reads and decodes the file at path; the reason names no path (the caller does).
bool HeightMap_Load(const char* path, T_HeightMap* map, std::string* error);

// Sectors per side for a map: the smallest power of two W with 16 * W + 1 covering both sides.
unsigned HeightMap_SectorsPerSide(const T_HeightMap& map);

// The map resampled bilinearly to side x side samples (corner samples stay corner samples);
// a map already of that size is returned as it is.
T_HeightMap HeightMap_Resample(const T_HeightMap& map, unsigned side);

// The zone's height field: height = offset + scale * sample. The map must be (16 * W + 1) square;
// its top row lies at z = 0 (as the base texture's top row does), its left column at x = 0.
T_ZoneHeightField HeightMap_ToField(const T_HeightMap& map, float scale, float offset);
