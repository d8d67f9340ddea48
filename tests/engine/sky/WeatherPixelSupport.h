// The weather pixel tests' fixture: an off-screen OpenGL renderer, generated textures, frames read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "PixelImage.h"
#include "SkyTestSupport.h"
#include "support/Posix.h"

class WeatherPixelTest : public ::testing::Test {
protected:
    static constexpr unsigned WIDTH = 400, HEIGHT = 300;

    static void SetUpTestSuite()
    {
        if (!getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    void SetUp() override { ASSERT_TRUE(dx.Device_Init(nullptr, 0, Test_Mode(WIDTH, HEIGHT), false, false, 0)); }

    // A texture of the running test's own file name.
    unsigned Texture(const char* name, unsigned size, const std::function<uint32_t(unsigned, unsigned)>& texel)
    {
        const std::string file = Test_File(name);
        EXPECT_TRUE(Test_WriteTGA(file, size, size, texel));
        const unsigned id = dx.Texture_AddToList(const_cast<char*>(file.c_str()), 0);
        EXPECT_LT(id, 64000u) << file;
        return id;
    }
    // Ends the frame and reads it back through a PNG.
    T_Image Frame_End(const std::string& png)
    {
        dx.Render_End();
        T_Image image;
        EXPECT_TRUE(dx.Screenshot_Save(png.c_str())) << png;
        EXPECT_TRUE(Image_Load(png, &image)) << png;
        return image;
    }
    bool Project(T_Vector3D p, int* x, int* y) { return Image_Project(dx.D3DDevice, p, WIDTH, HEIGHT, x, y); }

    // Whether some pixel within radius of (x, y) passes test(pixel index).
    static bool Image_AnyNear(const T_Image& image, int x, int y, int radius, const std::function<bool(size_t)>& test)
    {
        for (int py = y - radius; py <= y + radius; py++)
            for (int px = x - radius; px <= x + radius; px++)
                if (px >= 0 && py >= 0 && px < image.width && py < image.height &&
                    test(size_t(py) * image.width + px))
                    return true;
        return false;
    }
    static int Image_Count(const T_Image& image, const std::function<bool(size_t)>& test)
    {
        int count = 0;
        for (size_t i = 0; i < image.pixels.size(); i++)
            count += test(i);
        return count;
    }

    CDX dx;
};
