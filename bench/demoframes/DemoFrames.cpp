// The demo's frame benchmark views timed without Google Benchmark, so that one program runs on both
// platforms (the Windows build under Wine): the scene set-up once, then per view 30 frames to settle
// and 600 measured frames of Demo_Update at 16 ms of the manual clock, each frame read back so that
// its drawing has finished inside the measurement. Prints the median and the 90th percentile.
//   demo_frames [DATA_FOLDER]     the build's bin folder by default
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Demo.h"
#include "DemoViews.h"

// The demo's engine objects, in the program's order.
CDemoGUI DemoGUI;
CParticles Particles;
CRain Rain;
CLogfile Logfile;
CCamera Camera;
COutdoor Outdoor;
CGras Gras;
CSkinManager SkinManager;

int main(int argc, char** argv)
{
    if (!DemoViews_InitScene(argc > 1 ? argv[1] : DEMO_DATA, false)) {
        std::fprintf(stderr, "demo_frames: no device\n");
        return 1;
    }
    std::vector<uint32_t> pixels(800 * 600);
    auto frame = [&] {
        Shim_AdvanceClock(16);
        Demo_Update();
        static_cast<CDX*>(Renderer)->Screenshot_Read(pixels.data());
    };
    std::printf("view | median ms | p90 ms | triangles\n");
    for (const T_DemoView& view : g_DemoViews) {
        DemoView_Place(view, Camera);
        for (int i = 0; i < 30; i++)
            frame();
        std::vector<double> ms(600);
        for (double& time : ms) {
            const auto begin = std::chrono::steady_clock::now();
            frame();
            time = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%s | %.2f | %.2f | %u\n", view.Name, ms[ms.size() / 2], ms[ms.size() * 9 / 10],
            unsigned(Renderer->PolyCount));
    }
    // The read-back alone, which each frame above includes.
    std::vector<double> ms(200);
    for (double& time : ms) {
        const auto begin = std::chrono::steady_clock::now();
        static_cast<CDX*>(Renderer)->Screenshot_Read(pixels.data());
        time = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("read-back | %.2f | %.2f | -\n", ms[ms.size() / 2], ms[ms.size() * 9 / 10]);
    DemoViews_Shutdown();
    return 0;
}
