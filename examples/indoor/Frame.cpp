// One pass of IndoorDemo's loop: the world, its objects and transparent list, the overlay, then
// picking, keyboard and mouse.
#include "Indoor.h"
#include "Walk.h"

#include <cstdio>

extern T_Font Indoor_Font;

namespace {

constexpr float WALK_SPEED = 0.0025f;   // units per millisecond
constexpr float TURN_SPEED = 0.002f;    // radians per millisecond
constexpr float RUN_FACTOR = 3.0f;      // with Shift
constexpr float MOUSE_TURN = 0.005f;    // radians per pixel
constexpr float PICK_DISTANCE = 30.0f;  // units
constexpr float PITCH_LIMIT = 1.57f;

DWORD g_LastTick = 0;
bool g_ScreenshotKeyDown = false;
char g_Picked[96] = "Picked: -";

void Pick_AtMouse()
{
    unsigned sector = 0, object = 0, id = 0;
    if (World.Tool_PickObjectByScreenPos(Indoor_MouseX, Indoor_MouseY, &sector, &object, &id, PICK_DISTANCE)) {
        std::printf("Picked object ID %u (sector %u, object %u)\n", id, sector, object);
        Logfile.Print("Picked object ID %u (sector %u, object %u)\n", id, sector, object);
        std::snprintf(g_Picked, sizeof(g_Picked), "Picked: ID %u", id);
    } else {
        std::printf("Picked nothing at (%d, %d)\n", Indoor_MouseX, Indoor_MouseY);
        Logfile.Print("Picked nothing at (%d, %d)\n", Indoor_MouseX, Indoor_MouseY);
        std::snprintf(g_Picked, sizeof(g_Picked), "Picked: nothing");
    }
    std::fflush(stdout);
}

void Overlay_Draw()
{
    IDirect3DDevice9* device = Renderer->D3DDevice;
    Renderer->RenderFlag_Set(7, false);
    Renderer->RenderFlag_Set(2, false);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Renderer->Projection_Set2D(Renderer->ViewWidth, Renderer->ViewHeight);
    Renderer->VertexFormat_Set(5);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    char text[512];
    std::snprintf(text, sizeof(text),
                  "Sector: %u\nSectors drawn: %u  Portals passed: %u\nTriangles: %u  Objects: %u\n%s\n%s",
                  World.CamSector, World.SectorsDrawn, World.PortalsPassed, World.TrianglesDrawn, World.ObjectsDrawn,
                  g_Picked, Indoor_Walk.Walk_Mode());
    const float left = -Renderer->ViewWidth * 0.5f + 12.0f, top = -Renderer->ViewHeight * 0.5f + 10.0f;
    Renderer->Font_Write(Indoor_Font, left + 1.5f, top + 1.5f, text, 0xc0000000, 0xc0000000, 1.0f, 1.0f);
    Renderer->Font_Write(Indoor_Font, left, top, text, 0xffffffff, 0xffffe080, 1.0f, 1.0f);
}

void World_Draw()
{
    IDirect3DDevice9* device = Renderer->D3DDevice;
    Renderer->Projection_SetPerspective(60.0f, Renderer->ScreenWidth, Renderer->ScreenHeight, 0.05f, 100.0f, 0);
    Renderer->RenderFlag_Set(2, true);
    Renderer->RenderFlag_Set(7, true);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // Surfaces blend by their material's alpha times their texture's.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    World.Render_World();
    if (Indoor_PickPending) {
        Pick_AtMouse(); // under this frame's view and projection
        Indoor_PickPending = false;
    }
    T_ViewFrustum frustum = Renderer->ViewFrustum_Get();
    for (unsigned s = 0; s < World.SectorCount; ++s)
        if (World.Sectors[s].DrawCount > 0)
            World.Render_SectorObjects(&frustum, s);
    World.Render_TransList();
}

void Camera_Control(float ms)
{
    const float run = (KeyPush(DIK_LSHIFT) || KeyPush(DIK_RSHIFT)) ? RUN_FACTOR : 1.0f;
    const float move = ms * WALK_SPEED * run, turn = ms * TURN_SPEED;
    const T_Vector3D from = Camera.Position;
    Indoor_Walk.Walk_Key(KeyPush(DIK_F), &Logfile);
    float forward = 0.0f;
    if (KeyPush(DIK_UP) || KeyPush(DIK_W))
        forward += move;
    if (KeyPush(DIK_DOWN) || KeyPush(DIK_S))
        forward -= move;
    if (forward != 0.0f) {
        if (Indoor_Options.Walk || Indoor_Walk.Collision)
            Camera.Move(MOVE_SIDEWAYS, 0.0f, 0.0f, forward);
        else
            Camera.Move(MOVE_FORWARD, 0.0f, 0.0f, forward);
    }
    for (uint8_t key : {DIK_RIGHT, DIK_D, DIK_LEFT, DIK_A}) {
        if (!KeyPush(key))
            continue;
        const bool right = key == DIK_RIGHT || key == DIK_D;
        if (Indoor_LookMode)
            Camera.Move(MOVE_SIDEWAYS, right ? move : -move, 0.0f, 0.0f);
        else
            Camera.AngleRotate(0.0f, right ? turn : -turn, 0.0f);
    }
    if (KeyPush(DIK_PRIOR))
        Camera.Move(MOVE_UP, 0.0f, move, 0.0f);
    if (KeyPush(DIK_NEXT))
        Camera.Move(MOVE_UP, 0.0f, -move, 0.0f);
    if (Indoor_LookMode) {
        Read_MousePosRelSC(Renderer->ScreenWidth / 2, Renderer->ScreenHeight / 2);
        Camera.AngleRotate(float(MousePos.y) * MOUSE_TURN, float(MousePos.x) * MOUSE_TURN, 0.0f);
    }
    Camera.Position = Indoor_Walk.Walk_Move(&World, from, Camera.Position, ms * 0.001f);
    if (Camera.Rotation.x > PITCH_LIMIT)
        Camera.Rotation.x = PITCH_LIMIT;
    if (Camera.Rotation.x < -PITCH_LIMIT)
        Camera.Rotation.x = -PITCH_LIMIT;
}

void Screenshot_SaveNumbered()
{
    char path[MAX_PATH + 32];
    for (int number = 0; number < 1000; number++) {
        std::snprintf(path, sizeof(path), "%sIndoor_%03d.png", Path_Program, number);
        if (FILE* existing = std::fopen(path, "rb")) {
            std::fclose(existing);
            continue;
        }
        if (Renderer->Screenshot_Save(path))
            Logfile.Print("Screenshot %s\n", path);
        return;
    }
}

void Frame_Finish()
{
    const bool screenshotKey = KeyPush(DIK_F12);
    if (screenshotKey && !g_ScreenshotKeyDown)
        Screenshot_SaveNumbered();
    g_ScreenshotKeyDown = screenshotKey;
    if (KeyPush(DIK_ESCAPE))
        Indoor_Quit = true;

    Indoor_FrameCount++;
    if (Indoor_Options.Frames && Indoor_FrameCount >= Indoor_Options.Frames)
        Indoor_Quit = true;
    if (Indoor_Options.FixedStep)
        Shim_AdvanceClock(Indoor_Options.FixedStep);
    Script_Feed(Indoor_Script, Indoor_FrameCount);
}

} // namespace

void Indoor_Update()
{
    if (!g_LastTick)
        g_LastTick = GetTickCount();
    Renderer->RenderFlag_Set(0, true);
    Renderer->RenderFlag_Set(1, true);
    Renderer->ClearColor_Set(0, 0xff101018);
    Renderer->Render_Begin();
    World_Draw();
    Overlay_Draw();
    Renderer->Render_End();
    // The camera as this frame drew it: its sector was found from this position.
    if (Indoor_Options.Verbose)
        Logfile.Print("Frame %u: sector %u, camera (%.3f, %.3f, %.3f), rotation (%.4f, %.4f), sectors drawn %u, "
                      "portals passed %u, triangles %u, objects %u\n",
                      Indoor_FrameCount + 1, World.CamSector, double(Camera.Position.x), double(Camera.Position.y),
                      double(Camera.Position.z), double(Camera.Rotation.x), double(Camera.Rotation.y),
                      World.SectorsDrawn, World.PortalsPassed, World.TrianglesDrawn, World.ObjectsDrawn);

    ReadKeyb();
    const DWORD now = GetTickCount();
    Camera_Control(float(now - g_LastTick));
    g_LastTick = now;
    Frame_Finish();
}
