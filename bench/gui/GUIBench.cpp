// GUI benchmarks: the demo's five windows drawn per frame, and Message_Recieve per call.
// GUI_BENCH_FILL=1 prints the pixels each draw of one GL frame writes; GUI_BENCH_SHOT=1 saves that
// frame as gui_bench_screens.png in the working folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "DemoScreens.h"
#include "FillCount.h"
#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"
#include "gui/GUI.h"

namespace {

const char* const SCREENS[] = {"Chat", "Options", "Team", "Intro", "Video"};

// A renderer with the demo's GUI on it: all five windows shown, the demo's font atlas.
struct T_Scene {
    CDX Dx;
    T_Font Font{};
    T_DemoScreens Screens;
    CDemoGUI& Gui = Screens.Gui;

    bool Init(bool recording)
    {
        Dx.Device_UseRecording(recording);
        D3DDISPLAYMODE mode{800, 600, 60, D3DFMT_X8R8G8B8};
        Dx.Device_Init(nullptr, 0, mode, false, false, 0);
        if (!Dx.D3DDevice)
            return false;
        char atlas[] = QUENTA_DEMO_FONT_ATLAS;
        Font.Texture = Dx.Texture_AddToList(atlas);
        if (Font.Texture >= TEXTURE_NONE)
            return false;
        Dx.Font_Create(&Font, 32, 255, 16, 16, 18, 256, 256);
        Gui.SetRenderer(&Dx);
        Gui.Font = &Font;
        Gui.Text.Font = &Font;
        Screens.Build();
        for (const char* name : SCREENS)
            DemoScreens_Show(Gui, name);
        return true;
    }

    // The demo's 2D state (no lighting, no depth test, no culling) and its windows, as the demo's
    // overlay draws them.
    void Frame()
    {
        Dx.Render_Begin();
        Gui.Screens_Draw();
        Dx.Render_End();
    }
};

void BM_DemoScreens_Recording(benchmark::State& state)
{
    T_Scene scene;
    if (!scene.Init(true)) {
        state.SkipWithError("no recording device or font");
        return;
    }
    auto* device = static_cast<CRecordingDevice*>(scene.Dx.D3DDevice);
    size_t draws = 0;
    for (auto _ : state) {
        scene.Frame();
        state.PauseTiming();
        draws = device->Draws().size();
        device->ClearLog(); // the log would otherwise grow without bound
        state.ResumeTiming();
    }
    state.counters["draws/frame"] = double(draws);
}
BENCHMARK(BM_DemoScreens_Recording)->Unit(benchmark::kMicrosecond);

void BM_DemoScreens_GL(benchmark::State& state)
{
    T_Scene scene;
    if (!scene.Init(false)) {
        state.SkipWithError("no off-screen OpenGL device or font");
        return;
    }
    static bool counted = false; // the benchmark library may call this more than once
    if (std::getenv("GUI_BENCH_FILL") && !counted) { // the pixels each draw of one frame writes
        counted = true;
        IDirect3DDevice9* inner = scene.Dx.D3DDevice;
        CFillCountDevice counter(inner);
        scene.Dx.D3DDevice = &counter;
        scene.Frame();
        scene.Dx.D3DDevice = inner;
        uint64_t total = 0, blended = 0;
        for (const T_FillDraw& draw : counter.Draws) {
            std::printf("fill gui | %s | %u primitives | %llu pixels\n", draw.Blend ? "blended" : "opaque",
                        draw.Primitives, static_cast<unsigned long long>(draw.Pixels));
            total += draw.Pixels;
            blended += draw.Blend ? draw.Pixels : 0;
        }
        std::printf("fill gui: %zu draws, %.2f screens written, %.2f blended\n", counter.Draws.size(),
                    double(total) / (800.0 * 600.0), double(blended) / (800.0 * 600.0));
    }
    static bool shot = false;
    if (std::getenv("GUI_BENCH_SHOT") && !shot) { // the frame measured, for a before/after comparison
        shot = true;
        scene.Frame();
        scene.Dx.Screenshot_Save("gui_bench_screens.png");
    }
    for (auto _ : state)
        scene.Frame();
}
BENCHMARK(BM_DemoScreens_GL)->Unit(benchmark::kMillisecond);

// The same frame without the GUI: the clear and the present every GUI frame above includes.
void BM_EmptyFrame_GL(benchmark::State& state)
{
    T_Scene scene;
    if (!scene.Init(false)) {
        state.SkipWithError("no off-screen OpenGL device or font");
        return;
    }
    for (auto _ : state) {
        scene.Dx.Render_Begin();
        scene.Dx.Render_End();
    }
}
BENCHMARK(BM_EmptyFrame_GL)->Unit(benchmark::kMillisecond);

// Held on the "Video" window's last slider (the longest search: every check box and slider before
// it), on the window's face, and off every window.
void BM_MessageRecieve(benchmark::State& state)
{
    T_Scene scene;
    if (!scene.Init(true)) {
        state.SkipWithError("no recording device or font");
        return;
    }
    const float points[3][2] = {{430 + 50, 187.5f + 80}, {400, 300}, {20, 20}};
    scene.Gui.MouseX = points[state.range(0)][0];
    scene.Gui.MouseY = points[state.range(0)][1];
    scene.Gui.Mouse_SetKeys(true, false, false, false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Gui.Message_Recieve());
}
BENCHMARK(BM_MessageRecieve)->Arg(0)->Arg(1)->Arg(2);

} // namespace

BENCHMARK_MAIN();
