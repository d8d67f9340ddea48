// Off-screen OpenGL frames read back through Screenshot_Save and Screenshot_Read: 2D quads, text and the sky box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

#include "formats/ImageWriter.h"
#include "core/Logfile.h"
#include "core/Renderer.h"
#include "win32/Win32Window.h"

namespace {

struct T_Shot {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;
    uint32_t At(int x, int y) const // 0xRRGGBB
    {
        const uint8_t* p = &Rgb[(size_t(y) * Width + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

bool Shot_Load(const std::string& path, T_Shot* shot)
{
    int channels = 0;
    stbi_uc* rgb = stbi_load(path.c_str(), &shot->Width, &shot->Height, &channels, 3);
    if (!rgb)
        return false;
    shot->Rgb.assign(rgb, rgb + size_t(shot->Width) * shot->Height * 3);
    stbi_image_free(rgb);
    return true;
}

::testing::AssertionResult Colour_Near(uint32_t actual, uint32_t expected, int tolerance = 6)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((actual >> shift) & 255) - int((expected >> shift) & 255)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
    return ::testing::AssertionSuccess();
}

class OffscreenFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::string("frames_") + info->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string logPath = folder + "/log.txt";
        ASSERT_TRUE(log.Open(&logPath[0]));
        dx.Logfile = &log;
        D3DDISPLAYMODE mode{400, 300, 60, D3DFMT_X8R8G8B8};
        ASSERT_TRUE(dx.Device_Init(nullptr, 0, mode, false, false, 0));
        ASSERT_NE(nullptr, dx.D3DDevice);
    }
    unsigned Load(const std::string& path)
    {
        std::string copy = path;
        return dx.Texture_AddToList(&copy[0]);
    }
    void Frame_Save(const char* name, T_Shot* shot)
    {
        const std::string path = folder + "/" + name;
        ASSERT_TRUE(dx.Screenshot_Save(path.c_str()));
        ASSERT_TRUE(Shot_Load(path, shot));
        ASSERT_EQ(400, shot->Width);
        ASSERT_EQ(300, shot->Height);
    }

    CLogfile log;
    CDX dx;
    std::string folder;
};

void Quad_Draw(CDX& dx, float left, float top, float right, float bottom, float z, uint32_t colour)
{
    T_Vertex_PDT1 quad[4] = {{left, top, z, colour, 0, 0},
                             {right, top, z, colour, 1, 0},
                             {left, bottom, z, colour, 0, 1},
                             {right, bottom, z, colour, 1, 1}};
    dx.Draw_TriangleStrip(quad, 4, sizeof(T_Vertex_PDT1));
}

} // namespace

// The virtual screen is 800 x 600 units on 400 x 300 pixels: pixel (px, py) is unit
// (2 px - 400, 300 - 2 py) with y up.
TEST_F(OffscreenFrame, QuadsAtBothDepthsAndGradientTextLandWhereTheVirtualScreenPutsThem)
{
    T_Font font{};
    font.Texture = Load(QUENTA_TEST_FONT_ATLAS);
    ASSERT_LT(font.Texture, TEXTURE_NONE);
    dx.Font_Create(&font, 32, 255, 16, 16, 18, 256, 256);

    dx.RenderFlag_Set(0, true);
    dx.RenderFlag_Set(1, true);
    dx.ClearColor_Set(0, 0xff203040);
    dx.Render_Begin();
    dx.RenderFlag_Set(7, false);
    dx.RenderFlag_Set(2, false);
    dx.D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dx.Projection_Set2D(800.0f, 600.0f);
    dx.VertexFormat_Set(5);
    dx.Texture_Set(0, TEXTURE_CLEAR);
    Quad_Draw(dx, -380, 280, -220, 120, 1.0f, 0xffff0000);
    Quad_Draw(dx, 220, 280, 380, 120, 0.0f, 0xff00ff00);
    char title[] = "Quenta3D";
    char lines[] = "PolyCount\nTime: 14:5";
    dx.Font_Write(font, -300.0f, -40.0f, title, 0xffffff40, 0xff2040ff, 3.0f, 3.0f);
    dx.Font_Write(font, -300.0f, 60.0f, lines, 0xffffffff, 0xffffffff, 1.5f, 1.5f);
    dx.Render_End();

    T_Shot shot;
    Frame_Save("frame.png", &shot);
    EXPECT_TRUE(Colour_Near(shot.At(50, 50), 0xff0000)) << "red quad at z 1";
    EXPECT_TRUE(Colour_Near(shot.At(350, 50), 0x00ff00)) << "green quad at z 0";
    EXPECT_TRUE(Colour_Near(shot.At(200, 50), 0x203040)) << "clear colour between them";
    EXPECT_TRUE(Colour_Near(shot.At(100, 10), 0x203040)) << "above the red quad";

    // Screenshot_Read hands over the same frame, top row first, as 0xAARRGGBB.
    std::vector<uint32_t> argb(400 * 300, 0x12345678);
    ASSERT_TRUE(dx.Screenshot_Read(argb.data()));
    EXPECT_EQ(0xffu, argb[50 * 400 + 50] >> 24) << "opaque where drawn";
    for (int y : {0, 50, 150, 299})
        for (int x : {0, 50, 200, 350, 399})
            EXPECT_EQ(argb[size_t(y) * 400 + x] & 0xffffff, shot.At(x, y)) << x << ", " << y;

    // The title: 54 units (27 pixels) high from 40 units above the centre, i.e. pixel rows
    // 130 .. 156, from pixel column 50. Its ink is yellow at the top and blue at the bottom.
    int top = 300, bottom = 0, right = 0;
    for (int y = 120; y < 170; ++y)
        for (int x = 40; x < 400; ++x) {
            if (Colour_Near(shot.At(x, y), 0x203040, 40))
                continue;
            ASSERT_GE(y, 130) << "ink above the title's top at " << x;
            ASSERT_LT(y, 157) << "ink below the title's bottom at " << x;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            right = std::max(right, x);
        }
    // Strong ink (a channel above 0x90) in the upper and the lower third of the ink's rows.
    const int third = (bottom - top + 1) / 3;
    int strong[2] = {0, 0};
    double blueMinusRed[2] = {0, 0};
    for (int band = 0; band < 2; ++band)
        for (int y = band == 0 ? top : bottom - third + 1; y < (band == 0 ? top + third : bottom + 1); ++y)
            for (int x = 40; x < 400; ++x) {
                const uint32_t c = shot.At(x, y);
                if (std::max({c >> 16, (c >> 8) & 255, c & 255}) <= 0x90)
                    continue;
                ++strong[band];
                blueMinusRed[band] += int(c & 255) - int(c >> 16);
            }
    ASSERT_GT(strong[0], 10);
    ASSERT_GT(strong[1], 10);
    EXPECT_LT(blueMinusRed[0] / strong[0], -40.0) << "the top of the line is yellow";
    EXPECT_GT(blueMinusRed[1] / strong[1], 40.0) << "the bottom is blue";
    // Eight proportional glyphs at 3 x 18 / 16 units (27 / 16 pixels) per texel: about 55 to 90
    // texels from the pen's start at column 50.
    EXPECT_GT(right, 50 + 55 * 27 / 16);
    EXPECT_LT(right, 50 + 90 * 27 / 16);

    // The lower text starts 60 units below the centre (row 180); its second line 27 units
    // (13.5 pixels) lower, at row 193.5.
    bool second = false;
    for (int y = 196; y < 207 && !second; ++y)
        for (int x = 50; x < 120 && !second; ++x)
            second = !Colour_Near(shot.At(x, y), 0x203040, 40);
    EXPECT_TRUE(second) << "no ink on the second line";
}

TEST_F(OffscreenFrame, SkyBoxShowsTheFaceTheCameraLooksAt)
{
    // Each face: its colour in the top half, a darker one in the bottom half.
    const uint32_t colours[6] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff};
    unsigned faces[6];
    for (int i = 0; i < 6; ++i) {
        std::vector<uint32_t> texels(8 * 8);
        for (size_t t = 0; t < texels.size(); ++t)
            texels[t] = 0xff000000u | (t < 32 ? colours[i] : (colours[i] >> 1) & 0x7f7f7f);
        const std::string path = folder + "/face" + std::to_string(i) + ".png";
        ASSERT_TRUE(File_Write(path, Image_Encode(E_ImageFormat::Png, 8, 8, texels)));
        faces[i] = Load(path);
    }
    const float quarter = 1.5707963f;
    const struct {
        const char* Name;
        float Ax, Ay;
        int Face;
    } views[] = {{"front", 0, 0, 0},        {"back", 0, 2 * quarter, 1}, {"left", 0, -quarter, 2},
                 {"right", 0, quarter, 3},  {"top", -quarter, 0, 4},     {"bottom", quarter, 0, 5}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.Name);
        dx.ClearColor_Set(0, 0xff808080);
        dx.Render_Begin();
        dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 100.0f, 0);
        dx.SkyBox_Draw(v.Ax, v.Ay, 0, faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
        dx.Render_End();
        T_Shot shot;
        Frame_Save((std::string("sky_") + v.Name + ".png").c_str(), &shot);
        EXPECT_TRUE(Colour_Near(shot.At(200, 120), colours[v.Face], 12)) << "above the centre";
        EXPECT_TRUE(Colour_Near(shot.At(200, 180), (colours[v.Face] >> 1) & 0x7f7f7f, 12)) << "below the centre";
    }

    // Turned half-way to the right and tilted up: the front face on the left, the right face on
    // the right, and the cube closed, so no pixel shows the clear colour.
    dx.Render_Begin();
    dx.SkyBox_Draw(-0.3f, quarter / 2, 0, faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    dx.Render_End();
    T_Shot shot;
    Frame_Save("sky_corner.png", &shot);
    auto hue = [&](int x, int y) { // the face colour with the darker half lifted back up
        uint32_t c = shot.At(x, y);
        return ((c >> 16 & 255) > 60 ? 0xff0000u : 0) | ((c >> 8 & 255) > 60 ? 0xff00u : 0) | ((c & 255) > 60 ? 0xffu : 0);
    };
    EXPECT_EQ(colours[0], hue(100, 150));
    EXPECT_EQ(colours[3], hue(300, 150));
    int grey = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            grey += Colour_Near(shot.At(x, y), 0x808080, 2);
    EXPECT_EQ(0, grey) << "pixels of the clear colour show through the box";
}

// A white triangle's slanted edge on black: with samples and RenderFlag 8 on, edge pixels take
// in-between greys; with the flag off, or on a device made without samples, every pixel is black
// or white.
TEST(OffscreenMultisample, SamplesSmoothEdgesWhileRenderFlagEightIsOn)
{
    const struct {
        uint8_t Samples;
        bool Flag;
        bool Smooth;
    } cases[] = {{4, true, true}, {4, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Samples) * 10 + c.Flag);
        CDX dx;
        if (c.Samples && !dx.Multisample_IsSupported(0, D3DFMT_X8R8G8B8, c.Samples))
            GTEST_SKIP() << "no 4-sample framebuffers here";
        D3DDISPLAYMODE mode{200, 150, 60, D3DFMT_X8R8G8B8};
        ASSERT_TRUE(dx.Device_Init(nullptr, 0, mode, false, false, c.Samples));
        EXPECT_EQ(dx.StencilBits, 8u) << "a D24S8 depth buffer, with samples or without";
        dx.ClearColor_Set(0, 0xff000000);
        dx.Render_Begin();
        dx.RenderFlag_Set(7, false);
        dx.RenderFlag_Set(8, c.Flag);
        dx.D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dx.Projection_Set2D(800.0f, 600.0f);
        dx.VertexFormat_Set(1);
        T_Vertex_PD triangle[3] = {{-300, -250, 0.5f, 0xffffffff}, {-250, 250, 0.5f, 0xffffffff},
                                   {300, -200, 0.5f, 0xffffffff}};
        dx.Draw_TriangleFan(triangle, 3, sizeof(T_Vertex_PD));
        dx.Render_End();
        const std::string path = "multisample_" + std::to_string(c.Samples) + (c.Flag ? "_on" : "_off") + ".png";
        ASSERT_TRUE(dx.Screenshot_Save(path.c_str()));
        T_Shot shot;
        ASSERT_TRUE(Shot_Load(path, &shot));
        int between = 0, white = 0;
        for (int y = 0; y < shot.Height; ++y)
            for (int x = 0; x < shot.Width; ++x) {
                const uint32_t g = shot.At(x, y) & 255;
                between += g > 16 && g < 240;
                white += g >= 240;
            }
        EXPECT_GT(white, 5000) << "the triangle is drawn";
        if (c.Smooth)
            EXPECT_GT(between, 100);
        else
            EXPECT_EQ(0, between);
    }
}

// The device on a window of the Win32 shim: the context lives on its SDL window and Present
// swaps it; the frame reads back as off-screen.
TEST(WindowDevice, DrawsIntoTheShimWindowAndPresents)
{
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "RendererTest";
    ASSERT_NE(0, RegisterClassEx(&windowClass));
    HWND window = CreateWindowEx(0, "RendererTest", "Renderer", WS_VISIBLE | WS_CAPTION, 0, 0, 320, 240, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window) << Shim_GetLastError();
    {
        CDX dx;
        ASSERT_TRUE(dx.Device_Init(window, 0, D3DDISPLAYMODE{320, 240, 60, D3DFMT_X8R8G8B8}, false, true, 0));
        for (int frame = 0; frame < 2; ++frame) {
            dx.ClearColor_Set(0, frame ? 0xff10a050 : 0xffa01050);
            dx.Render_Begin();
            dx.Render_End();
        }
        const std::string path = "window_frame.png";
        ASSERT_TRUE(dx.Screenshot_Save(path.c_str()));
        T_Shot shot;
        ASSERT_TRUE(Shot_Load(path, &shot));
        ASSERT_EQ(320, shot.Width);
        EXPECT_TRUE(Colour_Near(shot.At(160, 120), 0x10a050)) << "the second frame";
    }
    EXPECT_TRUE(DestroyWindow(window));
}
