// Rain, splashes and the fountain on the off-screen OpenGL device: lit pixels where they project, none elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PixelImage.h"
#include "SkyTestSupport.h"
#include "core/Camera.h"
#include "sky/Particles.h"
#include "sky/Rain.h"

namespace {

constexpr unsigned WIDTH = 400, HEIGHT = 300;
constexpr int LIT = 30; // brightness (sum of channels) above the black clear colour

class WeatherPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    void SetUp() override
    {
        ASSERT_TRUE(dx.Device_Init(nullptr, 0, Test_Mode(WIDTH, HEIGHT), false, false, 0));
        const std::string file = Test_File("sprite.tga");
        ASSERT_TRUE(Test_WriteTGA(file, 32, 32, [](unsigned x, unsigned y) { return Test_RoundSprite(x, y, 32, 255); }));
        sprite = dx.Texture_AddToList(const_cast<char*>(file.c_str()), 0);
        ASSERT_LT(sprite, 64000u);
    }
    // One frame over black; draw() renders the effect under the camera's view. Lighting is off as the
    // fountain leaves it in the demo's frame: the effects' coloured vertices carry no normals.
    T_Image Frame(const char* png, const std::function<void()>& draw)
    {
        dx.RenderFlag_Set(0, true);
        dx.RenderFlag_Set(1, true);
        dx.ClearColor_Set(0, 0xFF000000);
        dx.Render_Begin();
        dx.World_Set(0, 0, 0, 0, 0, 0);
        dx.View_Set(camera.GetCameraMatrix());
        dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
        dx.RenderFlag_Set(7, false);
        draw();
        dx.Render_End();
        T_Image image;
        EXPECT_TRUE(dx.Screenshot_Save(png)) << png;
        EXPECT_TRUE(Image_Load(png, &image)) << png;
        return image;
    }
    bool Project(T_Vector3D p, int* x, int* y) { return Image_Project(dx.D3DDevice, p, WIDTH, HEIGHT, x, y); }
    // Brightest pixel within radius of (x, y).
    static int BrightestNear(const T_Image& image, int x, int y, int radius)
    {
        int best = 0;
        for (int dy = -radius; dy <= radius; dy++)
            for (int dx = -radius; dx <= radius; dx++)
                best = std::max(best, Test_Brightness(image.At(x + dx, y + dy)));
        return best;
    }
    static int LitCount(const T_Image& image)
    {
        int lit = 0;
        for (uint32_t p : image.pixels)
            lit += Test_Brightness(p) > LIT;
        return lit;
    }

    CDX dx;
    CCamera camera;
    unsigned sprite = 64000;
};

// Drops around the viewer draw grey lines; with rain off the frame stays black.
TEST_F(WeatherPixels, RainLinesShowOnlyWhileOn)
{
    CRain rain;
    srand(21);
    rain.Init(&dx, 1000, 0);
    camera.SetPosition(0, 0, 0);
    T_Vector3D low{-5, -5, -5}, high{5, 10, 5};
    rain.RainOn = true;
    rain.Update(&low, &high, 60.0f);
    const T_Image on = Frame("weather_rain_on.png", [&] { rain.Render(); });
    EXPECT_GT(LitCount(on), 200);
    // The leading end of a drop well in front of the eye is drawn.
    int shown = 0, inView = 0;
    for (int i = 0; i < rain.DropCount; i++) {
        const T_Vertex_PD& lead = rain.Drops[2 * i + 1];
        int x = 0, y = 0;
        if (lead.z < 2.0f || !Project({lead.x, lead.y, lead.z}, &x, &y))
            continue;
        inView++;
        shown += BrightestNear(on, x, y, 1) > LIT;
    }
    ASSERT_GT(inView, 50);
    EXPECT_GT(shown, inView * 8 / 10);

    rain.RainOn = false;
    const T_Image off = Frame("weather_rain_off.png", [&] { rain.Render(); });
    EXPECT_EQ(LitCount(off), 0);
}

// Splashes set in a row on the ground ahead show as sprites there; the sky above them stays black.
TEST_F(WeatherPixels, SplashSpritesWhereTheyLie)
{
    CRain rain;
    rain.Init(&dx, 0, 9);
    rain.SplashTexture = sprite;
    rain.RainOn = true;
    for (int i = 0; i < rain.SplashCount; i++) {
        rain.Splashes[i].x = -2.0f + 0.5f * i;
        rain.Splashes[i].y = -1.0f;
        rain.Splashes[i].z = 4.0f;
    }
    const T_Image image = Frame("weather_splashes.png", [&] { rain.Render(); });
    for (int i = 0; i < rain.SplashCount; i++) {
        int x = 0, y = 0;
        ASSERT_TRUE(Project({rain.Splashes[i].x, rain.Splashes[i].y, rain.Splashes[i].z}, &x, &y));
        EXPECT_GT(BrightestNear(image, x, y, 1), LIT) << i;
        EXPECT_LE(Test_Brightness(image.At(x, y - 40)), LIT) << i;
    }
    EXPECT_LE(Test_Brightness(image.At(WIDTH / 2, 20)), LIT);

    rain.SplashesOn = false;
    EXPECT_EQ(LitCount(Frame("weather_splashes_off.png", [&] { rain.Render(); })), 0);
}

// The demo's fountain seen from 6 units away: every particle lit where it projects, the frame's edges black.
TEST_F(WeatherPixels, FountainSpritesOnTheHelix)
{
    CParticles particles;
    ASSERT_TRUE(particles.Init(200));
    particles.SetRenderer(&dx);
    particles.SetTexture(sprite);
    particles.SetColor(0xff9090ff, 0, 200);
    srand(4);
    particles.Set_StartUP_Radial({413.5f, 16.55f, 170.9f}, 1.0f, 0.0f, 3.0f);
    camera.SetPosition(413.5f, 18.0f, 164.9f);
    const T_Image image = Frame("weather_fountain.png", [&] { particles.Render(); });
    for (unsigned i = 0; i < particles.ParticleCount; i++) {
        const T_Vertex_PD& p = particles.Particles[i];
        int x = 0, y = 0;
        ASSERT_TRUE(Project({p.x, p.y, p.z}, &x, &y)) << i;
        EXPECT_GT(BrightestNear(image, x, y, 1), LIT) << i;
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the fountain's screen box, with a sprite's margin
    ASSERT_TRUE(Project({412.5f, 19.6f, 170.9f}, &x0, &y0));
    ASSERT_TRUE(Project({414.5f, 16.5f, 170.9f}, &x1, &y1));
    int outside = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
            if ((x < x0 - 30 || x > x1 + 30 || y < y0 - 30 || y > y1 + 30) && Test_Brightness(image.At(x, y)) > LIT)
                outside++;
    EXPECT_EQ(outside, 0);
    const uint32_t centre = image.At((x0 + x1) / 2, (y0 + y1) / 2);
    EXPECT_GT(Test_Channel(centre, 0), Test_Channel(centre, 8)); // the bluish colour
}

} // namespace
