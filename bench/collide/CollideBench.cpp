// Collision benchmarks in the sample house: moves of the walking player over floors, along walls and
// into corners, replayed from walks recorded before the timing starts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "core/Renderer.h"
#include "world/Collide.h"
#include "world/World.h"

namespace {

const T_Vector3D PLAYER = {0.4f, 0.9f, 0.4f}; // the walking camera of IndoorDemo
constexpr float STEP = 0.05f;                 // units per move: 3 units a second at 60 moves a second
constexpr unsigned MOVES = 2000;              // recorded per walk

struct T_Move {
    unsigned Sector;
    T_Vector3D From, To;
};

struct T_House {
    CDX Dx;
    CCamera Camera;
    CWorld World;
    bool Loaded = false;
    T_Vector3D StartPosition = {}; // the world file's start view
    unsigned StartSector = 0;

    T_House()
    {
        Dx.Device_UseRecording(true);
        D3DDISPLAYMODE mode = {64, 64, 60, D3DFMT_X8R8G8B8};
        if (!Dx.Device_Init(nullptr, 0, mode, false, false, 0))
            return;
        World.SetRenderer(&Dx);
        // The file is taken relative to the folder part of the first argument.
        char folder[] = QUENTA_SAMPLE_HOUSE;
        char file[] = "house.wld";
        Loaded = World.Load(folder, file, &Camera);
        StartPosition = Camera.Position;
        StartSector = World.CamSector;
    }
};

T_House& House()
{
    static T_House house;
    return house;
}

// A walker that records every move it makes, following the camera's sector through portals.
class CWalker {
public:
    // Every walk starts at the start view.
    explicit CWalker(T_House& house) : House(house)
    {
        Position = House.StartPosition;
        Sector = House.StartSector;
        House.World.CamSector = Sector;
        House.World.CamPos = Position;
        for (int i = 0; i < 60; ++i) // settle onto the floor
            Step({0.0f, 0.0f, 0.0f}, false);
    }

    // One move by offset; true when the player got at least a tenth of it.
    bool Step(T_Vector3D offset, bool record = true)
    {
        const T_Vector3D to = Position + offset;
        if (record)
            Moves.push_back({Sector, Position, to});
        const T_Vector3D reached = Collide.GetPlayerWorldCollision(&House.World, Sector, Position, to, PLAYER);
        T_Vector3D moved = reached - Position;
        moved.y = 0.0f;
        T_Vector3D wanted = offset;
        wanted.y = 0.0f;
        Position = reached;
        House.Camera.Position = Position;
        Sector = House.World.Get_CamSektor(House.Camera);
        return GetVectorLength(&moved) > 0.1f * GetVectorLength(&wanted);
    }

    // Walks along direction until blocked (or for at most limit moves).
    void Walk_UntilBlocked(T_Vector3D direction, unsigned limit, bool record)
    {
        for (unsigned i = 0; i < limit && Step(direction * STEP, record);)
            ++i;
    }

    T_House& House;
    CCollide Collide;
    T_Vector3D Position;
    unsigned Sector;
    std::vector<T_Move> Moves;
};

std::vector<T_Move> Walk_Floor(T_House& house)
{
    CWalker walker(house);
    for (unsigned i = 0; walker.Moves.size() < MOVES; ++i) {
        const float angle = float(i) * 0.05f; // a circle of about 2 units across
        walker.Step(T_Vector3D{std::cos(angle), 0.0f, std::sin(angle)} * STEP);
    }
    return walker.Moves;
}

std::vector<T_Move> Walk_Wall(T_House& house)
{
    CWalker walker(house);
    walker.Walk_UntilBlocked({-1.0f, 0.0f, 0.0f}, 400, false);
    // Pressed against the wall, back and forth along it.
    for (unsigned i = 0; walker.Moves.size() < MOVES; ++i) {
        const float along = (i / 40) % 2 ? -1.0f : 1.0f;
        walker.Step(T_Vector3D{-0.4f, 0.0f, along} * STEP);
    }
    return walker.Moves;
}

std::vector<T_Move> Walk_Corner(T_House& house)
{
    CWalker walker(house);
    walker.Walk_UntilBlocked({-1.0f, 0.0f, 0.0f}, 400, false);
    walker.Walk_UntilBlocked({0.0f, 0.0f, -1.0f}, 400, false);
    while (walker.Moves.size() < MOVES)
        walker.Step(T_Vector3D{-0.7f, 0.0f, -0.7f} * STEP);
    return walker.Moves;
}

void Bench_Replay(benchmark::State& state, std::vector<T_Move> (*walk)(T_House&))
{
    T_House& house = House();
    if (!house.Loaded) {
        state.SkipWithError("the sample house is not built (build IndoorDemo first)");
        return;
    }
    const std::vector<T_Move> moves = walk(house);
    CCollide collide;
    double triangles = 0.0;
    for (const T_Move& move : moves) {
        collide.GetPlayerWorldCollision(&house.World, move.Sector, move.From, move.To, PLAYER);
        triangles += collide.TrianglesTested;
    }
    size_t next = 0;
    for (auto _ : state) {
        const T_Move& move = moves[next];
        benchmark::DoNotOptimize(collide.GetPlayerWorldCollision(&house.World, move.Sector, move.From, move.To, PLAYER));
        next = next + 1 == moves.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["triangles/move"] = triangles / double(moves.size());
}

void BM_Collide_Floor(benchmark::State& state) { Bench_Replay(state, Walk_Floor); }
void BM_Collide_Wall(benchmark::State& state) { Bench_Replay(state, Walk_Wall); }
void BM_Collide_Corner(benchmark::State& state) { Bench_Replay(state, Walk_Corner); }
BENCHMARK(BM_Collide_Floor);
BENCHMARK(BM_Collide_Wall);
BENCHMARK(BM_Collide_Corner);

} // namespace

BENCHMARK_MAIN();
