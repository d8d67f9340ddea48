// The demo's three frame benchmark views (start, fountain, the zone's highest ridge), shared by
// demo_bench and demo_frames.
#pragma once

#include <cmath>
#include <cstdio>

#include "Demo.h"

struct T_DemoView {
    const char* Name;
    T_Vector3D Position; // y is replaced by the terrain (collision is on)
    float Pitch, Yaw;    // radians
};

// The ridge's place is found after the zone has loaded (DemoViews_FindRidge).
inline T_DemoView g_DemoViews[3] = {
    {"start", {280.0f, 0.0f, 180.0f}, 0.0f, 0.0f},
    {"fountain", {402.0f, 0.0f, 156.0f}, 0.05f, 0.66f},
    {"ridge", {0.0f, 0.0f, 0.0f}, 0.12f, 0.0f},
};

// The highest ground on a 4-unit grid, looking towards the zone's centre.
inline void DemoViews_FindRidge(COutdoor& outdoor)
{
    float best = -1e9f;
    T_DemoView& ridge = g_DemoViews[2];
    for (float x = 16; x < 500; x += 4)
        for (float z = 16; z < 500; z += 4) {
            const float h = outdoor.Terrain_GetHeight(T_Vector3D{x, 0, z});
            if (h > best) {
                best = h;
                ridge.Position = T_Vector3D{x, 0, z};
            }
        }
    ridge.Yaw = std::atan2(256.0f - ridge.Position.x, 256.0f - ridge.Position.z);
}

inline void DemoView_Place(const T_DemoView& view, CCamera& camera)
{
    camera.SetPosition(view.Position);
    camera.Rotation = T_Vector3D{view.Pitch, view.Yaw, 0.0f};
}

// The demo's scene at 800 x 600 on the off-screen device (or the recording device), its data and log
// in folder (which ends without a separator), the clock manual and past the title; false when there
// is no device.
inline bool DemoViews_InitScene(const char* folder, bool recording)
{
    std::snprintf(Path_Program, MAX_PATH, "%s/", folder);
    std::snprintf(Path_Visual, MAX_PATH, "%s/Visual/", folder);
    std::snprintf(Path_Sky, MAX_PATH, "%s/Sky/", folder);
    std::snprintf(Path_World, MAX_PATH, "%s/World/", folder);
    Shim_SetManualClock(true, 0);
    Demo_Options.Offscreen = true;
    CDX* dx = new CDX;
    dx->Device_UseRecording(recording);
    Renderer = dx;
    Renderer->DisplayModes[0] = D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8};
    Demo_DisplayMode = 0;
    Demo_InitScene();
    if (!Renderer->D3DDevice)
        return false;
    DemoViews_FindRidge(Outdoor);
    Shim_AdvanceClock(10000);
    return true;
}

inline void DemoViews_Shutdown()
{
    Close_DInput();
    Renderer->Device_Release();
    delete Renderer;
    Renderer = nullptr;
}
