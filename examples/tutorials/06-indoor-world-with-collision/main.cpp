// Tutorial 06: an indoor world of rooms and portals, walked through with collision and gravity.
// Usage: 06-indoor-world-with-collision [world file, default Indoor/house.wld of the data folder]
#include "Tutorial.h"

#include <cstdio>

namespace {

constexpr float WALK_SPEED = 0.0025f;                // units per millisecond
constexpr float TURN_SPEED = 0.002f;                 // radians per millisecond
constexpr float FALL_SPEED = 3.0f;                   // units per second that gravity adds
const T_Vector3D PLAYER_RADIUS = {0.4f, 0.9f, 0.4f}; // the player's ellipsoid
const T_Vector3D EYE = {0.0f, 0.7f, 0.0f};           // the camera above the ellipsoid's centre

} // namespace

int main(int argc, char** argv)
{
    T_Tutorial tutorial;
    if (!Tutorial_Open(tutorial, argc, argv, "Quenta3D tutorial 06: an indoor world with collision"))
        return 1;
    CRenderer& renderer = tutorial.Renderer;
    T_Font font = {};
    Tutorial_LoadFont(tutorial, font);

    CCamera camera; // Load puts it at the world's start view
    CWorld world;
    world.SetRenderer(&renderer);
    world.SetWorldCamera(&camera);
    const std::string path =
        tutorial.Arguments.empty() ? Tutorial_DataPath(tutorial, "Indoor/house.wld") : tutorial.Arguments[0];
    // The world names its textures relative to its own folder, so it loads from inside it.
    auto load = [&world, &camera](char* file) { return world.Load(const_cast<char*>(""), file, &camera); };
    if (!Tutorial_LoadInFolder(path, load)) {
        std::fprintf(stderr, "%s: the world %s does not load (see Tutorial_Log.txt)\n", argv[0], path.c_str());
        Tutorial_Close(tutorial);
        return 1;
    }

    CCollide collide;
    DWORD lastTick = GetTickCount();
    bool blocked = false;
    char status[160];
    renderer.RenderFlag_Set(0, true);
    renderer.RenderFlag_Set(1, true);
    renderer.ClearColor_Set(0, 0xFF000000);
    while (Tutorial_NextFrame(tutorial)) {
        const DWORD now = GetTickCount();
        const float ms = float(now - lastTick);
        lastTick = now;
        if (KeyPush(DIK_LEFT))
            camera.AngleRotate(0.0f, -ms * TURN_SPEED, 0.0f);
        if (KeyPush(DIK_RIGHT))
            camera.AngleRotate(0.0f, ms * TURN_SPEED, 0.0f);
        // The wanted step, level with the floor; the collision decides where the player ends up:
        // in front of walls (sliding along them), on stairs and floors (gravity pulls down).
        const T_Vector3D from = camera.Position;
        const float step = (KeyPush(DIK_UP) ? ms : 0.0f) - (KeyPush(DIK_DOWN) ? ms : 0.0f);
        camera.Move(MOVE_SIDEWAYS, 0.0f, 0.0f, step * WALK_SPEED);
        T_Vector3D wanted = camera.Position;
        wanted.y = from.y;
        collide.Set_Gravity(0.0f, -FALL_SPEED * ms * 0.001f, 0.0f);
        camera.Position = collide.GetPlayerWorldCollision(&world, world.CamSector, from - EYE, wanted - EYE,
                                                          PLAYER_RADIUS) + EYE;
        T_Vector3D wantedMove = wanted - from, madeMove = camera.Position - from;
        wantedMove.y = madeMove.y = 0.0f;
        blocked = step != 0.0f && GetVectorLength(&madeMove) < 0.5f * GetVectorLength(&wantedMove);

        renderer.Render_Begin();
        renderer.Projection_SetPerspective(60.0f, 4, 3, 0.05f, 100.0f, 0);
        renderer.RenderFlag_Set(2, true);
        renderer.RenderFlag_Set(7, true);
        renderer.D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        renderer.D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        world.Render_World(); // finds the camera's sector, draws it and what its portals show
        T_ViewFrustum frustum = renderer.ViewFrustum_Get();
        for (unsigned s = 0; s < world.SectorCount; ++s)
            if (world.Sectors[s].DrawCount > 0)
                world.Render_SectorObjects(&frustum, s);
        world.Render_TransList(); // glass and mirrors last, back to front

        renderer.RenderFlag_Set(2, false);
        renderer.D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        std::snprintf(status, sizeof(status), "sector %u  x %.2f  z %.2f  (arrow keys)", world.CamSector,
                      double(camera.Position.x), double(camera.Position.z));
        Tutorial_Write(tutorial, font, -380.0f, -280.0f, status, 0xFFFFFFFF);
        if (blocked)
            Tutorial_Write(tutorial, font, -380.0f, -255.0f, "BLOCKED BY A WALL", 0xFFFF3020);
        renderer.Render_End();
    }
    return Tutorial_Close(tutorial);
}
