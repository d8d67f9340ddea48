// Sky benchmarks: Sun_Update (3660 colour evaluations and one upload), skycolor, and a GL sky frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/Camera.h"
#include "core/Renderer.h"
#include "sky/SkyDome.h"
#include "engine/sky/SkyTestSupport.h"

namespace {

void BM_SunUpdate(benchmark::State& state)
{
    T_RecordingRenderer renderer;
    CSkyDome sky;
    if (!renderer.Device() || !sky.Create(&renderer.dx)) {
        state.SkipWithError("no recording device");
        return;
    }
    float minute = 0;
    for (auto _ : state) {
        sky.Set_SunByTime(12, minute);
        minute = minute >= 59 ? 0 : minute + 1;
        sky.Sun_Update();
        benchmark::DoNotOptimize(sky.DomeVertices[0].Color);
    }
    state.SetItemsProcessed(state.iterations() * sky.DomeVertexCount);
}
BENCHMARK(BM_SunUpdate)->Unit(benchmark::kMicrosecond);

void BM_SkyColor(benchmark::State& state)
{
    CSkyDome sky;
    sky.Set_SunByTime(9, 0);
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sky.skycolor({1.0f, 0.3f + x, 0.5f}));
        x = x > 1 ? 0 : x + 0.001f;
    }
}
BENCHMARK(BM_SkyColor);

// One frame of the sky alone (dome, 800 stars, moon, sun flare, two cloud layers) on the off-screen
// OpenGL device, Present included so that the GL work is finished inside the measurement.
// range(0): 1 noon, 0 midnight (stars and moon drawn over a black dome); 2 an empty frame, the baseline of
// clear, present and read-back that the sky's share is measured against.
void BM_RenderGL(benchmark::State& state)
{
    if (!getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CDX dx;
    if (!dx.Device_Init(nullptr, 0, Test_Mode(), false, false, 0)) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    CSkyDome sky;
    sky.Create(&dx);
    sky.Stars.Link_Renderer(&dx);
    sky.Stars.Init(800);
    sky.Set_SunByTime(state.range(0) == 0 ? 0.0f : 12.0f, 0);
    sky.Sun_Update();
    char cloudPath[] = "sky_bench_cloud.tga";
    Test_WriteTGA(cloudPath, 256, 256, [](unsigned x, unsigned y) { return ((x ^ y) & 0xFF) << 24 | 0xFFFFFF; });
    const unsigned cloud = dx.Texture_AddToList(cloudPath, 0);
    for (int k = 0; k < 2; k++) {
        sky.CloudLayerOn[k] = true;
        sky.CloudTextures[k] = cloud;
    }
    CCamera camera;
    camera.Rotation = {-0.4f, 0.8f, 0.0f};
    for (auto _ : state) {
        dx.RenderFlag_Set(0, true);
        dx.Render_Begin();
        dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
        if (state.range(0) != 2)
            sky.Render(&dx, &camera);
        dx.Render_End();
    }
}
BENCHMARK(BM_RenderGL)->Arg(1)->Arg(0)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
