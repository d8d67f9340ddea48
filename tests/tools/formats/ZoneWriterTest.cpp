// Zone writer: file size, record layout, grid order and normals of a sampled height field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "formats/ZoneWriter.h"

namespace {

uint32_t Bytes_U32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

float Bytes_Float(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t bits = Bytes_U32(bytes, offset);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A tilted plane, different along x and z, sampled as a W x W field: h = 0.25 * x + 0.5 * z + 3.
T_ZoneHeightField Plane_Field(unsigned width)
{
    T_ZoneHeightField field;
    field.Width = width;
    unsigned side = width * 16 + 1;
    for (unsigned row = 0; row < side; ++row)
        for (unsigned col = 0; col < side; ++col)
            field.Heights.push_back(0.25f * (2.0f * col) + 0.5f * (2.0f * row) + 3.0f);
    return field;
}

} // namespace

TEST(ZoneWriter, FileIsCountThenSectorRecordsOf6964Bytes)
{
    for (unsigned width : {1u, 2u, 4u}) {
        std::vector<T_ZoneSector> sectors = Zone_FromHeightField(Plane_Field(width));
        ASSERT_EQ(sectors.size(), size_t(width) * width);
        std::vector<uint8_t> bytes = Zone_Serialize(sectors);
        EXPECT_EQ(bytes.size(), 4u + 6964u * width * width) << "width " << width;
        EXPECT_EQ(Bytes_U32(bytes, 0), width * width);
        for (unsigned s = 0; s < width * width; ++s)
            EXPECT_EQ(Bytes_U32(bytes, 4 + 6964 * s + 24), 289u) << "sector " << s;
    }
}

TEST(ZoneWriter, SectorGridRunsRowByRowAlongZThenAlongX)
{
    std::vector<uint8_t> bytes = Zone_Serialize(Zone_FromHeightField(Plane_Field(2)));
    // Sectors in the file: row-major over the zone, x first (sector 1 is x 32..64, z 0..32).
    const float sectorX[4] = {0, 32, 0, 32}, sectorZ[4] = {0, 0, 32, 32};
    for (unsigned s = 0; s < 4; ++s) {
        size_t record = 4 + 6964 * size_t(s);
        EXPECT_EQ(Bytes_Float(bytes, record + 0), sectorX[s]);
        EXPECT_EQ(Bytes_Float(bytes, record + 8), sectorZ[s]);
        EXPECT_EQ(Bytes_Float(bytes, record + 12), sectorX[s] + 32);
        EXPECT_EQ(Bytes_Float(bytes, record + 20), sectorZ[s] + 32);
        // The box's y spans the sector's heights: lowest at its min corner, highest at its max.
        EXPECT_FLOAT_EQ(Bytes_Float(bytes, record + 4), 0.25f * sectorX[s] + 0.5f * sectorZ[s] + 3.0f);
        EXPECT_FLOAT_EQ(Bytes_Float(bytes, record + 16), 0.25f * (sectorX[s] + 32) + 0.5f * (sectorZ[s] + 32) + 3.0f);
        for (unsigned r = 0; r < 17; ++r) {
            for (unsigned c = 0; c < 17; ++c) {
                size_t v = record + 28 + 24 * size_t(r * 17 + c);
                float x = sectorX[s] + 2.0f * c, z = sectorZ[s] + 2.0f * r;
                ASSERT_EQ(Bytes_Float(bytes, v + 0), x) << "sector " << s << " row " << r << " col " << c;
                ASSERT_FLOAT_EQ(Bytes_Float(bytes, v + 4), 0.25f * x + 0.5f * z + 3.0f);
                ASSERT_EQ(Bytes_Float(bytes, v + 8), z);
            }
        }
    }
}

TEST(ZoneWriter, DerivedNormalsAreThePlanesNormalAlsoAtTheBorder)
{
    // h = 0.25 x + 0.5 z: normal along (-0.25, 1, -0.5), one-sided differences at the border agree.
    const float length = std::sqrt(0.25f * 0.25f + 1.0f + 0.5f * 0.5f);
    for (const T_ZoneSector& sector : Zone_FromHeightField(Plane_Field(2))) {
        for (const T_ZoneVertex& v : sector.Vertices) {
            ASSERT_NEAR(v.Normal.x, -0.25f / length, 1e-5f);
            ASSERT_NEAR(v.Normal.y, 1.0f / length, 1e-5f);
            ASSERT_NEAR(v.Normal.z, -0.5f / length, 1e-5f);
        }
    }
}

TEST(ZoneWriter, GivenNormalsAreKeptAndMismatchedFieldsGiveNoSectors)
{
    T_ZoneHeightField field = Plane_Field(1);
    field.Normals.assign(field.Heights.size(), T_Vector3D{0.0f, 0.0f, 1.0f});
    std::vector<T_ZoneSector> sectors = Zone_FromHeightField(field);
    ASSERT_EQ(sectors.size(), 1u);
    EXPECT_EQ(sectors[0].Vertices[100].Normal.z, 1.0f);

    T_ZoneHeightField shortHeights = Plane_Field(2);
    shortHeights.Heights.pop_back();
    T_ZoneHeightField shortNormals = Plane_Field(1);
    shortNormals.Normals.resize(10);
    T_ZoneHeightField noWidth;
    for (const T_ZoneHeightField* bad : {&shortHeights, &shortNormals, &noWidth})
        EXPECT_TRUE(Zone_FromHeightField(*bad).empty());
}

TEST(ZoneWriter, WriteFailsForAFolderThatDoesNotExist)
{
    std::vector<T_ZoneSector> sectors = Zone_FromHeightField(Plane_Field(1));
    EXPECT_FALSE(Zone_Write("no-such-folder/area.dat", sectors));
    ASSERT_TRUE(Zone_Write("zone-writer-test.dat", sectors));
    FILE* file = std::fopen("zone-writer-test.dat", "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    EXPECT_EQ(std::ftell(file), 4 + 6964);
    std::fclose(file);
    std::remove("zone-writer-test.dat");
}
