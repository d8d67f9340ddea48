// The demo's five GUI windows with their controls, built as the demo builds them, for tests and benchmarks.
#pragma once

class CGUI;

// Builds "Chat", "Options", "Team", "Intro" and "Video" with the demo's initial options; every
// window starts invisible and inactive. Call after SetRenderer (the centred windows need the view).
void DemoScreens_Build(CGUI& gui);

// Makes the named window visible and active and raises it, as the demo shows a window.
void DemoScreens_Show(CGUI& gui, const char* name);
