// Renderer benchmarks: decoding texture images, and Font_Write on the recording and the OpenGL device.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"
#include "formats/ImageWriter.h"
#include "renderer/ImageLoad.h"

namespace {

std::vector<uint32_t> Pixels_Noise(unsigned width, unsigned height)
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    uint32_t state = 12345;
    for (uint32_t& p : pixels) {
        state = state * 1664525u + 1013904223u;
        p = 0xff000000u | (state >> 8 & 0x3f3f3f) | 0x808080u; // compressible but not flat
    }
    return pixels;
}

void BM_ImageDecode(benchmark::State& state)
{
    const E_ImageFormat format = E_ImageFormat(state.range(0));
    const char* names[] = {"tga", "tga-rle", "bmp", "png"};
    state.SetLabel(names[state.range(0)]);
    const std::vector<uint8_t> bytes = Image_Encode(format, 512, 512, Pixels_Noise(512, 512));
    T_Image image;
    const char* error = nullptr;
    for (auto _ : state) {
        if (!Image_Decode(bytes.data(), bytes.size(), &image, &error))
            state.SkipWithError(error);
        benchmark::DoNotOptimize(image.Pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512 * 4);
}
BENCHMARK(BM_ImageDecode)->DenseRange(0, 3);

// One 40-character line per iteration, on a 256 x 256 atlas.
void BM_FontWrite(benchmark::State& state)
{
    const bool recording = state.range(0) == 0;
    state.SetLabel(recording ? "recording" : "opengl");
    CDX dx;
    dx.Device_UseRecording(recording);
    if (!dx.Device_Init(nullptr, 0, D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8}, false, false, 0)) {
        state.SkipWithError("no device");
        return;
    }
    std::string path = "bench_font.png";
    File_Write(path, Image_Encode(E_ImageFormat::Png, 256, 256, Pixels_Noise(256, 256)));
    T_Font font{};
    font.Texture = dx.Texture_AddToList(&path[0]);
    dx.Font_Create(&font, 32, 255, 16, 16, 18, 256, 256);
    char line[] = "FPS: 60  Time: 14:5  PolyCount: 123456 ";
    dx.Projection_Set2D(800.0f, 600.0f);
    dx.VertexFormat_Set(5);
    dx.Render_Begin();
    unsigned lines = 0;
    for (auto _ : state) {
        dx.Font_Write(font, -390.0f, -290.0f + float(lines++ % 30) * 20.0f, line, 0xfff5f5ff, 0xff404070, 0.8f, 0.8f);
        if (recording && lines % 256 == 0) // the call log would grow without end
            static_cast<CRecordingDevice*>(dx.D3DDevice)->ClearLog();
    }
    dx.Render_End();
    state.SetItemsProcessed(int64_t(state.iterations()) * 40);
}
BENCHMARK(BM_FontWrite)->Arg(0)->Arg(1);

} // namespace
