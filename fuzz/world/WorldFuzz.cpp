// Fuzz target of CWorld::Load: the input is a world file. Loading runs without a renderer, so no
// texture name from the input reaches the file system; a loaded world is then checked against its
// tables and drawn, followed and picked on the recording device.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/Camera.h"
#include "core/Logfile.h"
#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"
#include "model/QuentaModel.h"
#include "world/World.h"

namespace {

CRenderer* WorldFuzz_Renderer()
{
    static CLogfile log;
    static CDX dx;
    static bool ready = false;
    if (!ready) {
        log.Open(const_cast<char*>("/dev/null"));
        dx.Logfile = &log;
        dx.Device_UseRecording(true);
        D3DDISPLAYMODE mode = {32, 32, 60, D3DFMT_X8R8G8B8};
        dx.Device_Init(nullptr, 0, mode, false, false, 0);
        dx.Projection_SetPerspective(60.0f, 32, 32, 0.1f, 100.0f, 0);
        ready = true;
    }
    return &dx;
}

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Every index of a loaded world names an entry of its table.
void World_CheckTables(const CWorld& world)
{
    Check(world.CamSector < world.SectorCount);
    for (uint32_t s = 0; s < world.SectorCount; ++s) {
        const T_Sector& sector = world.Sectors[s];
        for (uint32_t i = 0; i < sector.SolidCount * 3; ++i)
            Check(sector.SolidTriangles[i] < sector.VertexCount);
        for (uint32_t p = 0; p < sector.SurfaceCount; ++p) {
            const T_Surface& surface = sector.Surfaces[p];
            Check(surface.MaterialID < world.MaterialCount);
            Check(surface.VertexSpan <= (sector.VertexCount ? sector.VertexCount : 1));
            for (uint32_t i = 0; i < surface.TriangleCount * 3; ++i)
                Check(surface.Indices[i] < sector.VertexCount);
        }
        for (uint32_t q = 0; q < sector.PortalCount; ++q) {
            const T_Portal& portal = sector.Portals[q];
            Check(portal.VertexCount >= WORLD_PORTAL_MIN_VERTICES && portal.VertexCount <= WORLD_PORTAL_MAX_VERTICES);
            Check(portal.Target < world.SectorCount);
            for (int k = 0; k < portal.VertexCount; ++k)
                Check(portal.Indices[k] >= 0 && uint32_t(portal.Indices[k]) < sector.VertexCount);
        }
        for (uint32_t o = 0; o < sector.ObjectCount; ++o)
            Check(sector.Objects[o].Model < world.ModelCount);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = "world_fuzz_" + std::to_string(getpid()) + ".wld";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    CCamera camera;
    CWorld world;
    const bool loaded = world.Load(const_cast<char*>(""), const_cast<char*>(path.c_str()), &camera);
    std::remove(path.c_str());
    if (!loaded) {
        Check(!world.SectorCount && !world.Sectors && !world.MaterialCount && !world.ModelCount);
        return 0;
    }
    World_CheckTables(world);

    CRenderer* renderer = WorldFuzz_Renderer();
    world.SetRenderer(renderer);
    world.SetWorldCamera(&camera);
    for (uint32_t m = 0; m < world.ModelCount; ++m)
        world.Models[m].Renderer = renderer;
    world.Render_World();
    T_ViewFrustum frustum = renderer->ViewFrustum_Get();
    for (uint32_t s = 0; s < world.SectorCount; ++s)
        world.Render_SectorObjects(&frustum, s);
    world.Render_TransList();
    camera.Position.z += 1.0f;
    world.Get_CamSektor(camera);
    unsigned sector = 0, object = 0, id = 0;
    world.Tool_PickObjectByScreenPos(16, 16, &sector, &object, &id, 100.0f);
    if (auto* device = static_cast<CRecordingDevice*>(renderer->D3DDevice))
        device->ClearLog();
    return 0;
}
