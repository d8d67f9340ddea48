// The terrain on the off-screen OpenGL device: lit, textured ground fading into the fog colour, at noon
// and at dusk, and no cracks where sectors of different levels meet.
#include <cmath>
#include <cstdlib>
#include <set>

#include "OutdoorFixtures.h"
#include "core/Camera.h"
#include "engine/sky/SkyTestSupport.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "support/Frame.h"
#include "support/Posix.h"

namespace {

constexpr uint32_t CLEAR = 0xFFFF00FF; // magenta: shows wherever neither sky nor ground was drawn

// Broad hills and a ripple of about 17 units: every wave spans several 2-unit grid cells, so the lit
// ground is smooth and a fault in normals, triangles or texture stages shows as a pattern of its own.
float Hills(float x, float z)
{
    return 10.0f + 5.0f * std::sin(x * 0.045f) * std::cos(z * 0.05f) + 1.6f * std::sin(x * 0.3f + z * 0.23f);
}

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
int Color_Distance(uint32_t a, uint32_t b)
{
    return std::max({std::abs(Channel(a, 16) - Channel(b, 16)), std::abs(Channel(a, 8) - Channel(b, 8)),
                     std::abs(Channel(a, 0) - Channel(b, 0))});
}
int Luminance(uint32_t c) { return (Channel(c, 16) * 3 + Channel(c, 8) * 6 + Channel(c, 0)) / 10; }

class TerrainPixels : public ::testing::Test {
protected:
    CDX Dx;
    COutdoor Terrain;
    CCamera Camera;

    static void SetUpTestSuite()
    {
        if (!getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    void SetUp() override
    {
        ASSERT_TRUE(Dx.Device_Init(nullptr, 0, Test_Mode(800, 600), false, false, 0));
        Terrain.Link_Renderer(&Dx);
        ASSERT_TRUE(Terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(16, Hills))[0]));
        ASSERT_TRUE(Terrain.SkyDome.Create(&Dx));
        // Base: green fields with brown patches, 4 texels per unit at 1/512 repeat. Detail: grey noise.
        // Named after the test: ctest runs the cases side by side in one folder.
        std::string base = Fixture_Path("_base.tga"), detail = Fixture_Path("_detail.tga");
        Test_WriteTGA(base.c_str(), 256, 256, [](unsigned x, unsigned y) {
            const bool patch = ((x / 32) + (y / 32)) % 3 == 0;
            const uint32_t r = patch ? 120 : 60 + (x * 7 + y * 3) % 20, g = patch ? 95 : 130 + (x * 5 + y * 11) % 30;
            return 0xFF000000u | r << 16 | g << 8 | (patch ? 60u : 40u);
        });
        Test_WriteTGA(detail.c_str(), 64, 64, [](unsigned x, unsigned y) {
            const uint32_t v = 128 + ((x * 73 + y * 151) % 61) - 30;
            return 0xFF000000u | v << 16 | v << 8 | v;
        });
        Terrain.TerrainTexture = Dx.Texture_AddToList(&base[0]);
        Terrain.DetailTexture = Dx.Texture_AddToList(&detail[0]);
        ASSERT_LT(Terrain.TerrainTexture, TEXTURE_NONE);
        ASSERT_LT(Terrain.DetailTexture, TEXTURE_NONE);
    }

    // One demo frame of the world pass at that time of day, read back through a PNG.
    T_Frame Frame_Render(uint32_t hour, uint32_t minute, const char* png)
    {
        Terrain.WorldTime = {hour, minute, 0};
        Terrain.SkyDome.Set_SunByTime(float(hour), float(minute));
        Terrain.SkyDome.Sun_Update();
        Terrain.Set_SunLight();
        Dx.RenderFlag_Set(0, true);
        Dx.RenderFlag_Set(1, true);
        Dx.ClearColor_Set(0, CLEAR);
        Dx.Render_Begin();
        Dx.World_Set(0, 0, 0, 0, 0, 0);
        Dx.View_Set(Camera.GetCameraMatrix());
        Dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, Terrain.ViewDistance, 0);
        Dx.D3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
        Terrain.Terrain_Render(&Camera);
        Dx.View_Set(Camera.GetCameraMatrix());
        Terrain.Terrain_Render_Objects(&Camera);
        Dx.Render_End();
        EXPECT_TRUE(Dx.Screenshot_Save(png));
        return Frame_Load(png);
    }
};

// Spread of luminance over a square: the textures show as variation between neighbouring pixels.
int Patch_Spread(const T_Frame& f, int x0, int y0, int size)
{
    int low = 255, high = 0;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) {
            low = std::min(low, Luminance(f.At(x, y)));
            high = std::max(high, Luminance(f.At(x, y)));
        }
    return high - low;
}

TEST_F(TerrainPixels, GroundIsLitAndTexturedAndFadesIntoTheFogColourAtNoonAndDusk)
{
    // From 50 units above the ground, a little down: the view distance ends below the horizon.
    Camera.SetPosition(100.0f, 0.0f, 100.0f);
    Camera.Position.y = Terrain.Terrain_GetHeight(Camera.Position) + 50.0f;
    Camera.Rotation = {0.3f, 0.785f, 0.0f};
    const T_Frame noon = Frame_Render(12, 0, "terrain_noon.png");
    const uint32_t noonFog = Terrain.LightColor;
    const T_Frame dusk = Frame_Render(20, 30, "terrain_dusk.png");
    const uint32_t duskFog = Terrain.LightColor;
    ASSERT_EQ(noon.Width, 800);
    ASSERT_EQ(dusk.Width, 800);
    EXPECT_EQ(noonFog, 0xA0A0A0u);
    EXPECT_EQ(duskFog, 0x848484u);

    for (const auto& [f, fog] : {std::pair<const T_Frame*, uint32_t>{&noon, noonFog}, {&dusk, duskFog}}) {
        // Near ground: textured (base patches and detail noise, a spread of 10 to 14 levels at these views),
        // nothing missing below the view's end.
        EXPECT_GE(Patch_Spread(*f, 380, 560, 24), 8);
        for (int x = 0; x < 800; x += 8)
            for (int y = 320; y < 600; y += 8)
                ASSERT_NE(f->At(x, y), CLEAR & 0xFFFFFF) << x << ", " << y;
        // Up the centre column the ground nears the fog colour and meets it where the view ends.
        int end = 599;
        while (end > 0 && f->At(400, end - 1) != (CLEAR & 0xFFFFFF))
            --end;
        ASSERT_GT(end, 200);
        EXPECT_GT(Color_Distance(f->At(400, 590), fog), 40) << std::hex << f->At(400, 590);
        EXPECT_LT(Color_Distance(f->At(400, end + 1), fog), 32) << std::hex << f->At(400, end + 1);
        EXPECT_LT(Color_Distance(f->At(400, end + 12), fog), Color_Distance(f->At(400, end + 60), fog));
    }
    // The same ground is brighter at noon than at dusk.
    int noonSum = 0, duskSum = 0;
    for (int x = 300; x < 500; x += 4)
        for (int y = 500; y < 600; y += 4) {
            noonSum += Luminance(noon.At(x, y));
            duskSum += Luminance(dusk.At(x, y));
        }
    EXPECT_GT(noonSum, duskSum * 11 / 10);
    const uint32_t sky = noon.At(400, 10);
    EXPECT_GT(Channel(sky, 0), Channel(sky, 16) + 20) << std::hex << sky; // blue at noon
}

TEST_F(TerrainPixels, SectorsOfDifferentLevelsMeetWithoutCracks)
{
    // Straight down from 85 units: the sectors below are level 0, those around them level 1.
    Camera.SetPosition(256.0f, 85.0f, 256.0f);
    Camera.Rotation = {1.5707f, 0.0f, 0.0f};
    const T_Frame frame = Frame_Render(12, 0, "terrain_stitch.png");
    ASSERT_EQ(frame.Height, 600);
    std::set<int> levels;
    for (uint32_t node = 0; node < Terrain.NodeCount; ++node)
        if (!Terrain.Nodes[node].HasChildren && Terrain.Nodes[node].Visible) {
            bool flags[4];
            levels.insert(Terrain.Sector_GetLOD(int(node), flags));
        }
    ASSERT_TRUE(levels.count(0) && levels.count(1));
    // Nothing is behind the ground here but the clear colour: every pixel must be ground.
    int holes = 0;
    for (int y = 0; y < frame.Height; ++y)
        for (int x = 0; x < frame.Width; ++x)
            holes += Color_Distance(frame.At(x, y), CLEAR & 0xFFFFFF) < 40;
    EXPECT_EQ(holes, 0);
}

} // namespace
