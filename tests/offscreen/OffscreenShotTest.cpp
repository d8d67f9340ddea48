// The last frames the demos wrote off-screen show their scenes, not a cleared or empty back buffer.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct T_Frame {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels; // 0xRRGGBB, top row first
    uint32_t At(int x, int y) const { return Pixels[size_t(y) * Width + x]; }
};

// The picture in png; an empty frame (and a test failure) when it cannot be read.
T_Frame Frame_Load(const char* png)
{
    T_Frame frame;
    int channels = 0;
    unsigned char* data = stbi_load(png, &frame.Width, &frame.Height, &channels, 3);
    EXPECT_NE(data, nullptr) << png;
    if (!data)
        return T_Frame{};
    frame.Pixels.resize(size_t(frame.Width) * frame.Height);
    for (size_t i = 0; i < frame.Pixels.size(); ++i)
        frame.Pixels[i] = uint32_t(data[3 * i]) << 16 | data[3 * i + 1] << 8 | data[3 * i + 2];
    stbi_image_free(data);
    return frame;
}

struct T_Mean {
    double R = 0, G = 0, B = 0, Spread = 0; // channel means and the standard deviation of brightness
};

// Means over the rectangle [x0, x1) x [y0, y1).
T_Mean Mean(const T_Frame& frame, int x0, int y0, int x1, int y1)
{
    T_Mean m;
    double sum2 = 0;
    const double n = double(x1 - x0) * (y1 - y0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = frame.At(x, y);
            const double r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            m.R += r;
            m.G += g;
            m.B += b;
            sum2 += (r + g + b) * (r + g + b) / 9;
        }
    m.R /= n;
    m.G /= n;
    m.B /= n;
    const double level = (m.R + m.G + m.B) / 3;
    m.Spread = std::sqrt(std::max(0.0, sum2 / n - level * level));
    return m;
}

} // namespace

// At the start, near noon: a blue-grey clouded sky over the top band, green terrain over the bottom.
TEST(OffscreenShot, OutdoorDemoShowsSkyAboveAndTerrainBelow)
{
    const T_Frame frame = Frame_Load(OUTDOOR_SHOT);
    ASSERT_EQ(frame.Width, 800);
    ASSERT_EQ(frame.Height, 600);
    const T_Mean sky = Mean(frame, 0, 0, 800, 120);
    EXPECT_GT(sky.B, sky.G);
    EXPECT_GT(sky.B, sky.R);
    EXPECT_GT(sky.B, 100.0);
    EXPECT_GT(sky.Spread, 10.0) << "clouds";
    const T_Mean ground = Mean(frame, 0, 420, 800, 600);
    EXPECT_GT(ground.G, ground.R + 10);
    EXPECT_GT(ground.G, ground.B + 10);
    EXPECT_GT(ground.G, 40.0);
}

// A metre into the hall: textured, lit walls to both sides of the kitchen door, the tiled kitchen
// through it, and the statistics text in the top left corner.
TEST(OffscreenShot, IndoorDemoShowsLitWallsAroundTheKitchenDoor)
{
    const T_Frame frame = Frame_Load(INDOOR_SHOT);
    ASSERT_EQ(frame.Width, 800);
    ASSERT_EQ(frame.Height, 600);
    for (const T_Mean wall : {Mean(frame, 0, 200, 180, 600), Mean(frame, 600, 200, 800, 600)}) {
        EXPECT_GT(wall.R, 100.0);
        EXPECT_GT(wall.R, wall.B) << "the hall's warm wall texture";
        EXPECT_GT(wall.Spread, 3.0) << "textured, not a flat colour";
    }
    const T_Mean kitchen = Mean(frame, 230, 220, 540, 400);
    EXPECT_GT(kitchen.B, kitchen.R) << "the kitchen's blue-grey tiles";
    EXPECT_GT(kitchen.Spread, 10.0) << "tile joints and the mirror";
    const T_Mean text = Mean(frame, 10, 10, 360, 100);
    EXPECT_GT(text.Spread, 15.0) << "the statistics lines";
}
