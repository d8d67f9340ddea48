// Rain, splashes and the fountain on the off-screen OpenGL device: lit pixels where they project, none elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "WeatherPixelSupport.h"
#include "core/Camera.h"
#include "sky/Particles.h"
#include "sky/Rain.h"

namespace {

constexpr int LIT = 30; // brightness (sum of channels) above the black clear colour

class WeatherPixels : public WeatherPixelTest {
protected:
    void SetUp() override
    {
        WeatherPixelTest::SetUp();
        sprite = Texture("sprite.tga", 32, [](unsigned x, unsigned y) { return Test_RoundSprite(x, y, 32, 255); });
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
        return Frame_End(png);
    }
    static bool LitNear(const T_Image& image, int x, int y, int radius)
    {
        return Image_AnyNear(image, x, y, radius, [&](size_t i) { return Test_Brightness(image.pixels[i]) > LIT; });
    }
    static int LitCount(const T_Image& image)
    {
        return Image_Count(image, [&](size_t i) { return Test_Brightness(image.pixels[i]) > LIT; });
    }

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
        shown += LitNear(on, x, y, 1);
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
        EXPECT_TRUE(LitNear(image, x, y, 1)) << i;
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
        EXPECT_TRUE(LitNear(image, x, y, 1)) << i;
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the fountain's screen box, with a sprite's margin
    ASSERT_TRUE(Project({412.5f, 19.6f, 170.9f}, &x0, &y0));
    ASSERT_TRUE(Project({414.5f, 16.5f, 170.9f}, &x1, &y1));
    int outside = 0;
    long blue = 0, green = 0; // over the lit pixels: which pixel a sprite covers follows the C library's rand()
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            const uint32_t pixel = image.At(x, y);
            if (Test_Brightness(pixel) <= LIT)
                continue;
            if (x < x0 - 30 || x > x1 + 30 || y < y0 - 30 || y > y1 + 30)
                outside++;
            blue += Test_Channel(pixel, 0);
            green += Test_Channel(pixel, 8);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(blue, green + green / 4); // the bluish colour, 0x90 green to 0xff blue
}

} // namespace
