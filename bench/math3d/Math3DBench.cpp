// Math3D inner-loop costs: frustum culling, point in polygon, closest point, placement.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Math3D.h"

namespace {

T_ViewFrustum Bench_Frustum()
{
    // A box-shaped frustum, -50..50 on each axis, normals out.
    T_ViewFrustum f = {{{1, 0, 0, -50}, {-1, 0, 0, -50}, {0, 1, 0, -50}, {0, -1, 0, -50}, {0, 0, 1, -50}, {0, 0, -1, -50}}};
    return f;
}

std::vector<T_Vector3D> Bench_Positions(int count)
{
    std::vector<T_Vector3D> positions;
    unsigned seed = 12345;
    for (int i = 0; i < count; ++i) {
        auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return float(seed >> 8) / float(1u << 24) * 200.0f - 100.0f; };
        positions.push_back({next(), next(), next()});
    }
    return positions;
}

void BM_IsBoxInFrustum(benchmark::State& state)
{
    T_ViewFrustum frustum = Bench_Frustum();
    std::vector<T_Vector3D> positions = Bench_Positions(1024);
    std::vector<T_BoundingData> boxes;
    for (const T_Vector3D& p : positions)
        boxes.push_back({{p.x - 2, p.y - 2, p.z - 2}, {p.x + 2, p.y + 2, p.z + 2}, p, 3.5f});
    for (auto _ : state)
        for (T_BoundingData& box : boxes)
            benchmark::DoNotOptimize(IsBoxInFrustum(&frustum, &box));
    state.SetItemsProcessed(state.iterations() * int64_t(boxes.size()));
}
BENCHMARK(BM_IsBoxInFrustum);

void BM_IsPlacedBoxInFrustum(benchmark::State& state)
{
    T_ViewFrustum frustum = Bench_Frustum();
    std::vector<T_Vector3D> positions = Bench_Positions(1024);
    T_BoundingData box = {{-2, -2, -2}, {2, 2, 2}, {0, 0, 0}, 3.5f};
    T_Vector3D angles = {0.3f, 1.2f, 0.0f};
    for (auto _ : state)
        for (T_Vector3D& p : positions) {
            benchmark::DoNotOptimize(IsBoxInFrustum(&frustum, &box, &p, &angles));
            benchmark::DoNotOptimize(IsBoundingInFrustum(&frustum, &box, &p, &angles));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(positions.size()) * 2);
}
BENCHMARK(BM_IsPlacedBoxInFrustum);

void BM_PointInPolyAndClosestPoint(benchmark::State& state)
{
    T_Vector3D quad[4] = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
    std::vector<T_Vector3D> points = Bench_Positions(1024);
    for (T_Vector3D& p : points)
        p.y = 0;
    for (auto _ : state)
        for (T_Vector3D& p : points) {
            benchmark::DoNotOptimize(PointInPoly(p, 4, quad));
            benchmark::DoNotOptimize(ClosestPointInPoly(quad[0], quad[1], quad[2], p));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()) * 2);
}
BENCHMARK(BM_PointInPolyAndClosestPoint);

} // namespace
