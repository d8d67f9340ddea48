// Collision benchmarks: moves of the walking player over floors, along walls and into corners,
// replayed from walks recorded before the timing starts, in the sample house and in one large sector
// of box rooms at several sizes, with the broad phase and against every triangle, and the rooms' moves
// shuffled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "core/Renderer.h"
#include "formats/WorldRooms.h"
#include "world/Collide.h"
#include "world/World.h"

namespace {

const T_Vector3D PLAYER = {0.4f, 0.9f, 0.4f}; // the walking camera of IndoorDemo
constexpr float STEP = 0.05f;                 // units per move: 3 units a second at 60 moves a second
constexpr unsigned MOVES = 2000;              // recorded per walk in the house
constexpr unsigned ROOMS_MOVES = 100000;      // recorded in the box rooms
constexpr unsigned ROOMS_COLUMNS = 5;         // rooms per row: about 1,340 triangles a row

struct T_Move {
    unsigned Sector;
    T_Vector3D From, To;
};

// A world loaded on the recording device, with its start view.
struct T_Level {
    CDX Dx;
    CCamera Camera;
    CWorld World;
    bool Loaded = false;
    T_Vector3D StartPosition = {}; // the world file's start view
    unsigned StartSector = 0;
    unsigned Rows = 0;             // rows of rooms of a box-rooms level

    explicit T_Level(std::string path)
    {
        Dx.Device_UseRecording(true);
        D3DDISPLAYMODE mode = {64, 64, 60, D3DFMT_X8R8G8B8};
        if (!Dx.Device_Init(nullptr, 0, mode, false, false, 0))
            return;
        World.SetRenderer(&Dx);
        // The file is taken relative to the folder part of the first argument.
        std::string file = path.substr(path.find_last_of('/') + 1);
        Loaded = World.Load(&path[0], &file[0], &Camera);
        StartPosition = Camera.Position;
        StartSector = World.CamSector;
    }
};
using T_House = T_Level;

T_House& House()
{
    static T_House house(QUENTA_SAMPLE_HOUSE);
    return house;
}

// The box-rooms level of rows rows of five rooms, written beside the benchmark on first use.
T_Level& Rooms(unsigned rows)
{
    static std::map<unsigned, T_Level*> levels;
    T_Level*& level = levels[rows];
    if (!level) {
        const std::string path = "./bench_rooms_" + std::to_string(rows) + ".wld";
        WorldFile_Write(path.c_str(), WorldSource_Rooms(rows, ROOMS_COLUMNS));
        level = new T_Level(path);
        level->Rows = rows;
    }
    return *level;
}

// A walker that records every move it makes, following the camera's sector through portals.
class CWalker {
public:
    // Every walk starts at the start view.
    explicit CWalker(T_Level& house) : House(house)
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

    // Walks towards target in x and z until there (or blocked, or after limit moves).
    void Walk_To(T_Vector3D target, unsigned limit)
    {
        for (unsigned i = 0; i < limit; ++i) {
            T_Vector3D way = target - Position;
            way.y = 0.0f;
            if (GetVectorLength(&way) < STEP)
                return;
            NormVector(&way);
            if (!Step(way * STEP))
                return;
        }
    }

    // Puts the player at p without a move, so that the next moves start there.
    void Place(T_Vector3D p) { Position = p; }

    T_Level& House;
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

// Room by room, over and over: falls from under the ceiling, circles on the floor, slides along a
// wall, pushes into a corner, climbs the stairs and leaves through the doorway along the corridor.
std::vector<T_Move> Walk_Rooms(T_Level& level)
{
    CWalker walker(level);
    const unsigned rows = level.Rows;
    for (unsigned room = 0; walker.Moves.size() < ROOMS_MOVES; ++room) {
        const unsigned index = room * 7 % (rows * ROOMS_COLUMNS); // 7 is prime to 5: all rooms, mixed
        const float ox = WORLDROOMS_ROOM * float(index % ROOMS_COLUMNS);
        const float oz = WORLDROOMS_ROW * float(index / ROOMS_COLUMNS);
        walker.Place({ox + 5.5f, 1.9f, oz + 5.0f});
        for (int i = 0; i < 20; ++i) // the fall, drifting a little
            walker.Step({0.01f, -0.1f, 0.0f});
        for (unsigned i = 0; i < 300; ++i) {
            const float angle = float(i) * 0.03f;
            walker.Step(T_Vector3D{std::cos(angle), 0.0f, std::sin(angle)} * STEP);
        }
        walker.Walk_To({ox + 9.0f, 0.0f, walker.Position.z}, 80);
        for (unsigned i = 0; i < 200; ++i) {
            const float along = (i / 50) % 2 ? -1.0f : 1.0f;
            walker.Step(T_Vector3D{0.4f, 0.0f, along} * STEP);
        }
        for (unsigned i = 0; i < 150; ++i)
            walker.Step(T_Vector3D{0.7f, 0.0f, -0.7f} * STEP);
        walker.Walk_To({ox + 0.6f, 0.0f, oz + 2.0f}, 250);
        for (unsigned i = 0; i < 120; ++i)
            walker.Step(T_Vector3D{1.0f, 0.0f, 0.0f} * STEP);
        walker.Walk_To({ox + 3.0f, 0.0f, oz + 6.0f}, 150);
        walker.Walk_To({ox + 3.0f, 0.0f, oz + 9.5f}, 100);
        walker.Walk_To({ox + 7.0f, 0.0f, oz + 9.5f}, 100);
    }
    walker.Moves.resize(ROOMS_MOVES);
    return walker.Moves;
}

void Bench_Replay(benchmark::State& state, T_Level& house, std::vector<T_Move> (*walk)(T_Level&), bool broadPhase)
{
    if (!house.Loaded) {
        state.SkipWithError("the world is not built (build IndoorDemo first for the sample house)");
        return;
    }
    const std::vector<T_Move> moves = walk(house);
    CCollide collide;
    collide.BroadPhase = broadPhase;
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
    state.counters["triangles"] = double(house.World.Sectors[moves.front().Sector].SolidCount);
}

void BM_Collide_Floor(benchmark::State& state) { Bench_Replay(state, House(), Walk_Floor, true); }
void BM_Collide_Wall(benchmark::State& state) { Bench_Replay(state, House(), Walk_Wall, true); }
void BM_Collide_Corner(benchmark::State& state) { Bench_Replay(state, House(), Walk_Corner, true); }
BENCHMARK(BM_Collide_Floor);
BENCHMARK(BM_Collide_Wall);
BENCHMARK(BM_Collide_Corner);

// The argument is the number of rows of rooms: 1 is the level of about 1,400 triangles, 8 about 10,700.
void BM_Collide_Rooms(benchmark::State& state)
{
    Bench_Replay(state, Rooms(unsigned(state.range(0))), Walk_Rooms, true);
}
void BM_Collide_Rooms_AllTriangles(benchmark::State& state)
{
    Bench_Replay(state, Rooms(unsigned(state.range(0))), Walk_Rooms, false);
}
// The same moves in a shuffled order: each one somewhere else, as when one CCollide serves many
// walkers in turn.
std::vector<T_Move> Walk_RoomsScattered(T_Level& level)
{
    std::vector<T_Move> moves = Walk_Rooms(level);
    std::shuffle(moves.begin(), moves.end(), std::mt19937(7));
    return moves;
}
void BM_Collide_RoomsScattered(benchmark::State& state)
{
    Bench_Replay(state, Rooms(unsigned(state.range(0))), Walk_RoomsScattered, true);
}
BENCHMARK(BM_Collide_Rooms)->Arg(1)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_Collide_RoomsScattered)->Arg(1)->Arg(8);
BENCHMARK(BM_Collide_Rooms_AllTriangles)->Arg(1)->Arg(2);

} // namespace

BENCHMARK_MAIN();
