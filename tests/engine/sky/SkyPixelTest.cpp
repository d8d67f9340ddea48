// The sky on the off-screen OpenGL device: dome colours where dome vertices project, clouds, star sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PixelImage.h"
#include "SkyTestSupport.h"
#include "core/Camera.h"
#include "sky/SkyDome.h"
#include "win32/Win32Core.h"
#include "support/Posix.h"

namespace {

constexpr unsigned WIDTH = 400, HEIGHT = 300;
constexpr uint32_t CLEAR = 0xFFFF00FF; // magenta: sky missing where it shows

unsigned DomeIndex(unsigned ring, unsigned j, unsigned k) { return (ring * 61 + j) * 2 + k; }

uint32_t Color_Lerp(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        const double c = Test_Channel(a, shift) * (1 - t) + Test_Channel(b, shift) * t;
        out |= uint32_t(std::lround(c)) << shift;
    }
    return out;
}

class SkyPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    void SetUp() override
    {
        ASSERT_TRUE(dx.Device_Init(nullptr, 0, Test_Mode(WIDTH, HEIGHT), false, false, 0));
        ASSERT_TRUE(sky.Create(&dx));
        sky.Stars.Link_Renderer(&dx);
        // A round flare, black outside its disc, so the additive sprite leaves the rest of the sky alone.
        sky.SunTexture = Texture("sky_pixel_sun.tga", 64, [](unsigned x, unsigned y) {
            const uint32_t a = Test_RoundSprite(x, y, 64, 255) >> 24;
            return 0xFF000000u | a << 16 | a << 8 | a;
        });
        camera.SetPosition(120.0f, 14.0f, 80.0f); // the sky ignores where the viewer stands
    }
    void TearDown() override { Shim_SetManualClock(false); }

    unsigned Texture(const std::string& path, unsigned size, const std::function<uint32_t(unsigned, unsigned)>& texel)
    {
        const std::string file = Test_File(path);
        EXPECT_TRUE(Test_WriteTGA(file, size, size, texel));
        const unsigned id = dx.Texture_AddToList(const_cast<char*>(file.c_str()), 0);
        EXPECT_LT(id, 64000u) << file;
        return id;
    }
    // 800 stars with a soft round sprite whose alpha peaks at 250 (so a reference of 255 hides them) and
    // a round moon.
    void Stars_Prepare(unsigned seed)
    {
        srand(seed);
        sky.Stars.Init(800);
        sky.Stars.Set_StarTexture(Texture("sky_pixel_star.tga", 16, [](unsigned x, unsigned y) {
            return Test_RoundSprite(x, y, 16, 250);
        }));
        sky.Stars.Set_MoonTexture(Texture("sky_pixel_moon.tga", 64, [](unsigned x, unsigned y) {
            return Test_RoundSprite(x, y, 64, 255);
        }));
    }
    void SetSky(float hour, float minute)
    {
        sky.Set_SunByTime(hour, minute);
        sky.Sun_Update();
    }
    void Look(float tilt, float turn) { camera.Rotation = {tilt, turn, 0.0f}; }
    // Renders one frame of the sky and reads it back through a PNG.
    T_Image Frame(const std::string& png)
    {
        dx.RenderFlag_Set(0, true);
        dx.RenderFlag_Set(1, true);
        dx.ClearColor_Set(0, CLEAR);
        dx.Render_Begin();
        dx.World_Set(0, 0, 0, 0, 0, 0);
        dx.View_Set(camera.GetCameraMatrix());
        dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
        sky.Render(&dx, &camera);
        dx.Render_End();
        T_Image image;
        EXPECT_TRUE(dx.Screenshot_Save(png.c_str())) << png;
        EXPECT_TRUE(Image_Load(png, &image)) << png;
        EXPECT_EQ(image.width, int(WIDTH));
        EXPECT_EQ(image.height, int(HEIGHT));
        return image;
    }
    // Pixel position of a dome-space point seen from the dome camera at (0, 1, 0).
    bool Project(T_Vector3D p, int* x, int* y)
    {
        CCamera at = camera;
        at.SetPosition(0, 1, 0);
        const D3DMATRIX view = CRenderer::Matrix2D3D(at.GetCameraMatrix());
        D3DMATRIX projection;
        dx.D3DDevice->GetTransform(D3DTS_PROJECTION, &projection);
        return Image_Project(view, projection, p, WIDTH, HEIGHT, x, y);
    }

    CDX dx;
    CSkyDome sky;
    CCamera camera;
};

T_Vector3D Lerp(const T_Vertex_PD& a, const T_Vertex_PD& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

TEST_F(SkyPixels, DomeShowsTheSkyColourOfItsVertices)
{
    struct Case {
        float hour;
        const char* png;
    };
    const Case cases[] = {{12, "sky_zenith_1200.png"}, {9, "sky_zenith_0900.png"}};
    for (const Case& c : cases) {
        SetSky(c.hour, 0);
        // Zenith: vertex 0, looked at from 74 degrees up. Nearby pixels mix in ring 1 a little.
        Look(-1.3f, 0.4f);
        T_Image up = Frame(c.png);
        int x = 0, y = 0;
        const T_Vertex_PD& zenith = sky.DomeVertices[0];
        ASSERT_TRUE(Project({zenith.x, zenith.y, zenith.z}, &x, &y));
        int spread = 0;
        for (unsigned j = 0; j < 61; j++)
            spread = std::max(spread, Test_ColorDistance(zenith.Color, sky.DomeVertices[DomeIndex(0, j, 1)].Color));
        EXPECT_EQ(zenith.Color, sky.skycolor({0, 1, 0}));
        EXPECT_LE(Test_ColorDistance(up.At(x, y), zenith.Color), 3 + spread / 4)
            << c.hour << std::hex << " pixel " << up.At(x, y) << " vertex " << zenith.Color;
    }
    // The +x horizon, a tenth of the way up the last ring's edge at azimuth 90 degrees.
    const char* horizonPng[] = {"sky_horizon_1200.png", "sky_horizon_0900.png"};
    const float hours[] = {12, 9};
    for (int i = 0; i < 2; i++) {
        SetSky(hours[i], 0);
        Look(0.0f, float(M_PI / 2));
        T_Image ahead = Frame(horizonPng[i]);
        const T_Vertex_PD& top = sky.DomeVertices[DomeIndex(29, 15, 0)];
        const T_Vertex_PD& bottom = sky.DomeVertices[DomeIndex(29, 15, 1)];
        EXPECT_EQ(bottom.Color, sky.skycolor({15, 0, 0}));
        int x = 0, y = 0;
        ASSERT_TRUE(Project(Lerp(bottom, top, 0.1f), &x, &y));
        const uint32_t expected = Color_Lerp(bottom.Color, top.Color, 0.1);
        EXPECT_LE(Test_ColorDistance(ahead.At(x, y), expected), 3 + Test_ColorDistance(bottom.Color, top.Color) / 10)
            << hours[i] << std::hex << " pixel " << ahead.At(x, y) << " expected " << expected;
        // Below the dome's rim nothing is drawn.
        EXPECT_EQ(ahead.At(x, y + 12), CLEAR) << hours[i];
    }
}

TEST_F(SkyPixels, CloudLayersCoverAndDriftAcrossTheSky)
{
    SetSky(12, 0);
    // Opaque white bands across u: the drift moves them over a fixed screen point.
    sky.CloudTextures[0] = Texture("sky_pixel_cloud.tga", 64, [](unsigned x, unsigned) {
        return (x / 8) % 2 ? 0xF0FFFFFFu : 0x00FFFFFFu;
    });
    sky.CloudLayerOn[0] = true;
    Look(-1.3f, 0.0f);
    int covered = 0, changed = 0, total = 0;
    Shim_SetManualClock(true, 0);
    const T_Image a = Frame("sky_pixel_clouds_a.png");
    Shim_SetManualClock(true, 37500); // an eighth of the texture: bands swap
    const T_Image b = Frame("sky_pixel_clouds_b.png");
    for (int y = 0; y < int(HEIGHT); y += 4)
        for (int x = 0; x < int(WIDTH); x += 4) {
            total++;
            covered += Test_Brightness(a.At(x, y)) > 3 * 235;
            changed += Test_ColorDistance(a.At(x, y), b.At(x, y)) > 40;
        }
    EXPECT_GT(covered, total / 10);
    EXPECT_GT(changed, total / 10);
}

TEST_F(SkyPixels, StarsShineAtNightAndFadeWithTheAlphaReference)
{
    SetSky(0, 0);
    Stars_Prepare(3);
    Look(-1.0f, 0.3f);
    auto lit = [](const T_Image& image) {
        int n = 0;
        for (uint32_t p : image.pixels)
            n += Test_Brightness(p) > 120;
        return n;
    };
    struct Case {
        unsigned ref;
        const char* png;
    };
    const Case cases[] = {{64, "sky_night_ref064.png"}, {160, "sky_night_ref160.png"}, {255, "sky_night_ref255.png"}};
    int counts[3];
    for (int i = 0; i < 3; i++) {
        sky.Stars.Set_AlphaRef(cases[i].ref);
        counts[i] = lit(Frame(cases[i].png));
    }
    // The moon is drawn with its own reference, so what fades is the star field.
    EXPECT_GT(counts[0] - counts[2], 200) << counts[0] << " " << counts[2];
    EXPECT_GT(counts[0], counts[1]);
    EXPECT_GT(counts[1], counts[2]);

    sky.Stars.Set_Visible(false);
    const T_Image dark = Frame("sky_night_off.png");
    EXPECT_EQ(lit(dark), 0);
}

// Soft value noise in 0..1, tiling every `period` texels: the clouds of the scene pictures.
double Noise_Value(unsigned x, unsigned y, unsigned period, unsigned seed)
{
    auto lattice = [&](unsigned i, unsigned j) {
        uint32_t h = (i % period) * 73856093u ^ (j % period) * 19349663u ^ seed * 83492791u;
        h = (h ^ (h >> 13)) * 0x5bd1e995u;
        return ((h ^ (h >> 15)) & 0xFFFF) / 65535.0;
    };
    double sum = 0, weight = 0;
    for (unsigned octave = 0, cell = period / 4; cell >= 2; octave++, cell /= 2) {
        const double fx = double(x) / cell, fy = double(y) / cell;
        const unsigned ix = unsigned(fx), iy = unsigned(fy), cells = period / cell;
        const double tx = fx - ix, ty = fy - iy;
        const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
        auto at = [&](unsigned i, unsigned j) { return lattice(i % cells + octave * 1000, j % cells); };
        const double top = at(ix, iy) * (1 - sx) + at(ix + 1, iy) * sx;
        const double bottom = at(ix, iy + 1) * (1 - sx) + at(ix + 1, iy + 1) * sx;
        const double w = 1.0 / (octave + 1);
        sum += (top * (1 - sy) + bottom * sy) * w;
        weight += w;
    }
    return sum / weight;
}

// The sky at four times of day with clouds, sun flare, stars and moon, seen towards the sun; the flare
// brightens the sky where the sun projects.
TEST_F(SkyPixels, ScenesThroughTheDay)
{
    for (int k = 0; k < 2; k++) {
        const std::string path = "sky_scene_cloud" + std::to_string(k) + ".tga";
        sky.CloudTextures[k] = Texture(path, 128, [k](unsigned x, unsigned y) {
            const double a = std::clamp((Noise_Value(x, y, 128, 11 + k) - 0.5) * 4.0, 0.0, 1.0);
            return uint32_t(a * 255) << 24 | 0xFFFFFF;
        });
        sky.CloudLayerOn[k] = true;
    }
    Stars_Prepare(5);
    sky.Stars.Set_AlphaRef(64);
    Shim_SetManualClock(true, 90000);
    struct Case {
        float hour;
        const char* png;
    };
    const Case cases[] = {{9, "sky_0900.png"}, {12, "sky_1200.png"}, {18, "sky_1800.png"}, {0, "sky_night.png"}};
    for (const Case& c : cases) {
        SetSky(c.hour, 0);
        sky.Stars.Set_Visible(c.hour >= 21 || c.hour < 9);
        const T_Vector3D sun = sky.Get_SunDir();
        const bool day = sun.y > 0;
        // By day towards the sun, by night towards the moon at star 0.
        const T_Vertex_PD& moon = sky.Stars.Vertices[0];
        if (day)
            Look(-0.45f, std::atan2(sun.x, sun.z));
        else
            Look(-std::atan2(moon.y, std::hypot(moon.x, moon.z)), std::atan2(moon.x, moon.z));
        const T_Image image = Frame(c.png);
        // Above the horizon the dome covers the whole view.
        for (int y = 0; y < int(HEIGHT) / 3; y++)
            for (int x = 0; x < int(WIDTH); x++)
                ASSERT_NE(image.At(x, y), CLEAR) << c.png << " " << x << "," << y;
        if (!day)
            continue;
        int sx = 0, sy = 0;
        ASSERT_TRUE(Project({sun.x, sun.y + 1, sun.z}, &sx, &sy)) << c.png; // seen from (0, 0, 0)
        // The flare's centre adds about 80 to each channel, up to white.
        const uint32_t base = sky.skycolor(sun), pixel = image.At(sx, sy);
        for (int shift : {16, 8, 0})
            EXPECT_GE(Test_Channel(pixel, shift), std::min(255, Test_Channel(base, shift) + 60))
                << c.png << std::hex << " " << pixel << " sky " << base;
    }
}

// Fog that starts beyond the sky leaves its pixels as they are: the frame the sky draws without fog
// equals, bit for bit, the one with fog kept on at a factor of 1, by day (dome, clouds, flare) and by
// night (stars); fog that reaches into the sky changes it.
TEST_F(SkyPixels, FogStartingBeyondTheSkyChangesNoPixel)
{
    for (int k = 0; k < 2; k++)
        sky.CloudTextures[k] = Texture("sky_fog_cloud" + std::to_string(k) + ".tga", 64, [k](unsigned x, unsigned y) {
            return uint32_t((x * 37 + y * 11 + k * 90) % 256) << 24 | 0xE0F0FFu;
        });
    sky.CloudLayerOn[0] = sky.CloudLayerOn[1] = true;
    Stars_Prepare(3);
    Shim_SetManualClock(true, 20000);
    struct Fog {
        float start, end;
    };
    // Left out (its factor at the farthest sky point is far above 1); kept, though it is 1 over the whole
    // sky (the factor at the farthest point is within 0.1 % of 1); reaching 15 units into the view.
    const Fog leftOut = {180, 200}, keptAtOne = {20, 20000}, reaching = {0, 30};
    auto frame = [&](const Fog& fog, const std::string& png) {
        IDirect3DDevice9* device = dx.D3DDevice;
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_FOGSTART, D3D_FloatBits(fog.start));
        device->SetRenderState(D3DRS_FOGEND, D3D_FloatBits(fog.end));
        device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF2000);
        return Frame(png);
    };
    for (float hour : {9.0f, 0.0f}) {
        SCOPED_TRACE(hour);
        SetSky(hour, 0);
        sky.Stars.Set_Visible(hour == 0.0f);
        const T_Vector3D sun = sky.Get_SunDir();
        Look(-0.45f, hour == 0.0f ? 0.5f : std::atan2(sun.x, sun.z));
        const std::string name = "sky_fog_" + std::to_string(int(hour));
        const T_Image a = frame(leftOut, name + "_left_out.png");
        const T_Image b = frame(keptAtOne, name + "_kept.png");
        const T_Image c = frame(reaching, name + "_reaching.png");
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        size_t differ = 0, fogged = 0;
        for (size_t i = 0; i < a.pixels.size(); i++) {
            differ += a.pixels[i] != b.pixels[i];
            fogged += a.pixels[i] != c.pixels[i];
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(fogged, a.pixels.size() / 2);
    }
}

} // namespace
