// The overlay's text lines and the stars' fade by the hour.
#include "FrameRules.h"

#include <cstdio>

void Overlay_FpsLine(unsigned framesPerSecond, T_OverlayLine* line)
{
    if (framesPerSecond < 25) {
        std::snprintf(line->Text, sizeof(line->Text), "FPS: %u <- Warning !!!", framesPerSecond);
        line->ColorA = 0xffcc8080;
        line->ColorB = 0xffff2020;
    } else if (framesPerSecond < 50) {
        std::snprintf(line->Text, sizeof(line->Text), "FPS: %u  ", framesPerSecond);
        line->ColorA = 0xffffaa80;
        line->ColorB = 0xffffcc20;
    } else {
        std::snprintf(line->Text, sizeof(line->Text), "FPS: %u", framesPerSecond);
        line->ColorA = 0xfff5f5ff;
        line->ColorB = 0xff404070;
    }
}

void Overlay_TimeLine(const T_World_Time& time, T_OverlayLine* line)
{
    std::snprintf(line->Text, sizeof(line->Text), "Time: %u:%u", unsigned(time.Hour), unsigned(time.Minute));
    line->ColorA = 0xfff5f5f0;
    line->ColorB = 0xff404070;
}

unsigned StarFade_AlphaRef(unsigned hour, unsigned minute, unsigned current)
{
    const float c = 1.0f / 59.0f;
    if (hour < 8 || hour >= 22)
        return 64;
    if (hour == 21)
        return unsigned(255.0 - double(minute) * 191.0 * double(c));
    if (hour == 8)
        return unsigned(64.0 + double(minute) * 191.0 * double(c));
    return current;
}
