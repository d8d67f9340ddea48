// CLandscape: the zone's height field (512 x 512 units), shaped around the places the demo uses.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Types.h"
#include "formats/ZoneWriter.h"

struct T_Place {
    float x, z; // world units on the ground plane
};

// A flat pad levelled for a building.
struct T_Pad {
    T_Place Centre;
    float Radius;  // flat within this distance, blended out over as much again
    float Height;  // world units
};

class CLandscape {
public:
    static constexpr unsigned SectorsPerSide = 16;
    static constexpr float Size = 512.0f;                            // world units per side
    static constexpr unsigned SamplesPerSide = SectorsPerSide * 16 + 1; // every 2 units
    static constexpr T_Place Start = {280.0f, 180.0f};               // the demo's camera start
    static constexpr T_Place Fountain = {413.5f, 170.9f};            // the particle fountain
    static constexpr float StartHeight = 13.0f;                      // ground under the start, units
    static constexpr float FountainHeight = 16.5f;                   // the plaza's ground, units
    static constexpr float PlazaRadius = 13.0f;                      // flat plaza around the fountain

    explicit CLandscape(uint64_t seed);

    // Height of the shaped landscape at any point (also outside the zone), world units.
    float Height(float x, float z) const;
    // Height and normal of the built grid, interpolated bilinearly; clamped to the zone.
    float Grid_Height(float x, float z) const;
    T_Vector3D Grid_Normal(float x, float z) const;
    // Distance to the nearest path (start to plaza, plaza to each building), units.
    float Path_Distance(float x, float z) const;

    const std::vector<T_Pad>& Pads() const { return BuildingPads; }
    const std::vector<T_Place>& MainPath() const { return PathPoints; } // start first, plaza last
    // The sampled field with smooth normals, ready for Zone_FromHeightField.
    T_ZoneHeightField Field() const;
    float Lowest() const;
    float Highest() const;

private:
    float Natural(float x, float z) const; // hills, valley and ridge before the places are shaped
    float Fbm(float x, float z, float frequency, int octaves, int layer) const;
    float Ridged(float x, float z, float frequency, int octaves, int layer) const;

    float OffsetX[8];
    float OffsetZ[8];
    float FountainLift = 0.0f;      // raises the land around the plaza toward its height
    std::vector<T_Pad> BuildingPads;
    std::vector<T_Place> PathPoints; // the main path, start to plaza
    std::vector<float> Heights;      // SamplesPerSide^2, row-major along z then x
    std::vector<T_Vector3D> Normals;
};

// Distance from p to the segment a-b.
float Segment_Distance(T_Place p, T_Place a, T_Place b);
