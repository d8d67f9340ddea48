// Draw overhead of the off-screen OpenGL device: user-pointer quads, static-buffer draws, redundant states.
#include "d3d9/GLDevice.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Each benchmark gets a fresh device from Device_Make on one shared GL context, prepares its
// vertices with Quad_Fill outside the timed loop, then draws inside it. The frame benchmarks clear
// first and end with Frame_Finish, so the cost of their draws is their time less that of the empty
// frame. The render state benchmark has no clear or read-back and counts state calls instead of
// frames.
struct T_Vertex {
    float x, y, z;
    D3DCOLOR colour;
};
// Must match the layout of T_Vertex, three floats and then the colour, as the draws pass
// sizeof(T_Vertex) as stride.
constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr unsigned WIDTH = 800, HEIGHT = 600;

// One hidden window and GL context for the whole run.
bool Context_Ready()
{
    // The static runs the set-up once and keeps its result: after a failure every later benchmark
    // is skipped without another try.
    static bool ready = [] {
        if (!std::getenv("DISPLAY"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        // SDL applies these attributes when the window is created, so they have to be set before
        // it.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return window && SDL_GL_CreateContext(window) != nullptr;
    }();
    return ready;
}

// Returns null once the state is marked as skipped; the caller must then return without entering
// its loop.
std::unique_ptr<CGLDevice> Device_Make(benchmark::State& state)
{
    if (!Context_Ready()) {
        state.SkipWithError("no GL context");
        return nullptr;
    }
    auto dev = std::make_unique<CGLDevice>(WIDTH, HEIGHT, 1);
    D3DMATRIX identity = Matrix_Identity();
    // With an identity projection, Quad_Fill can give positions from -1 to 1 directly.
    dev->SetTransform(D3DTS_PROJECTION, &identity);
    // The vertices have no normals, so their own colour is used unlit.
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetFVF(FVF);
    return dev;
}

// A small quad of the grid cell i of n x n, as a strip.
void Quad_Fill(T_Vertex* v, unsigned i, unsigned n)
{
    // For n = 100 the size is 0.02, or 8 x 6 pixels. Quad 250 is in column 50 of row 2, so x = 0
    // and y = -0.96.
    const float size = 2.0f / static_cast<float>(n);
    const float x = -1.0f + size * static_cast<float>(i % n), y = -1.0f + size * static_cast<float>((i / n) % n);
    // The product wraps at 32 bits and its upper 24 bits become the colour under full alpha: i = 1
    // gives 0xFF9E3779.
    const D3DCOLOR c = 0xFF000000u | (i * 2654435761u >> 8);
    v[0] = {x, y + size, 0.5f, c};
    v[1] = {x + size, y + size, 0.5f, c};
    v[2] = {x, y, 0.5f, c};
    v[3] = {x + size, y, 0.5f, c};
}

void Frame_Finish(CGLDevice& dev)
{
    dev.Present(nullptr, nullptr, nullptr, nullptr);
    uint32_t pixel;
    // Reading one frame back waits for the GPU (llvmpipe threads) so each iteration is a whole frame.
    static std::vector<uint32_t> frame(WIDTH * HEIGHT);
    dev.ReadPixels(frame.data());
    // Using a pixel keeps the compiler from dropping the read.
    benchmark::DoNotOptimize(pixel = frame[0]);
}
} // namespace

// Times are per frame (clear, draws, present, read-back of 800x600). The empty frame is the baseline.
static void BM_EmptyFrame(benchmark::State& state)
{
    auto dev = Device_Make(state);
    if (!dev)
        return;
    for (auto _ : state) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        Frame_Finish(*dev);
    }
}
// Real time, because rasterising on other threads does not show in this thread's CPU time.
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 DrawPrimitiveUP quads per frame.
static void BM_DrawPrimitiveUP_10000Quads(benchmark::State& state)
{
    auto dev = Device_Make(state);
    if (!dev)
        return;
    // Four vertices a quad; 10,000 quads fill the 100 x 100 grid exactly once.
    std::vector<T_Vertex> quads(4 * 10000);
    for (unsigned i = 0; i < 10000; ++i)
        Quad_Fill(&quads[4 * i], i, 100);
    for (auto _ : state) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (unsigned i = 0; i < 10000; ++i)
            dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, &quads[4 * i], sizeof(T_Vertex));
        Frame_Finish(*dev);
    }
}
BENCHMARK(BM_DrawPrimitiveUP_10000Quads)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 DrawIndexedPrimitive calls per frame from static buffers, switching streams like terrain sectors.
static void BM_DrawIndexedPrimitive_1000Static(benchmark::State& state)
{
    auto dev = Device_Make(state);
    if (!dev)
        return;
    constexpr unsigned BUFFERS = 16, QUADS = 64; // each buffer holds 64 quads; each draw draws one quad
    std::vector<IDirect3DVertexBuffer9*> buffers(BUFFERS);
    // The 16 buffers of 64 quads hold 1,024 in all, one for each cell of the 32 x 32 grid.
    for (unsigned b = 0; b < BUFFERS; ++b) {
        dev->CreateVertexBuffer(QUADS * 4 * sizeof(T_Vertex), D3DUSAGE_WRITEONLY, FVF, D3DPOOL_DEFAULT, &buffers[b],
                                nullptr);
        void* p = nullptr;
        buffers[b]->Lock(0, 0, &p, 0);
        for (unsigned q = 0; q < QUADS; ++q)
            Quad_Fill(static_cast<T_Vertex*>(p) + 4 * q, b * QUADS + q, 32);
        buffers[b]->Unlock();
    }
    IDirect3DIndexBuffer9* indices = nullptr;
    dev->CreateIndexBuffer(6 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr);
    // The same two triangles as Quad_Fill's strip, numbered from 0; each draw's base vertex moves
    // them to its quad.
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    void* p = nullptr;
    indices->Lock(0, 0, &p, 0);
    std::memcpy(p, idx, sizeof(idx));
    indices->Unlock();
    dev->SetIndices(indices);
    for (auto _ : state) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (unsigned i = 0; i < 1000; ++i) {
            // Set before every draw, but the buffer changes only every 64 draws, so the other
            // calls repeat the bound one.
            dev->SetStreamSource(0, buffers[(i / QUADS) % BUFFERS], 0, sizeof(T_Vertex));
            // Draw 70 uses buffer 1 with base vertex 4 * 6 = 24, so it reads vertices 24 to 27.
            dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<INT>(4 * (i % QUADS)), 0, 4, 0, 2);
        }
        Frame_Finish(*dev);
    }
    // Unbind first, so that the device no longer refers to the buffers when they are released.
    dev->SetStreamSource(0, nullptr, 0, 0);
    dev->SetIndices(nullptr);
    for (IDirect3DVertexBuffer9* b : buffers)
        b->Release();
    indices->Release();
}
BENCHMARK(BM_DrawIndexedPrimitive_1000Static)->Unit(benchmark::kMillisecond)->UseRealTime();

// SetRenderState with the value already set, then with alternating values; each followed by a draw.
static void BM_SetRenderState(benchmark::State& state)
{
    auto dev = Device_Make(state);
    if (!dev)
        return;
    const bool redundant = state.range(0) == 0;
    T_Vertex quad[4];
    Quad_Fill(quad, 0, 100);
    DWORD value = TRUE;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            dev->SetRenderState(D3DRS_ALPHABLENDENABLE, value);
            dev->SetRenderState(D3DRS_ZWRITEENABLE, value);
            dev->SetRenderState(D3DRS_ALPHATESTENABLE, value);
            // The value flips after each round of three calls. 100 rounds are even, so every
            // iteration starts with TRUE again and its draw sees FALSE.
            if (!redundant)
                value = !value;
        }
        // One draw follows all 300 state calls of an iteration.
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(T_Vertex));
    }
    // 100 rounds of three calls; the draw is not counted as an item, though its time is included.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 300);
    state.SetLabel(redundant ? "redundant" : "changing");
}
BENCHMARK(BM_SetRenderState)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
