// The frame's pure rules: the overlay's text lines and the stars' fade by the hour.
#pragma once

#include <cstdint>

#include "core/WorldTime.h"

// One line of the overlay: its text and the colours of its glyphs' tops and bottoms (ARGB).
struct T_OverlayLine {
    char Text[256];
    uint32_t ColorA, ColorB;
};

// "FPS: n" in three forms: a warning below 25, orange from 25 to 49, white from 50.
void Overlay_FpsLine(unsigned framesPerSecond, T_OverlayLine* line);
// "Time: h:m", the minute not zero-padded.
void Overlay_TimeLine(const T_World_Time& time, T_OverlayLine* line);
// The stars' alpha reference at hour:minute: 64 from 22:00 to 7:59, fading from 255 to 64 during
// 21:00-21:59 and from 64 to 255 during 8:00-8:59 (products in double, truncated); current otherwise.
unsigned StarFade_AlphaRef(unsigned hour, unsigned minute, unsigned current);
