// Height maps: what the decoder refuses and why, 16-bit precision, the grid size, resampling and
// orientation; the object text and its seeded scatter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HeightMap.h"
#include "ObjectPlan.h"
#include "support/PngWrite.h"

namespace {

std::vector<uint8_t> Grey(unsigned width, unsigned height, unsigned bits, uint16_t value = 0)
{
    return Png_Encode(width, height, bits, 0, std::vector<uint16_t>(size_t(width) * height, value));
}

bool Decode(const std::vector<uint8_t>& png, T_HeightMap* map, std::string* error)
{
    return HeightMap_Decode(png.data(), png.size(), map, error);
}

TEST(HeightMapDecode, refuses_with_the_reason)
{
    std::vector<uint8_t> cut = Grey(33, 33, 16, 1234);
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> badZlib = Grey(33, 33, 16, 1234);
    badZlib[41] = 0xFF; // first byte of the image data: the zlib header
    std::vector<uint8_t> noData = Grey(17, 17, 8);
    noData.erase(noData.begin() + 33, noData.end() - 12); // IHDR then IEND
    std::vector<uint8_t> zeroWidth = Grey(17, 17, 8);
    zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0; // IHDR width
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a PNG image"},
        {"empty", {}, "not a PNG image"},
        {"RGB", Png_Encode(33, 33, 8, 2, std::vector<uint16_t>(33 * 33 * 3, 7)), "not greyscale (3 colour channels"},
        {"16 a side", Grey(16, 16, 8), "too small: 16 x 16 samples"},
        {"17 x 12", Grey(17, 12, 16), "too small: 17 x 12"},
        {"4098 wide", Grey(4098, 17, 8), "too large: 4098 x 17 samples exceed the zone limit of 65536 sectors"},
        {"cut in its pixels", cut, "damaged PNG: the chunk at offset 33 runs past the end"},
        {"no image data", noData, "damaged PNG: no image data"},
        {"bad compressed data", badZlib, "cannot decode the pixels"},
        {"zero width", zeroWidth, "damaged image header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        T_HeightMap map;
        std::string error;
        EXPECT_FALSE(Decode(c.bytes, &map, &error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        EXPECT_TRUE(map.Samples.empty());
    }
}

// An empty image-data chunk is legal; stb_image would copy through a null buffer on it (a fuzzer
// found this), so the decoder drops such chunks first.
TEST(HeightMapDecode, reads_a_map_with_an_empty_data_chunk)
{
    std::vector<uint8_t> png = Grey(17, 17, 8, 77);
    std::vector<uint8_t> empty = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    png_write::Put32(empty, png_write::Crc32(empty.data() + 4, 4));
    png.insert(png.begin() + 33, empty.begin(), empty.end());
    T_HeightMap map;
    std::string error;
    ASSERT_TRUE(Decode(png, &map, &error)) << error;
    EXPECT_FLOAT_EQ(77.0f / 255.0f, map.Samples[17 * 17 - 1]);
}

// A 16-bit map keeps every step of its 65,536 (an 8-bit path would merge 0, 1 and 255).
TEST(HeightMapDecode, keeps_sixteen_bit_steps_and_reads_grey_with_alpha)
{
    std::vector<uint16_t> samples(17 * 17, 0);
    samples[1] = 1;
    samples[2] = 255;
    samples[17 * 17 - 1] = 65535;
    T_HeightMap map;
    std::string error;
    ASSERT_TRUE(Decode(Png_Encode(17, 17, 16, 0, samples), &map, &error)) << error;
    EXPECT_EQ(16u, map.Bits);
    EXPECT_EQ(0.0f, map.Samples[0]);
    EXPECT_FLOAT_EQ(1.0f / 65535.0f, map.Samples[1]);
    EXPECT_FLOAT_EQ(255.0f / 65535.0f, map.Samples[2]);
    EXPECT_FLOAT_EQ(1.0f, map.Samples.back());

    std::vector<uint16_t> withAlpha(17 * 17 * 2, 0);
    withAlpha[0] = 51;
    withAlpha[1] = 255;
    ASSERT_TRUE(Decode(Png_Encode(17, 17, 8, 4, withAlpha), &map, &error)) << error;
    EXPECT_EQ(8u, map.Bits);
    EXPECT_FLOAT_EQ(0.2f, map.Samples[0]);
}

TEST(HeightMapGrid, sectors_per_side_cover_the_map)
{
    const struct {
        unsigned width, height, sectors;
    } cases[] = {{17, 17, 1}, {18, 18, 2}, {33, 33, 2}, {34, 20, 4}, {257, 257, 16}, {300, 200, 32},
                 {1025, 1025, 64}, {4097, 4097, 256}};
    for (const auto& c : cases) {
        T_HeightMap map;
        map.Width = c.width;
        map.Height = c.height;
        EXPECT_EQ(c.sectors, HeightMap_SectorsPerSide(map)) << c.width << " x " << c.height;
    }
}

// Resampling keeps the corners and reproduces a plane exactly (bilinear).
TEST(HeightMapGrid, resampling_keeps_corners_and_planes)
{
    T_HeightMap map;
    map.Width = 20;
    map.Height = 25;
    for (unsigned y = 0; y < map.Height; ++y)
        for (unsigned x = 0; x < map.Width; ++x)
            map.Samples.push_back(0.01f * x + 0.02f * y);
    const T_HeightMap out = HeightMap_Resample(map, 33);
    ASSERT_EQ(33u * 33u, out.Samples.size());
    for (unsigned y = 0; y < 33; ++y)
        for (unsigned x = 0; x < 33; ++x) {
            const float expected = 0.01f * (x * 19.0f / 32.0f) + 0.02f * (y * 24.0f / 32.0f);
            ASSERT_NEAR(expected, out.Samples[y * 33 + x], 1e-5f) << x << "," << y;
        }
    EXPECT_FLOAT_EQ(map.Samples.back(), out.Samples.back());
}

// The top-left sample is the zone's origin (x = 0, z = 0); the row below it lies 2 units further in z.
TEST(HeightMapGrid, field_takes_scale_offset_and_orientation)
{
    T_HeightMap map;
    map.Width = map.Height = 17;
    map.Samples.assign(17 * 17, 0.0f);
    map.Samples[0] = 1.0f;      // top-left
    map.Samples[17 + 3] = 0.5f; // second row, fourth column
    const T_ZoneHeightField field = HeightMap_ToField(map, 40.0f, -5.0f);
    ASSERT_EQ(1u, field.Width);
    EXPECT_FLOAT_EQ(35.0f, field.Heights[0]);
    EXPECT_FLOAT_EQ(15.0f, field.Heights[17 + 3]);
    EXPECT_FLOAT_EQ(-5.0f, field.Heights[16]);
    const std::vector<T_ZoneSector> sectors = Zone_FromHeightField(field);
    ASSERT_EQ(1u, sectors.size());
    EXPECT_FLOAT_EQ(6.0f, sectors[0].Vertices[17 + 3].Position.x);
    EXPECT_FLOAT_EQ(2.0f, sectors[0].Vertices[17 + 3].Position.z);
    EXPECT_FLOAT_EQ(15.0f, sectors[0].Vertices[17 + 3].Position.y);

    map.Width = 18; // not 16 * 2^k + 1
    EXPECT_EQ(0u, HeightMap_ToField(map, 1.0f, 0.0f).Width);
}

TEST(ObjectText, refuses_bad_lines_with_their_number)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"place tree.obj 1 2\n", "line 1: place wants SKIN X Y Z"},
        {"# ok\n\nplace tree.obj 1 2 x\n", "line 3: place wants three numbers"},
        {"place tree.obj 1 2 3 rotate 1 2\n", "line 1: rotate wants three angles"},
        {"place tree.obj 1 2 3 scale 0\n", "line 1: scale must be above 0"},
        {"place tree.obj 1 2 3 tilt 4\n", "line 1: unknown word \"tilt\""},
        {"place \"tree.obj 1 2 3\n", "line 1: unclosed double quote"},
        {"scatter 0 tree.obj\n", "line 1: scatter wants a count from 1"},
        {"scatter -4 tree.obj\n", "line 1: scatter wants a count from 1"},
        {"scatter 5 tree.obj slope 95\n", "line 1: slope wants degrees above 0, at most 90"},
        {"scatter 5 tree.obj height 10 2\n", "line 1: height wants MIN MAX with MIN <= MAX"},
        {"scatter 5 tree.obj seed x\n", "line 1: seed wants an unsigned number"},
        {"scatter 5 tree.obj height 1 nan\n", "line 1: height wants MIN MAX"},
        {"plant tree.obj\n", "line 1: unknown command \"plant\""},
        {"place \"\" 1 2 3\n", "line 1: empty skin name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        T_ObjectPlan plan;
        std::string error;
        EXPECT_FALSE(ObjectPlan_Parse(c.text, &plan, &error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }
}

// A field whose west half (x < 256) is level at height 0 and east half a 45-degree ramp.
T_ZoneHeightField Field_HalfRamp()
{
    T_ZoneHeightField field;
    field.Width = 16;
    const unsigned side = 257;
    field.Heights.resize(side * side);
    for (unsigned r = 0; r < side; ++r)
        for (unsigned c = 0; c < side; ++c)
            field.Heights[r * side + c] = c <= 128 ? 0.0f : (float(c) - 128.0f) * 2.0f;
    return field;
}

TEST(ObjectText, places_and_scatters_within_slope_and_height)
{
    T_ObjectPlan plan;
    std::string error;
    ASSERT_TRUE(ObjectPlan_Parse("place \"big rock.obj\" 10 0 20 rotate 0 90 0 scale 2\n"
                                 "scatter 50 tree.obj slope 10 height -1 1 seed 9 scale 0.5 1.5\n"
                                 "scatter 30 pine.obj slope 60 height 100 200 seed 4\n",
                                 &plan, &error))
        << error;
    const T_ZoneHeightField field = Field_HalfRamp();
    std::vector<float> scales;
    std::vector<std::string> warnings;
    const std::vector<T_ObjectListEntry> entries = ObjectPlan_Build(plan, field, &scales, &warnings);
    ASSERT_EQ(81u, entries.size());
    ASSERT_EQ(81u, scales.size());
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ("big rock.obj", entries[0].Skin);
    EXPECT_NEAR(3.14159265f / 2.0f, entries[0].Rotation.y, 1e-6f);
    EXPECT_FLOAT_EQ(2.0f, scales[0]);
    for (size_t i = 1; i < 51; ++i) {
        EXPECT_EQ("tree.obj", entries[i].Skin);
        EXPECT_LT(entries[i].Position.x, 256.0f) << "a level spot";
        EXPECT_GE(scales[i], 0.5f);
        EXPECT_LE(scales[i], 1.5f);
    }
    for (size_t i = 51; i < 81; ++i) {
        EXPECT_EQ("pine.obj", entries[i].Skin);
        // On the ramp, between heights 100 and 200: x between 356 and 456.
        EXPECT_GE(entries[i].Position.x, 355.9f);
        EXPECT_LE(entries[i].Position.x, 456.1f);
        EXPECT_NEAR((entries[i].Position.x - 256.0f), entries[i].Position.y, 1e-2f);
    }

    // The same seed gives the same spots; another seed others.
    std::vector<float> again;
    const std::vector<T_ObjectListEntry> same = ObjectPlan_Build(plan, field, &again, &warnings);
    EXPECT_EQ(entries[20].Position.x, same[20].Position.x);
    EXPECT_EQ(entries[20].Position.z, same[20].Position.z);
    plan.Scatters[0].Seed = 10;
    const std::vector<T_ObjectListEntry> other = ObjectPlan_Build(plan, field, &again, &warnings);
    EXPECT_NE(entries[20].Position.x, other[20].Position.x);
}

TEST(ObjectText, warns_when_a_rule_finds_too_few_spots)
{
    T_ObjectPlan plan;
    std::string error;
    ASSERT_TRUE(ObjectPlan_Parse("scatter 10 tree.obj height 900 1000\nplace tree.obj -5 0 3\n", &plan, &error));
    std::vector<float> scales;
    std::vector<std::string> warnings;
    const auto entries = ObjectPlan_Build(plan, Field_HalfRamp(), &scales, &warnings);
    EXPECT_EQ(1u, entries.size());
    ASSERT_EQ(2u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("line 2: tree.obj stands outside the zone")) << warnings[0];
    EXPECT_NE(std::string::npos, warnings[1].find("line 1: scatter tree.obj found 0 of 10")) << warnings[1];
}

} // namespace
