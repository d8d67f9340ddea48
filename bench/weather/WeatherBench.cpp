// Weather benchmarks: CRain::Update + Render (1000 drops, 50 splashes) and CParticles::Render (200 particles).
// range(0): 0 the recording device, 1 the off-screen OpenGL device. On GL the frame is presented inside the
// measurement so the GL work is finished; BM_EmptyFrame is that frame's baseline without any effect.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "core/Renderer.h"
#include "engine/sky/SkyTestSupport.h"
#include "sky/Particles.h"
#include "sky/Rain.h"

namespace {

std::unique_ptr<CDX> Bench_Renderer(bool gl)
{
    if (!getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto dx = std::make_unique<CDX>();
    dx->Device_UseRecording(!gl);
    if (!dx->Device_Init(nullptr, 0, Test_Mode(), false, false, 0))
        return nullptr;
    return dx;
}

unsigned Bench_Sprite(CDX& dx)
{
    char path[] = "weather_bench_sprite.tga";
    Test_WriteTGA(path, 32, 32, [](unsigned x, unsigned y) { return Test_RoundSprite(x, y, 32, 255); });
    return dx.Texture_AddToList(path, 0);
}

// Begins a frame looking at the fountain with rain around the eye; the recording device's log is emptied
// so it does not grow across iterations.
void Bench_FrameBegin(CDX& dx, CCamera& camera, bool gl)
{
    if (!gl)
        static_cast<CRecordingDevice*>(dx.D3DDevice)->ClearLog();
    dx.RenderFlag_Set(0, true);
    dx.RenderFlag_Set(1, true);
    dx.Render_Begin();
    dx.World_Set(0, 0, 0, 0, 0, 0);
    dx.View_Set(camera.GetCameraMatrix());
    dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
    dx.RenderFlag_Set(7, false);
}

void BM_RainFrame(benchmark::State& state)
{
    const bool gl = state.range(0) == 1;
    auto dx = Bench_Renderer(gl);
    if (!dx) {
        state.SkipWithError("no device");
        return;
    }
    CRain rain;
    rain.Init(dx.get(), 1000, 50);
    rain.SplashTexture = Bench_Sprite(*dx);
    rain.RainOn = true;
    CCamera camera;
    camera.SetPosition(413.5f, 18.0f, 164.9f);
    for (int i = 0; i < rain.SplashCount; i++)
        rain.Splashes[i] = {413.0f + (i % 10) * 0.3f, 16.5f, 167.0f + (i / 10) * 0.5f, 0xA0606060};
    T_Vector3D low = camera.Position - T_Vector3D{5, 5, 5}, high = camera.Position + T_Vector3D{5, 10, 5};
    for (auto _ : state) {
        Bench_FrameBegin(*dx, camera, gl);
        rain.Update(&low, &high, 60.0f);
        rain.Render();
        dx->Render_End();
    }
}
BENCHMARK(BM_RainFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FountainFrame(benchmark::State& state)
{
    const bool gl = state.range(0) == 1;
    auto dx = Bench_Renderer(gl);
    if (!dx) {
        state.SkipWithError("no device");
        return;
    }
    CParticles particles;
    particles.Init(200);
    particles.SetRenderer(dx.get());
    particles.SetTexture(Bench_Sprite(*dx));
    particles.SetColor(0xff9090ff, 0, 200);
    particles.Set_StartUP_Radial({413.5f, 16.55f, 170.9f}, 1.0f, 0.0f, 3.0f);
    CCamera camera;
    camera.SetPosition(413.5f, 18.0f, 164.9f);
    for (auto _ : state) {
        Bench_FrameBegin(*dx, camera, gl);
        particles.Render();
        dx->Render_End();
    }
}
BENCHMARK(BM_FountainFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state)
{
    const bool gl = state.range(0) == 1;
    auto dx = Bench_Renderer(gl);
    if (!dx) {
        state.SkipWithError("no device");
        return;
    }
    CCamera camera;
    for (auto _ : state) {
        Bench_FrameBegin(*dx, camera, gl);
        dx->Render_End();
    }
}
BENCHMARK(BM_EmptyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
