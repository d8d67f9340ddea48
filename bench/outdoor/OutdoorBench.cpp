// Terrain benchmarks: zone loading, height queries, and the terrain pass on the recording and GL devices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Camera.h"
#include "core/Renderer.h"
#include "formats/ZoneWriter.h"
#include "outdoor/Outdoor.h"
#include "d3d9/RecordingDevice.h"

namespace {

// The demo's generated zone when the data tree is built, else a 256-sector zone of our own.
std::string Bench_ZonePath()
{
    static std::string path = [] {
        if (FILE* file = std::fopen(QUENTA_DEMO_ZONE, "rb")) {
            std::fclose(file);
            return std::string(QUENTA_DEMO_ZONE);
        }
        T_ZoneHeightField field;
        field.Width = 16;
        const unsigned side = 16 * 16 + 1;
        for (unsigned r = 0; r < side; ++r)
            for (unsigned c = 0; c < side; ++c)
                field.Heights.push_back(8.0f * std::sin(c * 0.05f) * std::cos(r * 0.043f) + 0.03f * c);
        std::string own = "bench_zone_256.dat";
        Zone_Write(own.c_str(), Zone_FromHeightField(field));
        return own;
    }();
    return path;
}

D3DDISPLAYMODE Mode_800x600() { return D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8}; }

void BM_ZoneLoad(benchmark::State& state, bool withDevice)
{
    std::string path = Bench_ZonePath();
    CDX dx;
    if (withDevice) {
        dx.Device_UseRecording(true);
        dx.Device_Init(nullptr, 0, Mode_800x600(), false, false, 0);
    }
    for (auto _ : state) {
        state.PauseTiming(); // construction (the sky's tables) and destruction are not loading
        COutdoor* terrain = new COutdoor;
        terrain->Link_Renderer(&dx);
        state.ResumeTiming();
        benchmark::DoNotOptimize(terrain->Zone_Load(&path[0]));
        state.PauseTiming();
        delete terrain;
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_ZoneLoad, cpu_only, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoneLoad, recording_device, true)->Unit(benchmark::kMillisecond);

void BM_TerrainGetHeight(benchmark::State& state)
{
    std::string path = Bench_ZonePath();
    COutdoor terrain;
    terrain.Zone_Load(&path[0]);
    const float extent = terrain.Nodes[0].Box.Max.x;
    std::vector<T_Vector3D> points(4096);
    std::srand(7);
    for (T_Vector3D& p : points)
        p = {extent * float(std::rand()) / float(RAND_MAX), 0.0f, extent * float(std::rand()) / float(RAND_MAX)};
    size_t i = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        sum += terrain.Terrain_GetHeight(points[i]);
        i = (i + 1) & 4095;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TerrainGetHeight);

// One frame of the demo's world pass, the camera flying a circle over the zone.
void Frame_Fly(CDX& dx, COutdoor& terrain, CCamera& camera, int64_t frame)
{
    const float angle = float(frame) * 0.01f;
    const float extent = terrain.Nodes[0].Box.Max.x;
    camera.SetPosition(extent / 2 + std::cos(angle) * extent / 3, 0.0f, extent / 2 + std::sin(angle) * extent / 3);
    camera.Position.y = terrain.Terrain_GetHeight(camera.Position) + 12.0f;
    camera.Rotation = {0.15f, -angle, 0.0f};
    dx.World_Set(0, 0, 0, 0, 0, 0);
    dx.View_Set(camera.GetCameraMatrix());
    dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, terrain.ViewDistance, 0);
    terrain.Terrain_Render(&camera);
    dx.View_Set(camera.GetCameraMatrix());
    terrain.Terrain_Render_Objects(&camera);
}

void BM_TerrainPass(benchmark::State& state, bool recording)
{
    std::string path = Bench_ZonePath();
    CDX dx;
    dx.Device_UseRecording(recording);
    if (!dx.Device_Init(nullptr, 0, Mode_800x600(), false, false, 0)) {
        state.SkipWithError("no device");
        return;
    }
    COutdoor terrain;
    terrain.Link_Renderer(&dx);
    terrain.Zone_Load(&path[0]);
    terrain.SkyDome.Create(&dx);
    CCamera camera;
    int64_t frame = 0;
    for (auto _ : state) {
        if (!recording)
            dx.Render_Begin();
        Frame_Fly(dx, terrain, camera, frame++);
        if (!recording)
            dx.Render_End();
        else {
            state.PauseTiming();
            static_cast<CRecordingDevice*>(dx.D3DDevice)->ClearLog();
            state.ResumeTiming();
        }
    }
}
BENCHMARK_CAPTURE(BM_TerrainPass, recording_device, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerrainPass, gl_800x600, false)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
