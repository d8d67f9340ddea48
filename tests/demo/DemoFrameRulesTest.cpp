// The overlay's lines and the stars' fade by the hour.
#include <gtest/gtest.h>

#include <string>

#include "FrameRules.h"

TEST(FrameRules, FpsLineHasThreeFormsAndColours)
{
    // The rows stand on both sides of the limits: 24 and 25, then 49 and 50. The last rate is
    // above 2147483647 and would print as negative if formatted as a signed int.
    const struct {
        unsigned Fps;
        const char* Text;
        uint32_t A, B;
    } cases[] = {
        {0, "FPS: 0 <- Warning !!!", 0xffcc8080, 0xffff2020},
        {24, "FPS: 24 <- Warning !!!", 0xffcc8080, 0xffff2020},
        {25, "FPS: 25  ", 0xffffaa80, 0xffffcc20},
        {49, "FPS: 49  ", 0xffffaa80, 0xffffcc20},
        {50, "FPS: 50", 0xfff5f5ff, 0xff404070},
        {4000000000u, "FPS: 4000000000", 0xfff5f5ff, 0xff404070},
    };
    for (const auto& c : cases) {
        T_OverlayLine line;
        Overlay_FpsLine(c.Fps, &line);
        EXPECT_STREQ(line.Text, c.Text);
        EXPECT_EQ(line.ColorA, c.A) << c.Fps;
        EXPECT_EQ(line.ColorB, c.B) << c.Fps;
    }
}

TEST(FrameRules, TimeLineDoesNotPadTheMinute)
{
    // The seconds differ between the rows but never show in the text.
    const struct {
        T_World_Time Time;
        const char* Text;
    } cases[] = {{{14, 5, 30}, "Time: 14:5"}, {{0, 0, 0}, "Time: 0:0"}, {{23, 59, 59}, "Time: 23:59"}};
    for (const auto& c : cases) {
        T_OverlayLine line;
        Overlay_TimeLine(c.Time, &line);
        EXPECT_STREQ(line.Text, c.Text);
        EXPECT_EQ(line.ColorA, 0xfff5f5f0u);
        EXPECT_EQ(line.ColorB, 0xff404070u);
    }
}

// 21:59 gives 63: 59 x 191 x (1/59 in single precision) lies just above 191 in double.
TEST(FrameRules, StarAlphaFadesDuringTheHoursAfter21AndAfter8)
{
    // Halfway through the fading hours, 191 x 30 / 59 is about 97.1: 21:30 gives 255 - 97.1, cut
    // to 157, and 8:30 gives 64 + 97.1, cut to 161. From 22:00 to 7:59 the result is 64 whatever
    // Current holds; at 9:00, 12:00 and 20:59 Current comes back unchanged.
    const struct {
        unsigned Hour, Minute, Current, Expected;
    } cases[] = {
        {21, 0, 7, 255}, {21, 59, 7, 63}, {21, 30, 7, 157}, {8, 0, 7, 64},  {8, 59, 7, 255}, {8, 30, 7, 161},
        {22, 0, 7, 64},  {23, 59, 7, 64}, {0, 0, 7, 64},    {7, 59, 7, 64}, {9, 0, 7, 7},    {12, 0, 200, 200},
        {20, 59, 99, 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StarFade_AlphaRef(c.Hour, c.Minute, c.Current), c.Expected) << c.Hour << ":" << c.Minute;
}
