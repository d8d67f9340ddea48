// The demo's GUI windows and controls, from the demo's own table of windows, sliders and check boxes.
#include "DemoScreens.h"

#include "gui/GUI.h"

namespace {

char g_IntroText[] = "Welcome to the Halvane TechDemo/nPart: Outdoor (Ver 1.0)/n/n  [ESC]    - Menu/n  [F2]     - "
                     "Console (inactive)/n  [CURSOR] - Move/n  [SHIFT]  - Run/n  [RMOUSE] - Toggle Look <=> GUI Mode";

struct T_WindowSpec {
    const char* Name;
    float X, Y, W, H;
    int Top[3], Bottom[3]; // corners 0, 1 and 2, 3
    int Alpha[4];
    bool KeepSizing, Centre;
};

const T_WindowSpec WINDOWS[] = {
    {"Chat", 5, 445, 300, 150, {20, 20, 20}, {20, 20, 20}, {16, 16, 170, 170}, true, false},
    {"Options", 100, 100, 200, 140, {68, 68, 136}, {34, 34, 68}, {220, 220, 240, 240}, false, true},
    {"Team", 695, 495, 100, 100, {200, 80, 80}, {80, 80, 200}, {100, 100, 100, 100}, true, false},
    {"Intro", 100, 100, 400, 200, {68, 68, 136}, {34, 34, 68}, {200, 200, 200, 200}, false, true},
    {"Video", 100, 100, 420, 225, {68, 68, 136}, {34, 34, 68}, {220, 220, 240, 240}, false, true},
};

struct T_SliderSpec {
    const char* Name;
    const char* Caption;
    float X, Y, Min, Max, Value;
};

struct T_CheckSpec {
    const char* Name;
    const char* Caption;
    float X, Y;
    bool Mark;
};

} // namespace

void DemoScreens_Build(CGUI& gui)
{
    for (const T_WindowSpec& w : WINDOWS) {
        gui.Window_Add(w.Name, w.X, w.Y, w.W, w.H);
        for (int corner = 0; corner < 4; ++corner) {
            const int* rgb = corner < 2 ? w.Top : w.Bottom;
            gui.Window_SetColor(w.Name, corner, rgb[0], rgb[1], rgb[2]);
        }
        gui.Window_SetAlpha(w.Name, w.Alpha[0], w.Alpha[1], w.Alpha[2], w.Alpha[3]);
        if (!w.KeepSizing)
            gui.Window_SizeByBorder(w.Name, false);
        if (w.Centre)
            gui.Window_Center(w.Name);
        CWindow* window = gui.Window_Find(w.Name);
        window->Visible = false;
        window->Active = false;
    }

    CWindow* options = gui.Window_Find("Options");
    options->Button_Add("HELP", "Help", 20, 20, 160, 20);
    options->Button_Add("VIDEO", "Options", 20, 50, 160, 20);
    options->Button_Add("EXIT", "Leave Demo", 20, 100, 160, 20);

    CWindow* intro = gui.Window_Find("Intro");
    intro->TextArea_Add("INTROTXT", g_IntroText, 10, 20, 380, 130);
    intro->Button_Add("*X", "close", 295, 165, 90, 20);

    // The demo's initial options: fps, time, polygon count and wireframe off; collision, FSAA,
    // rain and splashes on; sky update every 2000 ms; a day of 3600 s.
    const T_SliderSpec sliders[] = {
        {"ViewDist", "View Distance", 20, 30, 100, 400, 200},
        {"TerraQuali", "Terrain Detail", 20, 55, 0.5f, 2, 1},
        {"SkyTurb", "Sky Turbolence", 240, 30, 2, 10, 3.7f},
        {"SkyUpd", "Sky Update Intervall", 240, 55, 500, 10000, 2000},
        {"DayInSec", "Day In Seconds", 240, 80, 10, 3600, 3600},
    };
    const T_CheckSpec checks[] = {
        {"UseFSAA", "FSAA", 20, 75, true},
        {"ShowFPS", "Display fps ", 20, 115, false},
        {"ShowTime", "Display Time", 20, 135, false},
        {"ShowPolyCount", "Display PolyCount", 20, 155, false},
        {"ShowWire", "Wireframe Mode", 20, 175, false},
        {"TerraCollide", "Terrain Collision", 20, 195, true},
        {"ShowLayer1", "Cloth Layer 1", 240, 100, true},
        {"ShowLayer2", "Cloth Layer 2", 240, 120, true},
        {"ShowStars", "Stars", 240, 140, true},
        {"ShowSnow", "Snow Ground", 240, 160, true},
        {"ShowRain", "Rain", 240, 180, true},
        {"ShowSplashes", "Rain Splashs", 240, 200, true},
    };
    CWindow* video = gui.Window_Find("Video");
    // The demo adds them in the order of its table: the two left sliders and FSAA first.
    auto slider = [&](const T_SliderSpec& s) {
        video->Slider_Add(s.Name, s.Caption, s.X, s.Y, 160, 1.0f);
        gui.Slider_SetRange("Video", s.Name, s.Min, s.Max);
        gui.Slider_SetValue("Video", s.Name, s.Value);
    };
    auto check = [&](const T_CheckSpec& c) {
        video->Check_Add(c.Name, c.Caption, c.X, c.Y, 10, 10);
        gui.Check_Mark("Video", c.Name, c.Mark);
    };
    slider(sliders[0]);
    slider(sliders[1]);
    for (int i = 0; i < 6; ++i)
        check(checks[i]);
    for (int i = 2; i < 5; ++i)
        slider(sliders[i]);
    for (int i = 6; i < 12; ++i)
        check(checks[i]);
}

void DemoScreens_Show(CGUI& gui, const char* name)
{
    if (CWindow* window = gui.Window_Find(name)) {
        window->Visible = true;
        window->Active = true;
        gui.Window_BrintOnTop(name);
    }
}
