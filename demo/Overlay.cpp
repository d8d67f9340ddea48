// The overlay: frame rate interval, the GUI's screens and exit command, and the three text lines.
#include "Overlay.h"

#include <cstdio>
#include <cstring>

#include "Demo.h"

unsigned Demo_FramesPerSecond = 0;
unsigned Demo_FrameCounter = 0;

namespace {

char g_Text[256]; // the formatted line handed to Font_Write

void Line_Write(const T_OverlayLine& line, float y)
{
    std::snprintf(g_Text, sizeof(g_Text), "%s", line.Text);
    Renderer->Font_Write(Demo_Font, 10.0f - Renderer->ViewWidth / 2, y - Renderer->ViewHeight / 2, g_Text,
                         line.ColorA, line.ColorB, 0.8f, 0.8f);
}

} // namespace

void Demo_DrawOverlay()
{
    Demo_FrameCounter++;
    if (GetTickCount() >= Demo_IntervalStart + 1000) {
        Demo_FramesPerSecond = Demo_FrameCounter;
        Demo_FrameCounter = 0;
        Demo_IntervalStart = GetTickCount();
    }
    DemoGUI.FramesPerSecond = float(Demo_FramesPerSecond);
    DemoGUI.Screens_Update();
    if (std::strcmp(DemoGUI.MessageControl, "EXIT") == 0)
        Demo_Quit = true;
    DemoGUI.Screens_Draw();

    T_OverlayLine line;
    if (DemoGUI.ShowFramesPerSecond) {
        Overlay_FpsLine(Demo_FramesPerSecond, &line);
        Line_Write(line, 10.0f);
    }
    if (DemoGUI.ShowTime) {
        T_World_Time time;
        Outdoor.World_Time_Get(&time);
        Overlay_TimeLine(time, &line);
        Line_Write(line, 25.0f);
    }
    if (DemoGUI.ShowPolyCount) {
        std::snprintf(line.Text, sizeof(line.Text), "PolyCount: %u", unsigned(Renderer->PolyCount));
        line.ColorA = 0xfff5f5f0;
        line.ColorB = 0xff404070;
        Line_Write(line, 40.0f);
    }
    DemoGUI.Mouse_Show(!Demo_LookMode);
}
