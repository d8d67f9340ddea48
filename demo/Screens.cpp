// CDemoGUI's screens: the five windows, the options of "Video" and the switching between the menus.
#include "DemoGUI.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

const char kIntroText[] = "Welcome to the Halvane TechDemo/nPart: Outdoor (Ver 1.0)/n/n  [ESC]    - Menu/n  [F2]     - "
                          "Console (inactive)/n  [CURSOR] - Move/n  [SHIFT]  - Run/n  [RMOUSE] - Toggle Look <=> GUI Mode";

struct T_WindowSpec {
    const char* Name;
    float X, Y, Width, Height;
    int Top[3], Bottom[3]; // RGB of corners 0, 1 and of corners 2, 3
    int Alpha[4];
    bool KeepSizing, Centre;
};

const T_WindowSpec kWindows[] = {
    {"Chat", 5, 445, 300, 150, {20, 20, 20}, {20, 20, 20}, {16, 16, 170, 170}, true, false},
    {"Options", 100, 100, 200, 140, {68, 68, 136}, {34, 34, 68}, {220, 220, 240, 240}, false, true},
    {"Team", 695, 495, 100, 100, {200, 80, 80}, {80, 80, 200}, {100, 100, 100, 100}, true, false},
    {"Intro", 100, 100, 400, 200, {68, 68, 136}, {34, 34, 68}, {200, 200, 200, 200}, false, true},
    {"Video", 100, 100, 420, 225, {68, 68, 136}, {34, 34, 68}, {220, 220, 240, 240}, false, true},
};

// A control of "Video": a slider (Min < Max) or a check box (Min == Max == 0). Initial is the
// slider's value or the check box's mark; the options' current values are filled in at build time.
struct T_VideoControl {
    const char* Name;
    const char* Caption;
    float X, Y;
    float Min, Max;
    float Initial;
};

enum { VIDEO_FPS = 3, VIDEO_TIME, VIDEO_POLYCOUNT, VIDEO_WIRE, VIDEO_COLLIDE, VIDEO_SKYUPD = 9, VIDEO_DAYINSEC,
       VIDEO_RAIN = 15, VIDEO_SPLASHES };

const T_VideoControl kVideo[] = {
    {"ViewDist", "View Distance", 20, 30, 100, 400, 200},
    {"TerraQuali", "Terrain Detail", 20, 55, 0.5f, 2, 1},
    {"UseFSAA", "FSAA", 20, 75, 0, 0, 1},
    {"ShowFPS", "Display fps ", 20, 115, 0, 0, 0},
    {"ShowTime", "Display Time", 20, 135, 0, 0, 0},
    {"ShowPolyCount", "Display PolyCount", 20, 155, 0, 0, 0},
    {"ShowWire", "Wireframe Mode", 20, 175, 0, 0, 0},
    {"TerraCollide", "Terrain Collision", 20, 195, 0, 0, 0},
    {"SkyTurb", "Sky Turbolence", 240, 30, 2, 10, 3.7f},
    {"SkyUpd", "Sky Update Intervall", 240, 55, 500, 10000, 0},
    {"DayInSec", "Day In Seconds", 240, 80, 10, 3600, 0},
    {"ShowLayer1", "Cloth Layer 1", 240, 100, 0, 0, 1},
    {"ShowLayer2", "Cloth Layer 2", 240, 120, 0, 0, 1},
    {"ShowStars", "Stars", 240, 140, 0, 0, 1},
    {"ShowSnow", "Snow Ground", 240, 160, 0, 0, 1},
    {"ShowRain", "Rain", 240, 180, 0, 0, 0},
    {"ShowSplashes", "Rain Splashs", 240, 200, 0, 0, 0},
};

bool Name_Is(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

} // namespace

bool CDemoGUI::Screens_Create()
{
    ShowFramesPerSecond = false;
    ShowTime = false;
    ShowPolyCount = false;
    Wireframe = false;
    TerrainCollision = true;
    AntiAliasing = true;
    SkyUpdateInterval = 2000.0f;
    DayLength = 3600.0f;
    if (Rain)
        Rain->RainOn = true;
    std::snprintf(IntroText, sizeof(IntroText), "%s", kIntroText);

    for (const T_WindowSpec& spec : kWindows) {
        Window_Add(spec.Name, spec.X, spec.Y, spec.Width, spec.Height);
        for (int corner = 0; corner < 4; corner++) {
            const int* rgb = corner < 2 ? spec.Top : spec.Bottom;
            Window_SetColor(spec.Name, corner, rgb[0], rgb[1], rgb[2]);
        }
        Window_SetAlpha(spec.Name, spec.Alpha[0], spec.Alpha[1], spec.Alpha[2], spec.Alpha[3]);
        if (!spec.KeepSizing)
            Window_SizeByBorder(spec.Name, false);
        if (spec.Centre)
            Window_Center(spec.Name);
        if (CWindow* window = Window_Find(spec.Name)) {
            window->Visible = false;
            window->Active = false;
        }
    }

    if (CWindow* options = Window_Find("Options")) {
        options->Button_Add("HELP", "Help", 20, 20, 160, 20);
        options->Button_Add("VIDEO", "Options", 20, 50, 160, 20);
        options->Button_Add("EXIT", "Leave Demo", 20, 100, 160, 20);
    }
    if (CWindow* intro = Window_Find("Intro")) {
        intro->TextArea_Add("INTROTXT", IntroText, 10, 20, 380, 130);
        intro->Button_Add("*X", "close", 295, 165, 90, 20);
    }

    // The initial values that are the options' current ones.
    T_VideoControl controls[std::size(kVideo)];
    std::copy(std::begin(kVideo), std::end(kVideo), controls);
    controls[VIDEO_FPS].Initial = ShowFramesPerSecond;
    controls[VIDEO_TIME].Initial = ShowTime;
    controls[VIDEO_POLYCOUNT].Initial = ShowPolyCount;
    controls[VIDEO_WIRE].Initial = Wireframe;
    controls[VIDEO_COLLIDE].Initial = TerrainCollision;
    controls[VIDEO_SKYUPD].Initial = SkyUpdateInterval;
    controls[VIDEO_DAYINSEC].Initial = DayLength;
    controls[VIDEO_RAIN].Initial = Rain && Rain->RainOn;
    controls[VIDEO_SPLASHES].Initial = Rain && Rain->SplashesOn;
    if (CWindow* video = Window_Find("Video")) {
        for (const T_VideoControl& control : controls) {
            if (control.Min < control.Max) {
                video->Slider_Add(control.Name, control.Caption, control.X, control.Y, 160, 1.0f);
                Slider_SetRange("Video", control.Name, control.Min, control.Max);
                Slider_SetValue("Video", control.Name, control.Initial);
            } else {
                video->Check_Add(control.Name, control.Caption, control.X, control.Y, 10, 10);
                Check_Mark("Video", control.Name, control.Initial != 0);
            }
        }
    }
    return true;
}

void CDemoGUI::Video_Apply()
{
    if (CSlider* viewDistance = Slider_Find("Video", "ViewDist"))
        std::snprintf(viewDistance->Caption, sizeof(viewDistance->Caption), "View Distance (%.0fm)",
                      Outdoor ? double(Outdoor->ViewDistance) : 0.0);
    if (Outdoor) {
        Outdoor->ViewDistance = Slider_GetValue("Video", "ViewDist");
        Outdoor->DetailScale = Slider_GetValue("Video", "TerraQuali");
    }
    SkyUpdateInterval = Slider_GetValue("Video", "SkyUpd");
    if (Outdoor) {
        Outdoor->SkyDome.CloudLayerOn[0] = Check_IsMark("Video", "ShowLayer1");
        Outdoor->SkyDome.CloudLayerOn[1] = Check_IsMark("Video", "ShowLayer2");
        Outdoor->SkyDome.Stars.Set_Visible(Check_IsMark("Video", "ShowStars"));
    }
    AntiAliasing = Check_IsMark("Video", "UseFSAA");
    Wireframe = Check_IsMark("Video", "ShowWire");
    ShowFramesPerSecond = Check_IsMark("Video", "ShowFPS");
    ShowTime = Check_IsMark("Video", "ShowTime");
    ShowPolyCount = Check_IsMark("Video", "ShowPolyCount");
    if (Rain) {
        Rain->RainOn = Check_IsMark("Video", "ShowRain");
        Rain->SplashesOn = Check_IsMark("Video", "ShowSplashes");
    }
    TerrainCollision = Check_IsMark("Video", "TerraCollide");

    if (!Outdoor || !Renderer)
        return;
    if (Name_Is(MessageControl, "SkyTurb")) {
        Outdoor->SkyDome.Set_Turbolence(Slider_GetValue("Video", "SkyTurb"));
        Outdoor->SkyDome.Sun_Update();
    }
    if (Name_Is(MessageControl, "ShowSnow")) {
        char path[300];
        std::snprintf(path, sizeof(path), Check_IsMark("Video", "ShowSnow") ? "%s!final.bmp" : "%sfinal.bmp",
                      ProgramFolder);
        Outdoor->TerrainTexture = Renderer->Texture_AddToList(path);
    }
    if (Name_Is(MessageControl, "DayInSec")) {
        DayLength = Slider_GetValue("Video", "DayInSec");
        Outdoor->World_Time_SetDayInSec(int(DayLength));
        Outdoor->SkyDome.Sun_Update();
    }
}

void CDemoGUI::Screen_Switch(const char* open)
{
    std::snprintf(MessageWindow, sizeof(MessageWindow), "Options");
    std::snprintf(MessageControl, sizeof(MessageControl), "*X");
    if (CWindow* window = Window_Find(open)) {
        window->Visible = true;
        window->Active = true;
    }
    Message_Progress();
}

bool CDemoGUI::Screens_Update()
{
    if (Message_Recieve())
        Message_Progress();
    if (Name_Is(MessageWindow, "Video"))
        Video_Apply();
    if (Name_Is(MessageControl, "HELP"))
        Screen_Switch("Intro");
    if (Name_Is(MessageControl, "VIDEO"))
        Screen_Switch("Video");
    if (Name_Is(MessageControl, "*X") && (Name_Is(MessageWindow, "Video") || Name_Is(MessageWindow, "Intro"))) {
        if (CWindow* options = Window_Find("Options")) {
            options->Visible = true;
            options->Active = true;
        }
    }
    return true;
}

bool CDemoGUI::Screens_Draw()
{
    if (!Renderer || !Renderer->D3DDevice)
        return true;
    Renderer->D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Renderer->D3DDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    Renderer->RenderFlag_Set(7, false);
    Renderer->RenderFlag_Set(2, false);
    Renderer->Projection_Set2D(800.0f, 600.0f);
    Renderer->VertexFormat_Set(5);
    Draw();
    return true;
}
