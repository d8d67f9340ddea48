// The terrain's cost as the world grows: Quenta3DZoneGen on 1025², 2049² and 4097² height maps
// (4,096, 16,384 and 65,536 sectors: seconds and the program's peak memory), Zone_Load of each zone,
// and the frame flying over it, beside the demo's 256-sector zone. Zones are made once into
// zonegen_bench/ in the working folder and kept for later runs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TerrainScene.h"
#include "d3d9/RecordingDevice.h"
#include "support/PngWrite.h"

extern char** environ;

namespace {

const std::string kFolder = "zonegen_bench/";

std::string Map_Path(unsigned side) { return kFolder + "map" + std::to_string(side) + ".png"; }
std::string Zone_Folder(unsigned side) { return kFolder + "zone" + std::to_string(side) + "/"; }
std::string Zone_Path(unsigned side)
{
    return side == 0 ? std::string(QUENTA_DEMO_ZONE) : Zone_Folder(side) + "World/Zone_001/area.dat";
}

// Rolling hills of several wavelengths, the same for every size (in world units).
bool Map_Write(unsigned side)
{
    if (std::filesystem::exists(Map_Path(side)))
        return true;
    std::filesystem::create_directories(kFolder);
    std::vector<uint16_t> samples(size_t(side) * side);
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x) {
            const float wx = 2.0f * x, wz = 2.0f * y;
            const float h = 0.5f + 0.25f * std::sin(wx * 0.004f) * std::cos(wz * 0.005f) +
                            0.15f * std::sin(wx * 0.021f + 1.0f) * std::sin(wz * 0.017f) +
                            0.05f * std::cos(wx * 0.09f) * std::sin(wz * 0.11f + 2.0f);
            samples[size_t(y) * side + x] = uint16_t(std::lround(std::min(std::max(h, 0.0f), 1.0f) * 65535.0f));
        }
    return Png_WriteFile(Map_Path(side), Png_Encode(side, side, 16, 0, samples));
}

// Runs the program; seconds of wall time and its peak resident memory in MiB.
bool ZoneGen_Run(unsigned side, double* seconds, double* peakMiB)
{
    std::vector<std::string> args = {QUENTA_ZONEGEN, "--heightmap", Map_Path(side), "--out", Zone_Folder(side),
                                     "--height-scale", "120"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return false;
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    *peakMiB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return true;
}

bool Zone_Ensure(unsigned side)
{
    if (side == 0 || std::filesystem::exists(Zone_Path(side)))
        return true;
    double seconds = 0, peak = 0;
    return Map_Write(side) && ZoneGen_Run(side, &seconds, &peak);
}

double Process_ResidentMiB()
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (file) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

void BM_ZoneGen(benchmark::State& state)
{
    const unsigned side = unsigned(state.range(0));
    if (!Map_Write(side)) {
        state.SkipWithError("cannot write the height map");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!ZoneGen_Run(side, &seconds, &peak)) {
            state.SkipWithError("Quenta3DZoneGen failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["sectors"] = double((side - 1) / 16) * double((side - 1) / 16);
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_ZoneGen)->Arg(1025)->Arg(2049)->Arg(4097)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

// Zone_Load on the off-screen OpenGL device; 0 is the demo's zone. rss_MiB: the process's memory after.
void BM_ZoneLoad(benchmark::State& state)
{
    const unsigned side = unsigned(state.range(0));
    if (!Zone_Ensure(side)) {
        state.SkipWithError("cannot make the zone");
        return;
    }
    std::string path = Zone_Path(side);
    double resident = 0, before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dx = std::make_unique<CDX>();
        if (!dx->Device_Init(nullptr, 0, Mode_800x600(), false, false, 0)) {
            state.SkipWithError("no device");
            return;
        }
        auto terrain = std::make_unique<COutdoor>();
        terrain->Link_Renderer(dx.get());
        before = Process_ResidentMiB();
        state.ResumeTiming();
        benchmark::DoNotOptimize(terrain->Zone_Load(&path[0]));
        state.PauseTiming();
        resident = std::max(resident, Process_ResidentMiB() - before); // later runs may reuse freed memory
        terrain.reset();
        dx.reset();
        state.ResumeTiming();
    }
    state.counters["zone_MiB"] = resident;
}
BENCHMARK(BM_ZoneLoad)->Arg(0)->Arg(1025)->Arg(2049)->Arg(4097)->Iterations(2)->Unit(benchmark::kMillisecond);

// Flying straight across the zone's middle at 12 units above the ground, 0.5 units a frame, view
// distance 200; each frame is read back so that its rasterisation is inside the measurement.
void BM_FlyOver(benchmark::State& state, bool recording)
{
    const unsigned side = unsigned(state.range(0));
    if (!Zone_Ensure(side)) {
        state.SkipWithError("cannot make the zone");
        return;
    }
    T_TerrainScene scene(Zone_Path(side), recording);
    if (!scene.Ready) {
        state.SkipWithError("no device");
        return;
    }
    CDX& dx = scene.Dx;
    COutdoor& terrain = scene.Terrain;
    CCamera& camera = scene.Camera;
    std::vector<uint32_t> pixels(800 * 600);
    const float extent = terrain.Nodes[0].Box.Max.x;
    int64_t frame = 0;
    for (auto _ : state) {
        const float x = extent * 0.25f + std::fmod(float(frame++) * 0.5f, extent * 0.5f);
        camera.SetPosition(x, 0.0f, extent * 0.5f);
        camera.Position.y = terrain.Terrain_GetHeight(camera.Position) + 12.0f;
        camera.Rotation = {0.1f, 1.5708f, 0.0f};
        dx.Render_Begin();
        dx.World_Set(0, 0, 0, 0, 0, 0);
        dx.View_Set(camera.GetCameraMatrix());
        dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, terrain.ViewDistance, 0);
        terrain.Terrain_Render(&camera);
        dx.Render_End();
        if (recording) {
            state.PauseTiming();
            static_cast<CRecordingDevice*>(dx.D3DDevice)->ClearLog();
            state.ResumeTiming();
        } else {
            dx.Screenshot_Read(pixels.data());
        }
    }
    state.counters["triangles"] = double(dx.PolyCount);
}
BENCHMARK_CAPTURE(BM_FlyOver, gl_800x600, false)->Arg(0)->Arg(1025)->Arg(2049)->Arg(4097)->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlyOver, recording_device, true)->Arg(0)->Arg(1025)->Arg(2049)->Arg(4097)->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
