// One pass of the main loop: draw the frame, then read keyboard and mouse and move the camera.
#include "Demo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Overlay.h"

namespace {

bool g_ScreenshotKeyDown = false; // F12 saves once per press
bool g_TitleDrawn = false;        // the title was drawn in this frame
T_Vector3D g_Eye;                 // the camera position the frame was drawn from
float g_Ground = 0.0f;            // the terrain height under it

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

// The terrain pass (sky, stars and visible sectors), then the static objects.
void World_Render()
{
    Renderer->World_Set(0, 0, 0, 0, 0, 0);
    Renderer->View_Set(Camera.GetCameraMatrix());
    Renderer->Projection_SetPerspective(70.0f, 4, 3, 0.1f, Outdoor.ViewDistance, 0);
    if (Renderer->D3DDevice)
        Renderer->D3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    Outdoor.Terrain_Render(&Camera);
    Renderer->View_Set(Camera.GetCameraMatrix());
    Outdoor.Terrain_Render_Objects(&Camera);
}

// The rain box follows the viewer; each splash whose timer ran out lands again within 25 units.
void Rain_Move()
{
    T_Vector3D low = {Camera.Position.x - 5.0f, Camera.Position.y - 5.0f, Camera.Position.z - 5.0f};
    T_Vector3D high = {Camera.Position.x + 5.0f, Camera.Position.y + 10.0f, Camera.Position.z + 5.0f};
    Rain.Update(&low, &high, float(Demo_FramesPerSecond));
    if (!Rain.SplashesOn)
        return;
    for (int i = 0; i < Rain.SplashCount; i++) {
        Rain.SplashTimers[i] += 1.5f / float(Demo_FramesPerSecond);
        if (Rain.SplashTimers[i] <= 0.1f)
            continue;
        Rain.SplashTimers[i] = 0.0f;
        T_Vertex_PD& splash = Rain.Splashes[i];
        splash.x = float(std::rand() % 2001 - 1000) * 0.025f + Camera.Position.x;
        splash.z = float(std::rand() % 2001 - 1000) * 0.025f + Camera.Position.z;
        splash.y = Outdoor.Terrain_GetHeight(T_Vector3D{splash.x, splash.y, splash.z});
    }
}

// 0-3 s the screen fades in under the title, 3-6 s the title stands, 6-9 s it rises and fades.
void Title_Draw(DWORD elapsed)
{
    g_TitleDrawn = elapsed < 9000;
    if (elapsed < 3000)
        Demo_DrawTitle(false, 0.0f, float(elapsed));
    else if (elapsed < 6000)
        Demo_DrawTitle(false, 0.0f, 3000.0f);
    else if (elapsed < 9000)
        Demo_DrawTitle(false, float(elapsed - 6000), 3000.0f);
}

// Escape, F2, F1 and F3 open "Options", "Chat", "Intro" and "Team" on top.
void Window_Keys()
{
    static const struct {
        uint8_t Key;
        const char* Window;
    } kKeys[] = {{DIK_ESCAPE, "Options"}, {DIK_F2, "Chat"}, {DIK_F1, "Intro"}, {DIK_F3, "Team"}};
    for (const auto& entry : kKeys) {
        if (!KeyPush(entry.Key))
            continue;
        if (CWindow* window = DemoGUI.Window_Find(entry.Window)) {
            window->Visible = true;
            window->Active = true;
            DemoGUI.Window_BrintOnTop(entry.Window);
        }
    }
}

// The options and objects a run's checks read, one line per frame in verbose mode.
void State_Trace()
{
    const CStars& stars = Outdoor.SkyDome.Stars;
    std::string windows;
    for (CWindow* window = DemoGUI.WindowFirst; window; window = window->Next)
        if (window->Visible)
            windows += (windows.empty() ? "" : ",") + std::string(window->Name);
    const T_World_Time& time = Outdoor.WorldTime;
    const char* texture = Outdoor.TerrainTexture < Renderer->Texture_GetCount()
                              ? Renderer->TextureList[Outdoor.TerrainTexture].Path
                              : "none";
    Logfile.Print("State %u: time %u:%02u:%02u, day %d s, view distance %.1f, rain %s, splashes %s, "
                  "stars %s ref %u, title %s, fps %u, polygons %u, ground %s, windows %s, message %s/%s, "
                  "eye (%.3f, %.3f, %.3f) over %.3f\n",
                  Demo_FrameCount, unsigned(time.Hour), unsigned(time.Minute), unsigned(time.Second),
                  int(Outdoor.DayInSec), double(Outdoor.ViewDistance), Rain.RainOn ? "on" : "off",
                  Rain.SplashesOn ? "on" : "off", stars.Visible ? "on" : "off", unsigned(stars.AlphaRef),
                  g_TitleDrawn ? "on" : "off", Demo_FramesPerSecond, unsigned(Renderer->PolyCount),
                  std::strrchr(texture, PATH_SEPARATOR) ? std::strrchr(texture, PATH_SEPARATOR) + 1 : texture,
                  windows.empty() ? "-" : windows.c_str(), DemoGUI.MessageWindow, DemoGUI.MessageControl,
                  double(g_Eye.x), double(g_Eye.y), double(g_Eye.z), double(g_Ground));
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
    if (Demo_Options.Verbose)
        State_Trace();
    if (Demo_Options.Frames && Demo_FrameCount >= Demo_Options.Frames)
        Demo_Quit = true;
    if (Demo_Options.FixedStep)
        Shim_AdvanceClock(Demo_Options.FixedStep);
    Script_Feed(Demo_Script, Demo_FrameCount);
}

} // namespace

void Demo_Update()
{
    Outdoor.World_Time_Update();
    if (DemoGUI.TerrainCollision)
        Camera.Position.y = Outdoor.Terrain_GetHeight(Camera.Position) + 1.65f;
    g_Eye = Camera.Position;
    g_Ground = Outdoor.Terrain_GetHeight(g_Eye);

    Renderer->RenderFlag_Set(0, true);
    Renderer->RenderFlag_Set(1, true);
    Renderer->ClearColor_Set(0, Outdoor.LightColor);
    Renderer->Render_Begin();

    IDirect3DDevice9* device = Renderer->D3DDevice;
    if (device)
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    Renderer->FillMode_Set(DemoGUI.Wireframe ? 1 : 2);
    Renderer->RenderFlag_Set(8, DemoGUI.AntiAliasing);
    World_Render();

    if (device) {
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device->SetRenderState(D3DRS_ALPHAREF, 16);
    }
    Particles.Render();
    if (Rain.RainOn)
        Rain_Move();
    Rain.Render();
    Renderer->RenderFlag_Set(8, false);
    Renderer->FillMode_Set(2);

    Demo_DrawOverlay();
    Title_Draw(GetTickCount() - Demo_TitleStart);
    Renderer->Render_End();

    ReadKeyb();
    const DWORD now = GetTickCount();
    const float step = float(now - Demo_LastTick) * 0.001f * 2.0f;
    Demo_LastTick = now;

    Camera.Position.y -= 0.65f;
    if (float(now - Demo_SkyTick) > DemoGUI.SkyUpdateInterval) {
        T_World_Time time;
        Outdoor.World_Time_Get(&time);
        Outdoor.SkyDome.Set_SunByTime(float(time.Hour), float(time.Minute));
        Outdoor.SkyDome.Sun_Update();
        Demo_SkyTick = now;
    }
    Window_Keys();
    Camera_Control(step);

    CStars& stars = Outdoor.SkyDome.Stars;
    const unsigned hour = Outdoor.WorldTime.Hour, minute = Outdoor.WorldTime.Minute;
    stars.Set_Visible(hour >= 21 || hour < 9);
    stars.Set_AlphaRef(StarFade_AlphaRef(hour, minute, stars.AlphaRef));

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
