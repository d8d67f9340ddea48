// The frame's text overlay (frame rate, time, polygon count), the title fade and the rules they share.
#pragma once

#include <cstdint>

#include <Quenta3D.h>

extern T_Font Demo_Font;               // the demo's font, "Font1.tga"
extern unsigned Demo_FramesPerSecond;  // frames of the last completed one-second interval; 0 in the first
extern unsigned Demo_FrameCounter;     // frames drawn since the current interval began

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

// Counts the frame, runs the GUI's screens (setting Demo_Quit on "EXIT"), draws the GUI, the
// chosen text lines and shows the GUI pointer unless look mode is on.
void Demo_DrawOverlay();
// The black fade quad (alpha from fadeIn), the title and subtitle (fading and rising with
// fadeOut) and, when loading, the loading line. Times in ms, meant for 0 .. 3000.
void Demo_DrawTitle(bool loading, float fadeOut, float fadeIn);
