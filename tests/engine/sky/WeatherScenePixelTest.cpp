// The three effects over a terrain on the off-screen OpenGL device, drawn as the demo's frame draws them:
// the fountain in the rain with splashes on the ground, and a grass patch on node 271's sector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "WeatherPixelSupport.h"
#include "core/Camera.h"
#include "core/Math3D.h"
#include "engine/outdoor/OutdoorFixtures.h"
#include "outdoor/Gras.h"
#include "sky/Particles.h"
#include "sky/Rain.h"

namespace {

constexpr int CHANGED = 24; // largest channel difference that counts as drawn over the scene

// Gentle ground that stays below the fountain's lowest particles (16.55).
float Meadow(float x, float z) { return 15.5f + 0.8f * std::sin(x * 0.07f) * std::cos(z * 0.06f); }

class WeatherScene : public WeatherPixelTest {
protected:
    void SetUp() override
    {
        WeatherPixelTest::SetUp();
        terrain.Link_Renderer(&dx);
        ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(16, Meadow))[0]));
        ASSERT_TRUE(terrain.SkyDome.Create(&dx));
        terrain.ViewDistance = 200.0f;
        terrain.WorldTime = {11, 0, 0};
        terrain.SkyDome.Set_SunByTime(11, 0);
        terrain.SkyDome.Sun_Update();
        terrain.TerrainTexture = Texture("ground.tga", 64, [](unsigned x, unsigned y) {
            return 0xFF000000u | (70 + (x * 7 + y * 3) % 20) << 16 | (120 + (x * 5 + y * 11) % 30) << 8 | 40u;
        });
        // Colour fading with alpha to black at the rim: the sprites' INVSRCCOLOR blend leaves the scene
        // unchanged where the texture is black.
        sprite = Texture("sprite.tga", 32, [](unsigned x, unsigned y) {
            const uint32_t a = Test_RoundSprite(x, y, 32, 255) >> 24;
            return a << 24 | a << 16 | a << 8 | a;
        });
    }
    // The camera on the ground at (x, z), eye 1.65 above it, looking along +z a little down.
    void Stand(float x, float z)
    {
        camera.SetPosition(x, terrain.Terrain_GetHeight(T_Vector3D{x, 0.0f, z}) + 1.65f, z);
        camera.Rotation = {0.15f, 0.0f, 0.0f};
    }
    // The demo's world pass, then effects(); read back through a PNG.
    T_Image Frame(const std::string& png, const std::function<void()>& effects)
    {
        dx.RenderFlag_Set(0, true);
        dx.RenderFlag_Set(1, true);
        dx.ClearColor_Set(0, terrain.LightColor);
        dx.Render_Begin();
        dx.World_Set(0, 0, 0, 0, 0, 0);
        dx.View_Set(camera.GetCameraMatrix());
        dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, terrain.ViewDistance, 0);
        dx.D3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
        terrain.Terrain_Render(&camera);
        dx.View_Set(camera.GetCameraMatrix());
        terrain.Terrain_Render_Objects(&camera);
        dx.D3DDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        dx.D3DDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        dx.D3DDevice->SetRenderState(D3DRS_ALPHAREF, 16);
        effects();
        return Frame_End(png);
    }
    // Whether any pixel within radius of (x, y) differs from the scene without effects.
    static bool ChangedNear(const T_Image& with, const T_Image& without, int x, int y, int radius)
    {
        return Image_AnyNear(with, x, y, radius, [&](size_t i) { return Changed(with, without, i); });
    }
    static bool Changed(const T_Image& with, const T_Image& without, size_t i)
    {
        return i < without.pixels.size() && Test_ColorDistance(with.pixels[i], without.pixels[i]) > CHANGED;
    }

    COutdoor terrain;
    CCamera camera;
    unsigned sprite = 64000;
};

TEST_F(WeatherScene, FountainInTheRainWithSplashes)
{
    Stand(413.5f, 163.0f);
    CParticles particles;
    ASSERT_TRUE(particles.Init(200));
    particles.SetRenderer(&dx);
    particles.SetTexture(sprite);
    particles.SetColor(0xff9090ff, 0, 200);
    srand(8);
    particles.Set_StartUP_Radial({413.5f, 16.55f, 170.9f}, 1.0f, 0.0f, 3.0f);
    CRain rain;
    rain.Init(&dx, 1000, 50);
    rain.SplashTexture = sprite;
    // Splashes on the ground ahead, 3 to 6 units away, as the demo drops them onto the terrain.
    for (int i = 0; i < rain.SplashCount; i++) {
        T_Vertex_PD& s = rain.Splashes[i];
        s.x = camera.Position.x - 2.0f + (i % 10) * 0.45f;
        s.z = camera.Position.z + 3.0f + (i / 10) * 0.75f;
        s.y = terrain.Terrain_GetHeight(T_Vector3D{s.x, s.y, s.z});
    }
    T_Vector3D low = camera.Position - T_Vector3D{5, 5, 5}, high = camera.Position + T_Vector3D{5, 10, 5};

    const T_Image bare = Frame(Test_File("bare.png"), [] {});
    const T_Image off = Frame(Test_File("rain_off.png"), [&] {
        rain.Update(&low, &high, 60.0f);
        rain.Render();
    });
    EXPECT_EQ(Image_Count(off, [&](size_t i) { return Changed(off, bare, i); }), 0); // rain off draws nothing

    rain.RainOn = true;
    rain.Update(&low, &high, 60.0f); // the first update sets every drop into the box around the camera
    const T_Image scene = Frame(Test_File("scene.png"), [&] {
        particles.Render();
        rain.Update(&low, &high, 60.0f);
        rain.Render();
    });
    int shown = 0, inView = 0;
    for (unsigned i = 0; i < particles.ParticleCount; i++) {
        const T_Vertex_PD& p = particles.Particles[i];
        int x = 0, y = 0;
        if (!Project({p.x, p.y, p.z}, &x, &y))
            continue;
        inView++;
        shown += ChangedNear(scene, bare, x, y, 1);
    }
    EXPECT_EQ(inView, 200);
    EXPECT_GE(shown, inView * 9 / 10);
    for (int i = 0; i < rain.SplashCount; i++) {
        int x = 0, y = 0;
        ASSERT_TRUE(Project({rain.Splashes[i].x, rain.Splashes[i].y, rain.Splashes[i].z}, &x, &y)) << i;
        EXPECT_TRUE(ChangedNear(scene, bare, x, y, 2)) << i;
    }
    // Rain lines streak the sky above the fountain: pixels of the top quarter differ from the bare frame.
    int skyChanged = 0;
    for (int y = 0; y < int(HEIGHT) / 4; y++)
        for (int x = 0; x < int(WIDTH); x++)
            skyChanged += Changed(scene, bare, size_t(y) * WIDTH + x);
    EXPECT_GT(skyChanged, 100);
}

TEST_F(WeatherScene, GrassStandsOnNode271)
{
    ASSERT_GT(terrain.NodeCount, GRAS_TERRAIN_NODE);
    const T_BoundingData box = terrain.Nodes[GRAS_TERRAIN_NODE].Box;
    const float cx = (box.Min.x + box.Max.x) / 2, cz = (box.Min.z + box.Max.z) / 2;
    CGras gras;
    gras.Terrain = &terrain;
    // A 12 x 12 patch whose far corner is the anchor minus half the area: centre - 4 .. centre + 7.
    gras.Create(&dx, 0.8f, 0.7f, 300, 17, {cx + 10.0f, 0.0f, cz + 10.0f}, 12.0f, 12.0f);
    ASSERT_EQ(gras.QuadCount, 300u);
    const unsigned blade = Texture("blade.tga", 32, [](unsigned x, unsigned y) {
        const bool inside = std::abs(int(x) - 16) < int(y) / 3 + 1; // a blade narrowing to the top
        return (inside ? 0xFF000000u : 0u) | 0x30A030u;
    });
    Stand(cx + 1.5f, cz - 12.0f);

    const T_Image bare = Frame(Test_File("bare.png"), [] {});
    const T_Image scene = Frame(Test_File("grass.png"), [&] {
        dx.D3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        dx.Texture_Set(0, blade);
        dx.D3DDevice->SetRenderState(D3DRS_ALPHAREF, 128);
        gras.Render(&dx);
    });
    // The middle of each blade's lower part: x0 + width / 2, a fifth of the way up.
    void* data = nullptr;
    ASSERT_TRUE(SUCCEEDED(gras.Buffer->Lock(0, 0, &data, 0)));
    const float* v = static_cast<const float*>(data);
    int shown = 0, inView = 0;
    for (unsigned q = 0; q < gras.QuadCount; q++) {
        const float* lower = v + 20 * q;   // vertex 4q: x, y, z, u, v
        const float* upper = lower + 5;    // vertex 4q + 1
        const T_Vector3D at{lower[0] + 0.4f, lower[1] + (upper[1] - lower[1]) * 0.2f, lower[2]};
        int x = 0, y = 0;
        if (!Project(at, &x, &y))
            continue;
        inView++;
        shown += ChangedNear(scene, bare, x, y, 1);
    }
    gras.Buffer->Unlock();
    EXPECT_GT(inView, 250);
    EXPECT_GE(shown, inView * 8 / 10); // nearer blades hide some of the ones behind them, never all
}

} // namespace
