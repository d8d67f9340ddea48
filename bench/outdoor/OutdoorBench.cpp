// Terrain benchmarks: zone loading, height queries, and the terrain pass on the recording and GL devices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TerrainScene.h"
#include "d3d9/RecordingDevice.h"
#include "formats/ZoneWriter.h"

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

enum T_BenchDevice { BENCH_NO_DEVICE, BENCH_RECORDING, BENCH_GL };

void BM_ZoneLoad(benchmark::State& state, T_BenchDevice device)
{
    std::string path = Bench_ZonePath();
    CDX dx;
    if (device != BENCH_NO_DEVICE) {
        dx.Device_UseRecording(device == BENCH_RECORDING);
        if (!dx.Device_Init(nullptr, 0, Mode_800x600(), false, false, 0)) {
            state.SkipWithError("no device");
            return;
        }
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
BENCHMARK_CAPTURE(BM_ZoneLoad, cpu_only, BENCH_NO_DEVICE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoneLoad, recording_device, BENCH_RECORDING)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoneLoad, gl_device, BENCH_GL)->Unit(benchmark::kMillisecond);

double Milliseconds_Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reading the zone file and one upload of uploadBytes into one new vertex buffer: the file's bytes,
// repeated from its start past its end.
void Read_And_Upload(IDirect3DDevice9* device, const std::string& path, size_t uploadBytes)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        bytes.resize(size_t(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    void* data = nullptr;
    if (!bytes.empty() &&
        SUCCEEDED(device->CreateVertexBuffer(UINT(uploadBytes), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer,
                                             nullptr)) &&
        SUCCEEDED(buffer->Lock(0, 0, &data, 0))) {
        for (size_t done = 0; done < uploadBytes; done += bytes.size())
            std::memcpy(static_cast<uint8_t*>(data) + done, bytes.data(), std::min(bytes.size(), uploadBytes - done));
        buffer->Unlock();
    }
    if (buffer)
        buffer->Release();
}

// Zone_Load on the off-screen GL device against its floor: reading the file and uploading its bytes
// into one vertex buffer (ratio, the goal's measure); 101 pairs of both alternate, the counters are
// medians. The level buffers hold more than the file (32 bytes a vertex against 24, and the four
// coarser levels): a second run of pairs uploads as many bytes as they hold instead (the _level
// counters). Both run with the heap warm from the pairs before; a first load in a process also pays
// for the pages it touches first.
void BM_ZoneLoad_AgainstReadAndUpload(benchmark::State& state)
{
    std::string path = Bench_ZonePath();
    CDX dx;
    if (!dx.Device_Init(nullptr, 0, Mode_800x600(), false, false, 0)) {
        state.SkipWithError("no GL device");
        return;
    }
    size_t fileBytes = 0;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        fileBytes = size_t(std::ftell(file));
        std::fclose(file);
    }
    size_t levelBytes = 0;
    // Medians of the loads and of the floors, pairs alternating.
    auto pairs = [&](size_t uploadBytes, double* load, double* floor) {
        std::vector<double> loads, floors;
        for (int pair = 0; pair < 101; ++pair) {
            COutdoor* terrain = new COutdoor;
            terrain->Link_Renderer(&dx);
            auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(terrain->Zone_Load(&path[0]));
            loads.push_back(Milliseconds_Since(start));
            // Every level's vertices of every sector square: 408 of 32 bytes a square.
            levelBytes = size_t(terrain->SectorCount) * (289 + 81 + 25 + 9 + 4) * sizeof(T_Vertex_PNT1);
            delete terrain;
            start = std::chrono::steady_clock::now();
            Read_And_Upload(dx.D3DDevice, path, uploadBytes ? uploadBytes : fileBytes);
            floors.push_back(Milliseconds_Since(start));
        }
        *load = Median(loads);
        *floor = Median(floors);
    };
    for (auto _ : state) {
        double load = 0, floor = 0, levelLoad = 0, levelFloor = 0;
        pairs(fileBytes, &load, &floor);
        pairs(levelBytes, &levelLoad, &levelFloor);
        state.counters["load_ms"] = load;
        state.counters["read_upload_ms"] = floor;
        state.counters["ratio"] = load / floor;
        state.counters["load_level_ms"] = levelLoad;
        state.counters["read_upload_level_ms"] = levelFloor;
        state.counters["ratio_level"] = levelLoad / levelFloor;
    }
    state.counters["file_MB"] = double(fileBytes) / 1e6;
    state.counters["level_MB"] = double(levelBytes) / 1e6;
}
BENCHMARK(BM_ZoneLoad_AgainstReadAndUpload)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten million random points over the zone, each asked once per pass.
void BM_TerrainGetHeight(benchmark::State& state)
{
    std::string path = Bench_ZonePath();
    COutdoor terrain;
    terrain.Zone_Load(&path[0]);
    const float extent = terrain.Nodes[0].Box.Max.x;
    constexpr size_t POINTS = 10000000;
    static std::vector<T_Vector3D> points = [extent] {
        std::vector<T_Vector3D> made(POINTS);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> along(0.0f, extent);
        for (T_Vector3D& p : made)
            p = {along(random), 0.0f, along(random)};
        return made;
    }();
    size_t i = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        sum += terrain.Terrain_GetHeight(points[i]);
        i = i + 1 == POINTS ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["sectors"] = double(terrain.SectorCount);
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
    T_TerrainScene scene(Bench_ZonePath(), recording);
    if (!scene.Ready) {
        state.SkipWithError("no device");
        return;
    }
    int64_t frame = 0;
    for (auto _ : state) {
        if (!recording)
            scene.Dx.Render_Begin();
        Frame_Fly(scene.Dx, scene.Terrain, scene.Camera, frame++);
        if (!recording)
            scene.Dx.Render_End();
        else {
            state.PauseTiming();
            static_cast<CRecordingDevice*>(scene.Dx.D3DDevice)->ClearLog();
            state.ResumeTiming();
        }
    }
}
BENCHMARK_CAPTURE(BM_TerrainPass, recording_device, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerrainPass, gl_800x600, false)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
