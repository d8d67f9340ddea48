// CGUI on the off-screen OpenGL device: the demo's "Video" window over a coloured background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoScreens.h"
#include "core/Renderer.h"
#include "gui/GUI.h"
#include "gui/Slider.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

constexpr uint32_t BACKGROUND = 0xFF2E6B3A; // a green the window's blue must show over

struct T_Rgb {
    int r, g, b;
};

class Picture {
public:
    bool Load(const char* path)
    {
        int w, h, n;
        unsigned char* data = stbi_load(path, &w, &h, &n, 3);
        if (!data)
            return false;
        Width = w;
        Height = h;
        Pixels.assign(data, data + size_t(w) * h * 3);
        stbi_image_free(data);
        return true;
    }
    // Pixel at virtual-screen (x, y): origin top-left, y down; the view is 800 x 600 pixels.
    T_Rgb At(int x, int y) const
    {
        const unsigned char* p = &Pixels[(size_t(y) * Width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Pixels in the rectangle close to the light frame colour (orange ink of captions and frames).
    int CountLight(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const T_Rgb c = At(x, y);
                n += c.r > 150 && c.r > c.b + 60 && c.g > c.b;
            }
        return n;
    }
    // Lowest red in the rectangle (a dark mark drawn over a light face).
    int MinRed(int x0, int y0, int x1, int y1) const
    {
        int lowest = 255;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                lowest = std::min(lowest, At(x, y).r);
        return lowest;
    }
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels;
};

// Straight alpha blend of rgb at alpha over the background, per channel.
T_Rgb Blend(uint32_t rgb, int alpha, uint32_t under)
{
    auto mix = [&](int shift) {
        const int top = (rgb >> shift) & 0xFF, bottom = (under >> shift) & 0xFF;
        return (top * alpha + bottom * (255 - alpha) + 127) / 255;
    };
    return {mix(16), mix(8), mix(0)};
}

::testing::AssertionResult Rgb_Near(T_Rgb actual, T_Rgb expected, int tolerance = 6)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") is not ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

class GUIPixel : public ::testing::Test {
protected:
    void SetUp() override
    {
        D3DDISPLAYMODE mode{800, 600, 60, D3DFMT_X8R8G8B8};
        dx.Device_Init(nullptr, 0, mode, false, false, 0);
        ASSERT_NE(dx.D3DDevice, nullptr) << "no off-screen OpenGL device";
        char atlas[] = QUENTA_DEMO_FONT_ATLAS;
        font.Texture = dx.Texture_AddToList(atlas);
        ASSERT_LT(font.Texture, 64000u);
        dx.Font_Create(&font, 32, 255, 16, 16, 18, 256, 256);
        gui.SetRenderer(&dx);
        gui.Font = &font;
        gui.Text.Font = &font;
        screens.Build();
    }

    // One frame as the demo draws its screens, saved and read back.
    void Frame_Render(const char* png, Picture* pic)
    {
        dx.ClearColor_Set(0, BACKGROUND);
        dx.RenderFlag_Set(0, true);
        dx.Render_Begin();
        dx.D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dx.D3DDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        dx.RenderFlag_Set(7, false);
        dx.RenderFlag_Set(2, false);
        dx.Projection_Set2D(800, 600);
        dx.VertexFormat_Set(5);
        ASSERT_TRUE(gui.Draw());
        dx.Render_End();
        ASSERT_TRUE(dx.Screenshot_Save(png));
        ASSERT_TRUE(pic->Load(png));
        ASSERT_EQ(pic->Width, 800);
    }

    CDX dx;
    T_Font font{};
    T_DemoScreens screens;
    CDemoGUI& gui = screens.Gui;
};

TEST_F(GUIPixel, DemoVideoWindowShowsGradientFrameCaptionsAndMarkers)
{
    DemoScreens_Show(gui, "Video");
    Picture pic;
    ASSERT_NO_FATAL_FAILURE(Frame_Render("gui_video.png", &pic));
    // The window is centred: (190, 187.5) to (610, 412.5).
    EXPECT_TRUE(Rgb_Near(pic.At(100, 100), Blend(BACKGROUND, 255, 0)));
    EXPECT_TRUE(Rgb_Near(pic.At(180, 300), Blend(BACKGROUND, 255, 0)));

    // Face: a vertical gradient from (68, 68, 136) at alpha 219 to (34, 34, 68) at alpha 239. A point
    // at the top, away from controls and text: x 400 between the two columns, y 192 above the captions.
    const float topShare = (412.5f - 192) / 225, bottomShare = (412.5f - 404) / 225;
    auto faceAt = [&](float share) {
        const int alpha = int(219 * share + 239 * (1 - share) + 0.5f);
        const uint32_t rgb = uint32_t(34 + 34 * share) << 16 | uint32_t(34 + 34 * share) << 8 | uint32_t(68 + 68 * share);
        return Blend(rgb, alpha, BACKGROUND);
    };
    EXPECT_TRUE(Rgb_Near(pic.At(400, 192), faceAt(topShare), 8));
    EXPECT_TRUE(Rgb_Near(pic.At(400, 404), faceAt(bottomShare), 8));
    EXPECT_GT(pic.At(400, 192).b, pic.At(400, 404).b + 40); // lighter at the top

    // Frames: the outer outline on the left edge and the inner one 2 units inside, with the face
    // colour between them; along a row through the middle of the window's left side.
    EXPECT_GT(pic.CountLight(189, 300, 191, 301), 0) << "outer frame";
    EXPECT_GT(pic.CountLight(191, 300, 194, 301), 0) << "inner frame";
    EXPECT_EQ(pic.CountLight(195, 250, 205, 350), 0) << "face inside the frames";
    // The close mark in the top-right notch.
    EXPECT_GT(pic.CountLight(600, 191, 607, 197), 4) << "close mark";

    // Captions: "View Distance" 15 left of and 15 above the slider at (210, 217.5); "FSAA" right of
    // its check box at (210, 262.5); nothing written between the two columns.
    EXPECT_GT(pic.CountLight(195, 203, 300, 216), 40) << "slider caption";
    EXPECT_GT(pic.CountLight(225, 260, 270, 275), 20) << "check-box caption";
    EXPECT_EQ(pic.CountLight(382, 250, 412, 400), 0) << "gap between the columns";

    // Slider markers hang 3 to 6 units below the bar's top: "ViewDist" at 200 of 100..400 is 53
    // units in; "SkyTurb" at 3.7 of 2..10 is 34 in. Left of each marker, the same rows stay face.
    const int markerTop = 221; // 300 - (trunc(82.5) - 3): the bar's top at vertex y 82.5
    EXPECT_GT(pic.CountLight(210 + 53 - 1, markerTop, 210 + 53 + 2, markerTop + 4), 0) << "ViewDist marker";
    EXPECT_EQ(pic.CountLight(215, markerTop + 1, 255, markerTop + 4), 0);
    EXPECT_GT(pic.CountLight(430 + 34 - 1, markerTop, 430 + 34 + 2, markerTop + 4), 0) << "SkyTurb marker";

    // Check boxes: a light face; "FSAA" (210, 262.5) is marked, a dark cross through its centre;
    // "Display fps " (210, 302.5) is not, its inside stays light, well above the window's face.
    const int face = pic.At(400, 300).r;
    const int markedInside = pic.MinRed(213, 265, 218, 271), unmarkedInside = pic.MinRed(213, 305, 218, 311);
    EXPECT_GT(unmarkedInside, face + 40) << "light face of the unmarked box";
    EXPECT_GT(unmarkedInside, markedInside + 30) << "cross of the marked box";
}

TEST_F(GUIPixel, DemoMenuAndIntroShowButtonsAndTextLines)
{
    DemoScreens_Show(gui, "Intro");
    DemoScreens_Show(gui, "Options"); // on top, over the intro
    Picture pic;
    ASSERT_NO_FATAL_FAILURE(Frame_Render("gui_menu.png", &pic));

    // "Help" on the centred options window: box (320, 250) to (480, 270), raised (light top edge,
    // dark bottom edge), caption from (323, 252).
    EXPECT_GT(pic.CountLight(330, 249, 470, 251), 100) << "light top bevel";
    EXPECT_EQ(pic.CountLight(330, 269, 470, 272), 0) << "dark bottom bevel";
    EXPECT_GT(pic.CountLight(323, 252, 360, 268), 20) << "button caption";

    // The intro's text area from (210, 220): lines 14.4 units apart from (213, 222), each starting at
    // the same x; the third line is empty and the fourth starts with two spaces.
    EXPECT_GT(pic.CountLight(213, 223, 225, 235), 0) << "'W' of the first line";
    EXPECT_GT(pic.CountLight(213, 238, 225, 249), 0) << "'P' of the second line";
    EXPECT_EQ(pic.CountLight(213, 252, 228, 263), 0) << "empty third line";
    EXPECT_EQ(pic.CountLight(213, 267, 228, 278), 0) << "leading spaces of the fourth line";
    EXPECT_GT(pic.CountLight(230, 267, 240, 278), 0) << "'[' after them";
}

} // namespace
