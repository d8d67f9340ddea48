// Test fixtures for the terrain: zone files from height functions, a log to read back, leaf lookup.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Logfile.h"
#include "formats/ZoneWriter.h"
#include "outdoor/Outdoor.h"

using HeightFunction = std::function<float(float x, float z)>;

// A zone of width x width sectors whose heights follow height(x, z).
inline std::vector<T_ZoneSector> Zone_Sectors(unsigned width, const HeightFunction& height)
{
    T_ZoneHeightField field;
    field.Width = width;
    const unsigned side = 16 * width + 1;
    field.Heights.resize(size_t(side) * side);
    for (unsigned row = 0; row < side; ++row)
        for (unsigned col = 0; col < side; ++col)
            field.Heights[size_t(row) * side + col] = height(2.0f * float(col), 2.0f * float(row));
    return Zone_FromHeightField(field);
}

// One sector record with its lower corner at (x0, z0), grid spacing `spacing` and a flat height.
inline T_ZoneSector Sector_At(float x0, float z0, float height = 0.0f, float spacing = 2.0f)
{
    T_ZoneSector sector;
    sector.Min = {x0, height, z0};
    sector.Max = {x0 + 16 * spacing, height, z0 + 16 * spacing};
    for (unsigned r = 0; r < 17; ++r)
        for (unsigned c = 0; c < 17; ++c)
            sector.Vertices.push_back({{x0 + spacing * float(c), height, z0 + spacing * float(r)}, {0, 1, 0}});
    return sector;
}

// A file in the test's working folder, named after the running test.
inline std::string Fixture_Path(const char* suffix)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name() + suffix;
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

inline std::string Bytes_WriteFixture(const std::vector<uint8_t>& bytes)
{
    const std::string path = Fixture_Path(".dat");
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

inline std::string Zone_WriteFixture(const std::vector<T_ZoneSector>& sectors)
{
    return Bytes_WriteFixture(Zone_Serialize(sectors));
}

// A log file of the test's own, read back whole.
struct T_TestLog {
    CLogfile Log;
    std::string Path = Fixture_Path(".log");

    T_TestLog() { Log.Open(&Path[0]); }
    std::string Text() const
    {
        std::string text;
        if (FILE* file = std::fopen(Path.c_str(), "rb")) {
            char chunk[4096];
            size_t got;
            while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
                text.append(chunk, got);
            std::fclose(file);
        }
        return text;
    }
};

// The leaf under (x, z), as the point search finds it.
inline unsigned Leaf_At(COutdoor& terrain, float x, float z)
{
    terrain.FoundNode = 0;
    terrain.Terrain_Check3DPoint(0, {x, 0.0f, z});
    return terrain.FoundNode;
}

inline float Height_Of(const T_QuadNode& leaf, unsigned r, unsigned c) { return leaf.Vertices[0][r * 17 + c].Position.y; }
