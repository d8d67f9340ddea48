// Model benchmarks: loading a model block and a model file, posing a joint chain, drawing on GL.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Math3D.h"
#include "core/Renderer.h"
#include "formats/ModelWriter.h"
#include "model/QuentaModel.h"
#include "win32/Win32Core.h"

namespace {

// meshes grids of side x side vertices, two triangles per cell.
T_ModelSource Bench_Model(unsigned meshes, unsigned side)
{
    T_ModelSource model;
    model.Materials.resize(2);
    model.Materials[0].Texture = "ab";
    model.Materials[1].Texture = "cd";
    for (unsigned m = 0; m < meshes; ++m) {
        T_ModelSourceMesh mesh;
        mesh.MaterialID = m % 2;
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                mesh.Vertices.push_back({{x / float(side) - 0.5f, y / float(side) - 0.5f, 1.0f + m * 0.01f},
                                         {0, 0, -1}, x / float(side), y / float(side)});
        for (unsigned y = 0; y + 1 < side; ++y)
            for (unsigned x = 0; x + 1 < side; ++x) {
                const uint16_t a = uint16_t(y * side + x), b = uint16_t(a + 1), c = uint16_t(a + side),
                               d = uint16_t(c + 1);
                mesh.Indices.insert(mesh.Indices.end(), {a, c, b, b, c, d});
            }
        model.Meshes.push_back(mesh);
    }
    model.Bounds = {{-0.5f, -0.5f, 1}, {0.5f, 0.5f, 1.1f}, {0, 0, 1.05f}, 0.75f};
    return model;
}

void BM_ModelBlock_Load(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    ModelBlock_Append(bytes, Bench_Model(4, 64));
    for (auto _ : state) {
        FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
        CQuentaModel model;
        benchmark::DoNotOptimize(model.LoadDataPart(stream));
        std::fclose(stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ModelBlock_Load);

void BM_ModelFile_Load(benchmark::State& state)
{
    ModelFile_Write("model_bench.q3m", Bench_Model(4, 64));
    const int64_t size = [] {
        std::vector<uint8_t> bytes;
        ModelFile_Append(bytes, Bench_Model(4, 64));
        return int64_t(bytes.size());
    }();
    char path[] = "model_bench.q3m";
    for (auto _ : state) {
        CQuentaModel model;
        benchmark::DoNotOptimize(model.LoadModel(nullptr, path, 1.0f, nullptr));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_ModelFile_Load);

// A chain of joints, each with 30 rotation keys, posed at a moving time.
void BM_SetAnimationPos(benchmark::State& state)
{
    const int joints = int(state.range(0));
    std::vector<std::vector<T_JointKey>> keys(static_cast<size_t>(joints));
    std::vector<T_Joint> skeleton(static_cast<size_t>(joints));
    for (int j = 0; j < joints; ++j) {
        for (int k = 0; k < 30; ++k)
            keys[j].push_back({0u, k * 100.0f, {0.1f * k, 0.05f * j, std::sin(0.3f * k)}});
        T_Joint& joint = skeleton[size_t(j)];
        joint = {};
        joint.RotationKeyCount = 30;
        joint.RotationKeys = keys[j].data();
        joint.Parent = j - 1;
        Matrix_SetIdentity(&joint.BindMatrix);
        Matrix_SetIdentity(&joint.RelativeMatrix);
        joint.RelativeMatrix.m[13] = 1.0f;
    }
    CModel model;
    model.Animated = true;
    model.Loop = true;
    model.Joints = skeleton.data();
    model.JointCount = joints;
    Shim_SetManualClock(true, 0);
    model.SetAnimationSequenz(0.0f, 2900.0f);
    model.ResetAnimation(0.0f);
    for (auto _ : state) {
        Shim_AdvanceClock(16);
        benchmark::DoNotOptimize(model.SetAnimationPos());
    }
    Shim_SetManualClock(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * joints);
}
BENCHMARK(BM_SetAnimationPos)->Arg(16)->Arg(64);

// RenderModel per frame on the off-screen OpenGL device: 4 meshes of 64 x 64 vertices.
void BM_RenderModel_GL(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CDX dx;
    D3DDISPLAYMODE mode{640, 480, 60, D3DFMT_X8R8G8B8};
    if (!dx.Device_Init(nullptr, 0, mode, false, false, 0)) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    std::vector<uint8_t> bytes;
    ModelBlock_Append(bytes, Bench_Model(4, 64));
    FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    CQuentaModel model;
    model.Renderer = &dx;
    model.LoadDataPart(stream);
    std::fclose(stream);
    dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 10.0f, 0);
    uint64_t triangles = 0;
    for (auto _ : state) {
        dx.Render_Begin();
        dx.VertexFormat_Set(3);
        model.RenderModel();
        dx.Render_End();
        for (uint32_t m = 0; m < model.MeshCount; ++m)
            triangles += model.Meshes[m].FaceCount;
    }
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderModel_GL)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
