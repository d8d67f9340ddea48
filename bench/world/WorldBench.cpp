// World benchmarks on the generated house: Render_World from several viewpoints on the recording
// device (CPU work of the traversal) and on the GL device (whole frames), Get_CamSektor and picking.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/Camera.h"
#include "core/Logfile.h"
#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"
#include "world/World.h"

namespace {

constexpr float DEG = 3.14159265f / 180.0f;

struct T_Viewpoint {
    const char* Name;
    unsigned Sector;
    T_Vector3D Position;
    float Yaw; // degrees
};

const T_Viewpoint kViews[] = {
    {"hall_to_kitchen", 0, {3, 1.6f, 2.2f}, 90},
    {"kitchen_mirror", 1, {7, 1.6f, 2.5f}, 90},
    {"hall_window", 0, {4, 1.6f, 6.7f}, 90},
    {"stairs", 0, {2, 1.6f, 7}, 0},
    {"bath_mirror", 5, {12, 4.6f, 11}, 90},
};

class CHouse {
public:
    explicit CHouse(bool recording)
    {
        Log.Open(const_cast<char*>("world_bench_log.txt"));
        Dx.Logfile = &Log;
        Dx.Device_UseRecording(recording);
        D3DDISPLAYMODE mode = {800, 600, 60, D3DFMT_X8R8G8B8};
        Ready = Dx.Device_Init(nullptr, 0, mode, false, false, 0);
        World.SetRenderer(&Dx);
        World.SetWorldCamera(&Camera);
        std::string folder = QUENTA_INDOOR_DIR "/", file = folder + "house.wld";
        Ready = Ready && World.Load(&folder[0], &file[0], &Camera);
        Dx.Projection_SetPerspective(60.0f, 800, 600, 0.05f, 100.0f, 0);
    }
    void Place(const T_Viewpoint& view)
    {
        Camera.Position = view.Position;
        Camera.Rotation = {0, view.Yaw * DEG, 0};
        World.CamSector = view.Sector;
        World.CamPos = view.Position;
    }
    void Frame(bool present)
    {
        if (present)
            Dx.Render_Begin();
        World.Render_World();
        T_ViewFrustum frustum = Dx.ViewFrustum_Get();
        for (unsigned s = 0; s < World.SectorCount; ++s)
            if (World.Sectors[s].DrawCount > 0)
                World.Render_SectorObjects(&frustum, s);
        World.Render_TransList();
        if (present)
            Dx.Render_End();
    }

    CLogfile Log;
    CDX Dx;
    CCamera Camera;
    CWorld World;
    bool Ready = false;
};

void BM_RenderWorld_Recording(benchmark::State& state)
{
    static CHouse house(true);
    if (!house.Ready)
        return state.SkipWithError("the house cannot be loaded");
    const T_Viewpoint& view = kViews[state.range(0)];
    state.SetLabel(view.Name);
    house.Place(view);
    auto* device = static_cast<CRecordingDevice*>(house.Dx.D3DDevice);
    for (auto _ : state) {
        house.Frame(false);
        state.PauseTiming();
        device->ClearLog();
        state.ResumeTiming();
    }
    state.counters["sectors"] = house.World.SectorsDrawn;
    state.counters["triangles"] = house.World.TrianglesDrawn;
}
BENCHMARK(BM_RenderWorld_Recording)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// Whole frames on the GL device (begin, world, objects, transparent list, present).
void BM_RenderWorld_GL(benchmark::State& state)
{
    static CHouse house(false);
    if (!house.Ready)
        return state.SkipWithError("the GL device or the house is not available");
    const T_Viewpoint& view = kViews[state.range(0)];
    state.SetLabel(view.Name);
    house.Place(view);
    for (auto _ : state) {
        house.Frame(true);
    }
    state.counters["triangles"] = house.World.TrianglesDrawn;
}
BENCHMARK(BM_RenderWorld_GL)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetCamSektor(benchmark::State& state)
{
    static CHouse house(true);
    if (!house.Ready)
        return state.SkipWithError("the house cannot be loaded");
    house.Place(kViews[0]);
    CCamera camera = house.Camera;
    // Back and forth through the kitchen door: every call crosses a portal plane.
    float x = 5.9f;
    for (auto _ : state) {
        x = x < 6.0f ? 6.1f : 5.9f;
        camera.Position = {x, 1.6f, 2.2f};
        benchmark::DoNotOptimize(house.World.Get_CamSektor(camera));
    }
}
BENCHMARK(BM_GetCamSektor);

void BM_PickObject(benchmark::State& state)
{
    static CHouse house(true);
    if (!house.Ready)
        return state.SkipWithError("the house cannot be loaded");
    house.Place(kViews[1]);
    house.Dx.View_Set(house.Camera.GetCameraMatrix());
    unsigned sector = 0, object = 0, id = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(house.World.Tool_PickObjectByScreenPos(170, 450, &sector, &object, &id, 30.0f));
    state.counters["picked id"] = id;
}
BENCHMARK(BM_PickObject);

} // namespace

BENCHMARK_MAIN();
