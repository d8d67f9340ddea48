// The set-up of the benchmarks that fly over a zone: a device (the recording one, or the off-screen
// OpenGL one at 800 x 600), the zone loaded on it with its sky dome, and a camera.
#pragma once

#include <string>

#include "core/Camera.h"
#include "core/Renderer.h"
#include "outdoor/Outdoor.h"

inline D3DDISPLAYMODE Mode_800x600() { return D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8}; }

struct T_TerrainScene {
    CDX Dx;          // declared first: the terrain's buffers are released before the device
    COutdoor Terrain;
    CCamera Camera;
    bool Ready = false; // false when the device could not be made; nothing is loaded then

    T_TerrainScene(std::string zonePath, bool recording)
    {
        Dx.Device_UseRecording(recording);
        if (!Dx.Device_Init(nullptr, 0, Mode_800x600(), false, false, 0))
            return;
        Terrain.Link_Renderer(&Dx);
        Terrain.Zone_Load(&zonePath[0]);
        Terrain.SkyDome.Create(&Dx);
        Ready = true;
    }
};
