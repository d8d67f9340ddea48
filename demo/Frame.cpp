// One pass of the main loop: draw the frame, then read keyboard and mouse and move the camera.
#include "Demo.h"

#include <cstdio>

namespace {

bool g_ScreenshotKeyDown = false; // F12 saves once per press

// The first free "Screenshot_NNN.png" beside the log.
void Screenshot_SaveNumbered()
{
    char path[MAX_PATH + 32];
    for (int number = 0; number < 1000; number++) {
        std::snprintf(path, sizeof(path), "%sScreenshot_%03d.png", Path_Program, number);
        if (FILE* existing = std::fopen(path, "rb")) {
            std::fclose(existing);
            continue;
        }
        if (static_cast<CDX*>(Renderer)->Screenshot_Save(path))
            Logfile.Print("Screenshot %s\n", path);
        return;
    }
    Logfile.Print("Screenshot: Screenshot_000.png to Screenshot_999.png all exist\n");
}

void Camera_Control(float step)
{
    if (KeyPush(DIK_LSHIFT) || KeyPush(DIK_RSHIFT))
        step *= 5.0f;
    if (KeyPush(DIK_UP) || KeyPush(DIK_W))
        Camera.Move(MOVE_FORWARD, 0.0f, 0.0f, step * 4.0f);
    if (KeyPush(DIK_DOWN) || KeyPush(DIK_S))
        Camera.Move(MOVE_FORWARD, 0.0f, 0.0f, -step * 4.0f);
    // Right and D (Left and A) act separately: holding both applies the action twice.
    for (uint8_t key : {DIK_RIGHT, DIK_D, DIK_LEFT, DIK_A}) {
        if (!KeyPush(key))
            continue;
        const float amount = (key == DIK_RIGHT || key == DIK_D) ? step : -step;
        if (Demo_LookMode)
            Camera.Move(MOVE_SIDEWAYS, amount, 0.0f, 0.0f);
        else
            Camera.AngleRotate(0.0f, amount, 0.0f);
    }
    if (KeyPush(DIK_PRIOR))
        Camera.Move(MOVE_UP, 0.0f, step, 0.0f);
    if (KeyPush(DIK_NEXT))
        Camera.Move(MOVE_UP, 0.0f, -step, 0.0f);
}

void Frame_Finish()
{
    const bool screenshotKey = KeyPush(DIK_F12);
    if (screenshotKey && !g_ScreenshotKeyDown)
        Screenshot_SaveNumbered();
    g_ScreenshotKeyDown = screenshotKey;

    Demo_FrameCount++;
    if (Demo_Options.Verbose)
        Logfile.Print("Frame %u: tick %u, look mode %s, GUI pointer (%.1f, %.1f), camera (%.3f, %.3f, %.3f), "
                      "rotation (%.4f, %.4f)\n",
                      Demo_FrameCount, unsigned(GetTickCount()), Demo_LookMode ? "on" : "off", double(DemoGUI.MouseX),
                      double(DemoGUI.MouseY), double(Camera.Position.x), double(Camera.Position.y),
                      double(Camera.Position.z), double(Camera.Rotation.x), double(Camera.Rotation.y));
    if (Demo_Options.Frames && Demo_FrameCount >= Demo_Options.Frames)
        Demo_Quit = true;
    if (Demo_Options.FixedStep)
        Shim_AdvanceClock(Demo_Options.FixedStep);
    Script_Feed(Demo_Script, Demo_FrameCount);
}

} // namespace

void Demo_Update()
{
    Renderer->RenderFlag_Set(0, true);
    Renderer->RenderFlag_Set(1, true);
    Renderer->ClearColor_Set(0, Outdoor.LightColor);
    Renderer->Render_Begin();
    Renderer->Render_End();

    ReadKeyb();
    const DWORD now = GetTickCount();
    const float step = float(now - Demo_LastTick) * 0.001f * 2.0f;
    Demo_LastTick = now;

    Camera.Position.y -= 0.65f;
    Camera_Control(step);
    if (Demo_LookMode) {
        Read_MousePosRelSC(Renderer->ScreenWidth / 2, Renderer->ScreenHeight / 2);
        Camera.AngleRotate(0.0f, float(MousePos.x) * 0.005f, 0.0f);
        Camera.AngleRotate(float(MousePos.y) * 0.005f, 0.0f, 0.0f);
    }
    if (Camera.Rotation.x > 1.57f)
        Camera.Rotation.x = 1.57f;
    if (Camera.Rotation.x < -1.57f)
        Camera.Rotation.x = -1.57f;
    Camera.Position.y += 0.65f;

    Frame_Finish();
}
