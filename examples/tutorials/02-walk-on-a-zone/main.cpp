// Tutorial 02: load a terrain zone and walk on it with the arrow keys, the eye kept above the ground.
// Usage: 02-walk-on-a-zone [zone file, default World/Zone_001/area.dat of the data folder]
#include "Tutorial.h"

#include <cstdio>

namespace {

constexpr float EYE_HEIGHT = 1.65f;  // units above the ground
constexpr float WALK_SPEED = 0.008f; // units per millisecond
constexpr float TURN_SPEED = 0.0015f; // radians per millisecond

} // namespace

int main(int argc, char** argv)
{
    T_Tutorial tutorial;
    if (!Tutorial_Open(tutorial, argc, argv, "Quenta3D tutorial 02: walk on a zone"))
        return 1;
    CRenderer& renderer = tutorial.Renderer;
    T_Font font = {};
    Tutorial_LoadFont(tutorial, font);

    // The terrain draws through the renderer and logs its loading; it owns its sky dome.
    COutdoor outdoor;
    outdoor.Link_Renderer(&renderer);
    outdoor.Link_Logfile(&tutorial.Log);
    std::string zone = tutorial.Arguments.empty() ? Tutorial_DataPath(tutorial, "World/Zone_001/area.dat")
                                                  : tutorial.Arguments[0];
    if (!outdoor.Zone_Load(&zone[0])) {
        std::fprintf(stderr, "%s: the zone %s does not load (see Tutorial_Log.txt)\n", argv[0], zone.c_str());
        Tutorial_Close(tutorial);
        return 1;
    }
    // A base texture that repeats every 512 units and a detail texture over it.
    std::string path = Tutorial_DataPath(tutorial, "!final.bmp");
    outdoor.TerrainTexture = renderer.Texture_AddToList(&path[0]);
    path = Tutorial_DataPath(tutorial, "dm.bmp");
    outdoor.DetailTexture = renderer.Texture_AddToList(&path[0]);
    outdoor.SkyDome.Create(&renderer);

    // Noon, with a clock that stands still: the light of the hour and the sun stay put.
    T_World_Time noon = {12, 0, 0};
    outdoor.World_Time_Set(&noon);
    outdoor.World_Time_SetDayInSec(0);
    outdoor.SkyDome.Set_SunByTime(12.0f, 0.0f);
    outdoor.SkyDome.Sun_Update();
    outdoor.Set_SunLight();

    CCamera camera;
    camera.SetPosition(280.0f, 0.0f, 180.0f);
    DWORD lastTick = GetTickCount();
    char status[128];
    while (Tutorial_NextFrame(tutorial)) {
        // Move by the time since the last frame, then stand on the terrain under the new position.
        const DWORD now = GetTickCount();
        const float ms = float(now - lastTick);
        lastTick = now;
        if (KeyPush(DIK_UP))
            camera.Move(MOVE_SIDEWAYS, 0.0f, 0.0f, ms * WALK_SPEED);
        if (KeyPush(DIK_DOWN))
            camera.Move(MOVE_SIDEWAYS, 0.0f, 0.0f, -ms * WALK_SPEED);
        if (KeyPush(DIK_LEFT))
            camera.AngleRotate(0.0f, -ms * TURN_SPEED, 0.0f);
        if (KeyPush(DIK_RIGHT))
            camera.AngleRotate(0.0f, ms * TURN_SPEED, 0.0f);
        const float ground = outdoor.Terrain_GetHeight(camera.Position);
        camera.Position.y = ground + EYE_HEIGHT;

        renderer.RenderFlag_Set(0, true);
        renderer.RenderFlag_Set(1, true);
        renderer.ClearColor_Set(0, 0xFF000000 | outdoor.LightColor);
        renderer.Render_Begin();
        renderer.World_Set(0, 0, 0, 0, 0, 0);
        renderer.View_Set(camera.GetCameraMatrix());
        renderer.Projection_SetPerspective(70.0f, 4, 3, 0.1f, outdoor.ViewDistance, 0);
        renderer.RenderFlag_Set(7, true);
        outdoor.Terrain_Render(&camera); // the sky, then the sectors in view at their level of detail
        std::snprintf(status, sizeof(status), "x %.1f  z %.1f  ground %.2f", double(camera.Position.x),
                      double(camera.Position.z), double(ground));
        Tutorial_Write(tutorial, font, -380.0f, -280.0f, status, 0xFFFFFFFF);
        Tutorial_Write(tutorial, font, -380.0f, -260.0f, "Arrow keys: walk and turn", 0xFFFFFFFF);
        renderer.Render_End();
    }
    return Tutorial_Close(tutorial);
}
