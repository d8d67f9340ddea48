// A rendered frame read back from the PNG that Screenshot_Save wrote, for pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <stb_image.h>

struct T_Frame {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels; // 0xRRGGBB, top row first
    uint32_t At(int x, int y) const { return Pixels[size_t(y) * Width + x]; }
};

// The frame in png; an empty frame (and a test failure) when it cannot be read.
inline T_Frame Frame_Load(const char* png)
{
    T_Frame frame;
    int channels = 0;
    unsigned char* data = stbi_load(png, &frame.Width, &frame.Height, &channels, 3);
    EXPECT_NE(data, nullptr) << png;
    if (!data) {
        frame.Width = frame.Height = 0;
        return frame;
    }
    frame.Pixels.resize(size_t(frame.Width) * frame.Height);
    for (size_t i = 0; i < frame.Pixels.size(); ++i)
        frame.Pixels[i] = uint32_t(data[3 * i]) << 16 | data[3 * i + 1] << 8 | data[3 * i + 2];
    stbi_image_free(data);
    return frame;
}
