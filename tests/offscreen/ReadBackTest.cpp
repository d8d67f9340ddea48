// Frames read back one after another on the off-screen device: each read gives the frame just
// presented, texel for texel, also after the device is made again at another size (the read-back's
// copy is kept between reads on Windows).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Renderer.h"

namespace {

// Presents a frame cleared to argb with its left half cleared to left, reads it back and returns the
// count of texels that differ from what was cleared there.
size_t Frame_Misses(CDX& dx, uint32_t argb, uint32_t left)
{
    const unsigned width = dx.ScreenWidth, height = dx.ScreenHeight;
    dx.ClearColor_Set(0, argb);
    dx.Render_Begin();
    D3DRECT half = {};
    half.x2 = width / 2;
    half.y2 = height;
    dx.D3DDevice->Clear(1, &half, D3DCLEAR_TARGET, left, 1.0f, 0);
    dx.Render_End();
    std::vector<uint32_t> texels(size_t(width) * height, 0);
    EXPECT_TRUE(dx.Screenshot_Read(texels.data()));
    size_t misses = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            misses += texels[size_t(y) * width + x] != (x < width / 2 ? left : argb);
    return misses;
}

} // namespace

TEST(OffscreenReadBack, EachReadGivesTheFrameJustPresentedAtTheDevicesSize)
{
    CDX dx;
    const struct {
        unsigned Width, Height;
        uint32_t Colours[3];
    } devices[] = {
        {64, 48, {0xffff0000, 0xff00ff00, 0xff0000ff}},
        {32, 24, {0xffffffff, 0xff000000, 0xff808080}},
        {96, 40, {0xff102030, 0xffff0000, 0xff00ff00}},
    };
    for (const auto& d : devices) {
        SCOPED_TRACE(testing::Message() << d.Width << "x" << d.Height);
        ASSERT_TRUE(dx.Device_Init(nullptr, 0, D3DDISPLAYMODE{d.Width, d.Height, 60, D3DFMT_X8R8G8B8}, false, false, 0));
        ASSERT_EQ(d.Width, dx.ScreenWidth);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(0u, Frame_Misses(dx, d.Colours[i], d.Colours[(i + 1) % 3])) << std::hex << d.Colours[i];
    }
}
