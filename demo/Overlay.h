// The frame's text overlay (frame rate, time, polygon count), the title fade and the rules they share.
#pragma once

#include <cstdint>

#include <Quenta3D.h>

#include "FrameRules.h"

extern T_Font Demo_Font;               // the demo's font, "Font1.tga"
extern unsigned Demo_FramesPerSecond;  // frames of the last completed one-second interval; 0 in the first
extern unsigned Demo_FrameCounter;     // frames drawn since the current interval began

// Counts the frame, runs the GUI's screens (setting Demo_Quit on "EXIT"), draws the GUI, the
// chosen text lines and shows the GUI pointer unless look mode is on.
void Demo_DrawOverlay();
// The black fade quad (alpha from fadeIn), the title and subtitle (fading and rising with
// fadeOut) and, when loading, the loading line. Times in ms, meant for 0 .. 3000.
void Demo_DrawTitle(bool loading, float fadeOut, float fadeIn);
