// The generated house on the off-screen OpenGL device: doorways show the room behind them and the
// mirrors show the reflected room; every view is saved as a PNG beside the test.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cmath>
#include <string>

#include "core/Camera.h"
#include "core/Logfile.h"
#include "core/Renderer.h"
#include "world/World.h"

namespace {

constexpr float DEG = 3.14159265f / 180.0f;
constexpr unsigned WIDTH = 320, HEIGHT = 240;

struct T_Rgb {
    int r, g, b;
};

class HousePixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log.Open(const_cast<char*>("house_pixel_log.txt"));
        Dx.Logfile = &Log;
        D3DDISPLAYMODE mode = {WIDTH, HEIGHT, 60, D3DFMT_X8R8G8B8};
        ASSERT_TRUE(Dx.Device_Init(nullptr, 0, mode, false, false, 0));
        World.SetRenderer(&Dx);
        World.SetWorldCamera(&Camera);
        std::string folder = QUENTA_INDOOR_DIR "/";
        std::string file = folder + "house.wld";
        ASSERT_TRUE(World.Load(&folder[0], &file[0], &Camera));
    }

    // Renders the world, its objects and transparent list as IndoorDemo does and saves the frame.
    // sector: the room the camera is put into (the world follows it from there).
    void View(const char* name, unsigned sector, T_Vector3D position, float yawDegrees, float pitchDegrees = 0.0f)
    {
        Camera.Position = position;
        Camera.Rotation = {pitchDegrees * DEG, yawDegrees * DEG, 0.0f};
        World.CamSector = sector;
        World.CamPos = position;
        IDirect3DDevice9* device = Dx.D3DDevice;
        Dx.RenderFlag_Set(0, true);
        Dx.RenderFlag_Set(1, true);
        Dx.ClearColor_Set(0, 0xff000000);
        Dx.Render_Begin();
        Dx.Projection_SetPerspective(60.0f, WIDTH, HEIGHT, 0.05f, 100.0f, 0);
        Dx.RenderFlag_Set(2, true);
        Dx.RenderFlag_Set(7, true);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        World.Render_World();
        T_ViewFrustum frustum = Dx.ViewFrustum_Get();
        for (unsigned s = 0; s < World.SectorCount; ++s)
            if (World.Sectors[s].DrawCount > 0)
                World.Render_SectorObjects(&frustum, s);
        World.Render_TransList();
        Dx.Render_End();
        Shot = std::string(name) + ".png";
        ASSERT_TRUE(Dx.Screenshot_Save(Shot.c_str()));
    }

    // The frame's pixel (x, y) from the top-left.
    T_Rgb At(int x, int y)
    {
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(Shot.c_str(), &w, &h, &n, 3);
        T_Rgb rgb = {-1, -1, -1};
        if (pixels && x >= 0 && y >= 0 && x < w && y < h) {
            const unsigned char* p = pixels + (size_t(y) * size_t(w) + size_t(x)) * 3;
            rgb = {p[0], p[1], p[2]};
        }
        stbi_image_free(pixels);
        return rgb;
    }

    CLogfile Log;
    CDX Dx;
    CCamera Camera;
    CWorld World;
    std::string Shot;
};

// Tiles are pale and nearly grey; the sky's blue is far stronger than its red.
bool Pale(T_Rgb c) { return c.r > 120 && c.g > 120 && c.b > 120 && std::abs(c.r - c.b) < 60; }
bool Black(T_Rgb c) { return c.r < 12 && c.g < 12 && c.b < 12; }

TEST_F(HousePixels, DoorwaysShowTheRoomBehind)
{
    // From the hall through the kitchen door (x 6, z 1.5 .. 3) to the kitchen's tiled far wall.
    View("house_hall_to_kitchen", 0, {3, 1.6f, 2.2f}, 90);
    EXPECT_TRUE(Pale(At(WIDTH / 2, HEIGHT / 2 + 40)));
    EXPECT_EQ(0u, World.CamSector);
    EXPECT_GE(World.SectorsDrawn, 4u);

    // Up the stairs from the hall's doorway; then from the landing into the study.
    View("house_stairs", 0, {2, 1.6f, 7}, 0, -15);
    EXPECT_FALSE(Black(At(WIDTH / 2, HEIGHT / 2)));
    View("house_landing_to_study", 3, {2, 4.6f, 13}, 90);
    EXPECT_FALSE(Black(At(WIDTH / 2, HEIGHT / 2)));
    View("house_hall_window", 0, {4, 1.6f, 6.7f}, 90);
    EXPECT_FALSE(Black(At(WIDTH / 2, HEIGHT / 2)));
}

TEST_F(HousePixels, TheMirrorShowsTheReflectedRoom)
{
    // The kitchen's mirror (x 12, z 1 .. 4, y 0.5 .. 2.6) from inside the kitchen.
    const T_Vector3D eye = {7, 1.6f, 2.5f};
    World.UseMirrors = false;
    View("house_kitchen_no_mirror", 1, eye, 90);
    const T_Rgb hole = At(WIDTH / 2, HEIGHT / 2 - 20);
    World.UseMirrors = true;
    View("house_kitchen_mirror", 1, eye, 90);
    const T_Rgb reflected = At(WIDTH / 2, HEIGHT / 2 - 20);
    EXPECT_FALSE(Pale(hole)) << hole.r << " " << hole.g << " " << hole.b;
    EXPECT_TRUE(Pale(reflected)) << reflected.r << " " << reflected.g << " " << reflected.b;

    View("house_bath_mirror", 5, {12, 4.6f, 11}, 90);
    EXPECT_FALSE(Black(At(WIDTH / 2, HEIGHT / 2)));
}

} // namespace
