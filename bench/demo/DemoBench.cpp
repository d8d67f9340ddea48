// The demo's full frame: the scene set-up once, then Demo_Update at the start position, at the
// fountain and on the zone's highest ridge, 600 frames each at 800 x 600. On the off-screen OpenGL
// device each frame is read back so that its rasterisation is finished inside the measurement (the
// read-back alone is measured too); with --recording the device only records, which leaves the
// engine's own CPU time per frame. DEMO_BENCH_SHOTS=1 saves a PNG of each view and DEMO_BENCH_FILL=1
// prints the pixels each pass of one frame writes (GL only); DEMO_BENCH_SKY_FIRST=1 draws the sky
// before the terrain, as the outdoor pass does on a device without stencil.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Demo.h"
#include "DemoViews.h"
#include "FillCount.h"
#include "d3d9/RecordingDevice.h"

// The demo's engine objects, in the program's order.
CDemoGUI DemoGUI;
CParticles Particles;
CRain Rain;
CLogfile Logfile;
CCamera Camera;
COutdoor Outdoor;
CGras Gras;
CSkinManager SkinManager;

namespace {

bool g_Recording = false;
std::vector<uint32_t> g_Pixels(800 * 600);

void Frame_Run()
{
    Shim_AdvanceClock(16);
    if (g_Recording)
        static_cast<CRecordingDevice*>(Renderer->D3DDevice)->ClearLog();
    Demo_Update();
    if (!g_Recording)
        static_cast<CDX*>(Renderer)->Screenshot_Read(g_Pixels.data());
}

// The pass a draw belongs to, from its buffer and where it falls in the frame (stars and sun flare
// are the points drawn right after the dome).
const char* Fill_Pass(const T_FillDraw& draw, bool& terrainSeen, const std::string& previous)
{
    const CSkyDome& sky = Outdoor.SkyDome;
    if (draw.Stream && draw.Stream == sky.DomeBuffer)
        return "sky dome";
    if (draw.Type == D3DPT_POINTLIST && (previous == "sky dome" || previous == "stars and sun flare (blended)"))
        return "stars and sun flare (blended)";
    if (draw.Stream && draw.Stream == sky.CloudBuffer)
        return "cloud layers (blended)";
    if (draw.Fvf == (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1) && draw.Type == D3DPT_TRIANGLELIST && draw.Stream &&
        draw.DepthTest) {
        for (unsigned n = 0; n < Outdoor.NodeCount; n++)
            for (IDirect3DVertexBuffer9* buffer : Outdoor.Nodes[n].VertexBuffers)
                if (buffer == draw.Stream) {
                    terrainSeen = true;
                    return "terrain sectors";
                }
    }
    if (!terrainSeen)
        return "before the terrain";
    if (draw.DepthTest)
        return draw.Blend ? "3D after the terrain, blended (fountain, rain)" : "3D after the terrain, opaque (objects)";
    return draw.Blend ? "no depth test, blended (GUI, overlay text)" : "no depth test, opaque";
}

// One frame through the counting device: pixels and triangles per pass.
void Fill_Report(const char* view)
{
    IDirect3DDevice9* inner = Renderer->D3DDevice;
    CFillCountDevice counter(inner);
    Renderer->D3DDevice = &counter;
    Frame_Run();
    Renderer->D3DDevice = inner;
    struct T_Pass {
        std::string Name;
        unsigned Draws = 0;
        uint64_t Triangles = 0, Pixels = 0;
    };
    std::vector<T_Pass> passes;
    bool terrainSeen = false;
    uint64_t total = 0;
    std::string previous;
    for (const T_FillDraw& draw : counter.Draws) {
        const std::string name = Fill_Pass(draw, terrainSeen, previous);
        previous = name;
        auto pass = std::find_if(passes.begin(), passes.end(), [&](const T_Pass& p) { return p.Name == name; });
        if (pass == passes.end())
            pass = passes.insert(passes.end(), T_Pass{name});
        pass->Draws++;
        pass->Triangles += draw.Type == D3DPT_POINTLIST ? 0 : draw.Primitives;
        pass->Pixels += draw.Pixels;
        total += draw.Pixels;
    }
    std::printf("fill %s: %.2f screens (800 x 600) written in all\n", view, double(total) / (800.0 * 600.0));
    for (const T_Pass& p : passes)
        std::printf("fill %s | %s | %u draws | %llu triangles | %llu pixels | %.2f screens\n", view, p.Name.c_str(),
                    p.Draws, static_cast<unsigned long long>(p.Triangles), static_cast<unsigned long long>(p.Pixels),
                    double(p.Pixels) / (800.0 * 600.0));
}

void BM_DemoFrame(benchmark::State& state)
{
    const T_DemoView& view = g_DemoViews[state.range(0)];
    state.SetLabel(std::string(view.Name) + (g_Recording ? " recording" : " gl"));
    DemoView_Place(view, Camera);
    for (int i = 0; i < 30; i++)
        Frame_Run();
    if (!g_Recording && std::getenv("DEMO_BENCH_SHOTS")) {
        const std::string path = std::string("demo_bench_") + view.Name + ".png";
        static_cast<CDX*>(Renderer)->Screenshot_Save(path.c_str());
    }
    if (!g_Recording && std::getenv("DEMO_BENCH_FILL"))
        Fill_Report(view.Name);
    std::vector<double> ms(600);
    for (auto _ : state) {
        for (double& frame : ms) {
            const auto begin = std::chrono::steady_clock::now();
            Frame_Run();
            frame = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["triangles"] = Renderer->PolyCount;
}
BENCHMARK(BM_DemoFrame)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The world pass alone (sky, terrain and objects: what Demo_Update draws before the fountain, rain and
// GUI) from the start view, read back like the frames above; the figure of a static terrain frame.
void BM_TerrainFrame(benchmark::State& state)
{
    if (g_Recording) {
        state.SkipWithError("GL only");
        return;
    }
    DemoView_Place(g_DemoViews[0], Camera);
    for (int i = 0; i < 30; i++)
        Frame_Run(); // the same clock, light and camera height as BM_DemoFrame's start view
    auto frame = [] {
        Renderer->RenderFlag_Set(0, true);
        Renderer->RenderFlag_Set(1, true);
        Renderer->ClearColor_Set(0, Outdoor.LightColor);
        Renderer->Render_Begin();
        Renderer->World_Set(0, 0, 0, 0, 0, 0);
        Renderer->View_Set(Camera.GetCameraMatrix());
        Renderer->Projection_SetPerspective(70.0f, 4, 3, 0.1f, Outdoor.ViewDistance, 0);
        Renderer->D3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
        Outdoor.Terrain_Render(&Camera);
        Renderer->View_Set(Camera.GetCameraMatrix());
        Outdoor.Terrain_Render_Objects(&Camera);
        Renderer->Render_End();
        static_cast<CDX*>(Renderer)->Screenshot_Read(g_Pixels.data());
    };
    std::vector<double> ms(300);
    for (auto _ : state) {
        for (double& one : ms) {
            const auto begin = std::chrono::steady_clock::now();
            frame();
            one = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
}
BENCHMARK(BM_TerrainFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the read-back of one 800 x 600 frame adds to each GL frame above.
void BM_FrameReadBack(benchmark::State& state)
{
    if (g_Recording) {
        state.SkipWithError("GL only");
        return;
    }
    for (auto _ : state)
        static_cast<CDX*>(Renderer)->Screenshot_Read(g_Pixels.data());
}
BENCHMARK(BM_FrameReadBack)->Unit(benchmark::kMillisecond);

// A folder holding the generated data by links, for the log and the ground textures.
void Data_Link(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (const char* item : {"World", "Sky", "Visual", "!final.bmp", "final.bmp", "dm.bmp"}) {
        std::error_code failure;
        std::filesystem::remove(folder / item, failure);
        std::filesystem::create_symlink(std::filesystem::path(DEMO_DATA) / item, folder / item, failure);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--recording") == 0)
            g_Recording = true;
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);

    const std::filesystem::path folder = std::filesystem::absolute("demo_bench_data");
    Data_Link(folder);
    if (!DemoViews_InitScene(folder.c_str(), g_Recording)) {
        std::fprintf(stderr, "demo_bench: no device\n");
        return 1;
    }
    // The earlier drawing order (the sky first, the terrain over it), for paired runs of one binary.
    if (std::getenv("DEMO_BENCH_SKY_FIRST"))
        Renderer->StencilBits = 0;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DemoViews_Shutdown();
    return 0;
}
