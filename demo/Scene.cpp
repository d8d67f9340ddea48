// Scene set-up: log, device, the loading frame, input, camera and clock.
#include "Demo.h"

#include <cstdio>

void Demo_InitScene()
{
    ShowCursor(FALSE);
    DemoGUI.SetRenderer(Renderer);

    char path[MAX_PATH + 32];
    std::snprintf(path, sizeof(path), "%sRender_Log.txt", Path_Program);
    Logfile.Open(path);
    Renderer->Logfile = &Logfile;

    // Off-screen the main window is message-only; the renderer then makes its own hidden surface.
    HWND deviceWindow = Demo_Options.Offscreen ? nullptr : Demo_Window;
    Renderer->Device_Init(deviceWindow, Demo_Adapter, Renderer->DisplayModes[Demo_DisplayMode], Demo_Fullscreen,
                          Demo_VSync, Demo_Samples);

    // The loading frame.
    Renderer->RenderFlag_Set(0, true);
    Renderer->ClearColor_Set(0, 0xff000000);
    Renderer->Render_Begin();
    Renderer->Render_End();

    Init_DInput(Demo_Instance, Demo_Window);
    Read_MousePosRelSC(Renderer->ScreenWidth / 2, Renderer->ScreenHeight / 2);

    Camera.SetPosition(280.0f, 10.0f, 180.0f);
    Demo_LastTick = GetTickCount();
    Demo_IntervalStart = Demo_LastTick;
    Demo_SkyTick = GetTickCount();

    Logfile.Print("Init complete\n");
    Demo_TitleStart = GetTickCount();
}
