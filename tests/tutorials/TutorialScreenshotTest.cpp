// The tutorials' screenshots show what each tutorial teaches: the text where it was written, the
// ground under the walker, the sky's colour at the hour, the slider and check box driving the
// square, the model turning, the wall that stops the player.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include "support/Frame.h"

namespace {

T_Frame Shot(const char* name) { return Frame_Load((std::string(TUTORIAL_SHOTS) + "/" + name + ".png").c_str()); }

int Red(uint32_t c) { return int(c >> 16 & 0xFF); }
int Green(uint32_t c) { return int(c >> 8 & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }

// Pixels of the rectangle [x0, x1) x [y0, y1) for which test holds.
int Pixels_Count(const T_Frame& f, int x0, int y0, int x1, int y1, const std::function<bool(uint32_t)>& test)
{
    int count = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            count += test(f.At(x, y)) ? 1 : 0;
    return count;
}

struct T_Mean {
    double R, G, B;
};

T_Mean Pixels_Mean(const T_Frame& f, int x0, int y0, int x1, int y1)
{
    T_Mean sum = {0, 0, 0};
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            sum.R += Red(f.At(x, y));
            sum.G += Green(f.At(x, y));
            sum.B += Blue(f.At(x, y));
        }
    const double n = double(x1 - x0) * (y1 - y0);
    return {sum.R / n, sum.G / n, sum.B / n};
}

// Pixels of the rectangle that differ between two frames by more than 40 in some channel.
int Pixels_Changed(const T_Frame& a, const T_Frame& b, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            count += std::abs(Red(p) - Red(q)) > 40 || std::abs(Green(p) - Green(q)) > 40 ||
                     std::abs(Blue(p) - Blue(q)) > 40;
        }
    return count;
}

bool Color_Near(uint32_t c, uint32_t want, int tolerance)
{
    return std::abs(Red(c) - Red(want)) <= tolerance && std::abs(Green(c) - Green(want)) <= tolerance &&
           std::abs(Blue(c) - Blue(want)) <= tolerance;
}

} // namespace

TEST(TutorialScreenshots, HelloEngineWritesItsTextWhereItSaysOnTheClearColour)
{
    const T_Frame f = Shot("01-hello");
    ASSERT_EQ(f.Width, 800);
    // The headline's yellow (0xFFE080, blended into the edges of its glyphs): red well above blue.
    auto headline = [](uint32_t c) { return Red(c) > 150 && Red(c) - Blue(c) > 60; };
    // "Hello, Quenta3D!" from x = 400 - 300, y = 300 - 60, at twice the font's 18 units.
    EXPECT_GT(Pixels_Count(f, 100, 238, 460, 278, headline), 300);
    EXPECT_EQ(Pixels_Count(f, 0, 0, 800, 238, headline) + Pixels_Count(f, 0, 278, 800, 600, headline), 0)
        << "the headline's colour appears away from where it was written";
    EXPECT_GT(Pixels_Count(f, 100, 310, 560, 328, [](uint32_t c) { return Color_Near(c, 0xB0C0D0, 40); }), 150);
    for (int corner : {0, 1, 2, 3})
        EXPECT_TRUE(Color_Near(f.At(corner % 2 ? 790 : 10, corner / 2 ? 590 : 10), 0x203050, 2)) << corner;
}

TEST(TutorialScreenshots, WalkOnAZoneShowsGroundBelowSkyAndMovesTheView)
{
    const T_Frame start = Shot("02-start"), walked = Shot("02-walked");
    ASSERT_EQ(start.Width, 800);
    ASSERT_EQ(walked.Width, 800);
    for (const T_Frame* f : {&start, &walked}) {
        const T_Mean ground = Pixels_Mean(*f, 0, 450, 800, 600), sky = Pixels_Mean(*f, 300, 80, 800, 200);
        EXPECT_GT(ground.G, ground.R + 15) << "grass under the eye";
        EXPECT_GT(ground.G, ground.B + 15);
        EXPECT_GT(sky.B, sky.R + 30) << "blue sky above the hills";
    }
    // Twenty units further on, the skyline of the hills has changed.
    EXPECT_GT(Pixels_Changed(start, walked, 0, 200, 800, 300), 4000);
}

TEST(TutorialScreenshots, SkyAtAnHourIsBlueAtNoonOrangeLowAtDuskAndDarkAtNight)
{
    const T_Frame noon = Shot("03-noon"), dusk = Shot("03-dusk"), night = Shot("03-night");
    ASSERT_EQ(noon.Width, 800);
    ASSERT_EQ(dusk.Width, 800);
    ASSERT_EQ(night.Width, 800);
    const T_Mean noonHigh = Pixels_Mean(noon, 0, 60, 300, 250);
    EXPECT_GT(noonHigh.B, noonHigh.R + 40);
    EXPECT_GT(noonHigh.B, 100);
    // Above the western horizon at seven the setting sun reddens the sky.
    const T_Mean duskLow = Pixels_Mean(dusk, 300, 440, 800, 500), noonLow = Pixels_Mean(noon, 300, 440, 800, 500);
    EXPECT_GT(duskLow.R, duskLow.B + 20);
    EXPECT_GT(duskLow.R - duskLow.B, noonLow.R - noonLow.B + 20);
    const T_Mean nightHigh = Pixels_Mean(night, 0, 60, 300, 250);
    EXPECT_LT(nightHigh.R + nightHigh.G + nightHigh.B, 90);
    // Stars: small bright points in the dark.
    EXPECT_GT(Pixels_Count(night, 0, 40, 300, 400, [](uint32_t c) { return Red(c) > 120 && Green(c) > 120 && Blue(c) > 120; }),
              10);
}

TEST(TutorialScreenshots, SliderAndCheckBoxDriveTheSquare)
{
    const T_Frame shown = Shot("04-shown"), hidden = Shot("04-hidden");
    ASSERT_EQ(shown.Width, 800);
    ASSERT_EQ(hidden.Width, 800);
    const struct {
        const T_Frame* Frame;
        float Value;
        bool Marked;
    } cases[] = {{&shown, 70.0f, true}, {&hidden, 20.0f, false}};
    for (const auto& c : cases) {
        const T_Frame& f = *c.Frame;
        // The bar runs 240 units from x = 90; its marker's tip is the brightest point inside it.
        int markerX = -1, brightest = 0;
        for (int x = 92; x < 328; x++)
            if (Red(f.At(x, 123)) > brightest) {
                brightest = Red(f.At(x, 123));
                markerX = x;
            }
        EXPECT_NEAR(markerX, 90 + 2.4f * c.Value, 2.0) << c.Value;
        EXPECT_GT(Pixels_Count(f, 95, 121, 325, 126, [](uint32_t p) { return Color_Near(p, 0x433E37, 12); }), 800)
            << "the slider's bar";
        const int cross = Pixels_Count(f, 91, 172, 104, 183, [](uint32_t p) { return Red(p) < 90 && Blue(p) < 45; });
        if (c.Marked)
            EXPECT_GT(cross, 8) << "the check box is crossed";
        else
            EXPECT_EQ(cross, 0) << "the check box is clear";
        // The square right of the window: red = value * 2.55, shown only while the box is marked.
        const uint32_t centre = f.At(600, 300);
        if (c.Marked)
            EXPECT_NEAR(Red(centre), c.Value * 2.55f, 3.0);
        else
            EXPECT_TRUE(Color_Near(centre, 0x303030, 2)) << std::hex << centre;
    }
}

TEST(TutorialScreenshots, AnimatedModelTurnsBetweenFrames)
{
    const T_Frame first = Shot("05-first"), later = Shot("05-later");
    ASSERT_EQ(first.Width, 800);
    ASSERT_EQ(later.Width, 800);
    auto model = [](uint32_t c) { return !Color_Near(c, 0x506070, 12); };
    const int area = Pixels_Count(first, 200, 100, 600, 500, model);
    EXPECT_GT(area, 20000) << "the model fills the middle of the picture";
    EXPECT_GT(Pixels_Count(later, 200, 100, 600, 500, model), 20000);
    EXPECT_EQ(Pixels_Count(first, 0, 0, 800, 60, model), 0) << "background only at the top";
    EXPECT_GT(Pixels_Changed(first, later, 200, 100, 600, 500), area / 5) << "400 ms later the model has turned";
}

TEST(TutorialScreenshots, IndoorWorldStopsTheWalkerAtTheWall)
{
    const T_Frame start = Shot("06-start"), walked = Shot("06-walked");
    ASSERT_EQ(start.Width, 800);
    ASSERT_EQ(walked.Width, 800);
    auto warning = [](uint32_t c) { return Red(c) > 180 && Green(c) < 110 && Blue(c) < 100; };
    // "BLOCKED BY A WALL" is written in red at y = 300 - 255 only while the collision holds the player.
    EXPECT_EQ(Pixels_Count(start, 20, 42, 220, 62, warning), 0);
    EXPECT_GT(Pixels_Count(walked, 20, 42, 220, 62, warning), 100);
    // Through the door into the next room: the whole view has changed.
    EXPECT_GT(Pixels_Changed(start, walked, 0, 80, 800, 600), 100000);
}

TEST(TutorialScreenshots, YourOwnModelStandsOnYourOwnTerrain)
{
    const T_Frame with = Shot("07-with-model"), without = Shot("07-terrain-only");
    ASSERT_EQ(with.Width, 800);
    ASSERT_EQ(without.Width, 800);
    const T_Mean ground = Pixels_Mean(without, 0, 480, 800, 600), sky = Pixels_Mean(without, 0, 20, 800, 120);
    EXPECT_GT(ground.G, ground.B + 10) << "the terrain made from the height map";
    EXPECT_GT(sky.B, sky.R + 30);
    // The model, 12 units ahead and 4 units tall, covers the middle of the picture and nothing else.
    EXPECT_GT(Pixels_Changed(without, with, 250, 100, 550, 400), 15000);
    EXPECT_LT(Pixels_Changed(without, with, 0, 0, 800, 600) - Pixels_Changed(without, with, 250, 100, 550, 400), 100);
    // Its glTF texture: the logo's blue and green.
    EXPECT_GT(Pixels_Count(with, 250, 100, 550, 400, [](uint32_t c) { return Blue(c) > 180 && Red(c) < 140; }), 1000);
}
