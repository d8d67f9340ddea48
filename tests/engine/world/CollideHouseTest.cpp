// CCollide on seeded random geometry: walks through the generated sample house that must stay
// finite, inside the room that holds them and on its floor, moves among random triangles that
// must never end overlapping or beyond one the player started clear in front of, and random moves
// through the house and a large sector of box rooms that must end to the bit where they end when
// every triangle is tested.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "core/Renderer.h"
#include "formats/WorldRooms.h"
#include "world/Collide.h"
#include "world/World.h"

namespace {

const T_Vector3D PLAYER = {0.4f, 0.9f, 0.4f};
constexpr float TOLERANCE = 0.01f;

struct T_Box {
    T_Vector3D Min, Max;
};

// The box around a sector's vertices: a room of the house, walls, floor and ceiling.
T_Box Sector_Box(const T_Sector& sector)
{
    T_Box box = {sector.Vertices[0].Position, sector.Vertices[0].Position};
    for (uint32_t v = 1; v < sector.VertexCount; ++v) {
        const T_Vector3D& p = sector.Vertices[v].Position;
        box.Min = {std::fmin(box.Min.x, p.x), std::fmin(box.Min.y, p.y), std::fmin(box.Min.z, p.z)};
        box.Max = {std::fmax(box.Max.x, p.x), std::fmax(box.Max.y, p.y), std::fmax(box.Max.z, p.z)};
    }
    return box;
}

// A renderer on the recording device for the worlds of a test.
class CollideOnRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dx.Device_UseRecording(true);
        D3DDISPLAYMODE mode = {64, 64, 60, D3DFMT_X8R8G8B8};
        ASSERT_TRUE(Dx.Device_Init(nullptr, 0, mode, false, false, 0));
    }
    // Loads file from folder into world; the camera receives the start view.
    bool World_Load(CWorld& world, const char* folder, const char* file, CCamera& camera)
    {
        world.SetRenderer(&Dx);
        std::string base = folder, name = file;
        return world.Load(&base[0], &name[0], &camera);
    }
    CDX Dx;
};

using CollideHouse = CollideOnRecording;
using CollideBroadPhase = CollideOnRecording;

TEST_F(CollideHouse, RandomWalksStayFiniteInsideTheirRoomAndOnItsFloor)
{
    CWorld world;
    CCamera camera;
    ASSERT_TRUE(World_Load(world, QUENTA_INDOOR_DIR "/", "house.wld", camera));
    const T_Vector3D start = {camera.Position.x, PLAYER.y, camera.Position.z}; // standing in the start room
    const unsigned startSector = world.CamSector;

    std::mt19937 random(20261221);
    std::uniform_real_distribution<float> turn(-0.6f, 0.6f), pace(0.0f, 0.15f);
    CCollide collide;
    collide.Set_Gravity(0.0f, -0.06f, 0.0f);
    for (int walker = 0; walker < 24; ++walker) {
        T_Vector3D at = start;
        camera.Position = at;
        world.CamPos = at;
        world.CamSector = startSector;
        float heading = float(walker) * 0.7f;
        for (int move = 0; move < 600; ++move) {
            heading += turn(random);
            const T_Vector3D step = {std::sin(heading) * pace(random), 0.0f, std::cos(heading) * pace(random)};
            at = collide.GetPlayerWorldCollision(&world, world.CamSector, at, at + step, PLAYER);
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
                << "walker " << walker << " move " << move;
            camera.Position = at;
            world.Get_CamSektor(camera);
            const T_Box room = Sector_Box(world.Sectors[world.CamSector]);
            const bool inside = at.x >= room.Min.x - TOLERANCE && at.x <= room.Max.x + TOLERANCE &&
                                at.z >= room.Min.z - TOLERANCE && at.z <= room.Max.z + TOLERANCE &&
                                at.y >= room.Min.y + PLAYER.y - TOLERANCE && at.y <= room.Max.y - PLAYER.y + TOLERANCE;
            ASSERT_TRUE(inside) << "walker " << walker << " move " << move << " at (" << at.x << ", " << at.y << ", "
                                << at.z << ") in sector " << world.CamSector;
        }
    }
}

// A sector built in memory (the world does not own it) from triangles given as corner triples.
struct T_LooseSector {
    std::vector<T_Vertex_PNT2> Vertices;
    std::vector<uint16_t> Indices;
    T_Sector Sector = {};

    void World_Attach(CWorld& world)
    {
        Sector.VertexCount = uint32_t(Vertices.size());
        Sector.Vertices = Vertices.data();
        Sector.SolidCount = uint32_t(Indices.size() / 3);
        Sector.SolidTriangles = Indices.data();
        world.Sectors = &Sector;
        world.SectorCount = 1;
    }
};

// Where the segment from p to q meets the triangle's inside, if it does.
bool Segment_CrossesTriangle(T_Vector3D p, T_Vector3D q, T_Vector3D* corners)
{
    T_Plane plane;
    CalcPlane(&plane, &corners[0], &corners[1], &corners[2]);
    const float a = plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
    const float b = plane.a * q.x + plane.b * q.y + plane.c * q.z + plane.d;
    if (!(a > 0.0f && b < 0.0f))
        return false;
    T_Vector3D hit = p + (q - p) * (a / (a - b));
    return PointInPoly(hit, 3, corners);
}

TEST(CollideRandom, MovesAmongRandomTrianglesNeverEndInOrBeyondOneStartedClearOf)
{
    std::mt19937 random(977);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto Vector_Random = [&](float scale) { return T_Vector3D{unit(random), unit(random), unit(random)} * scale; };
    CCollide collide;
    int scenes = 0, straight = 0;
    for (int attempt = 0; scenes < 1500 && attempt < 20000; ++attempt) {
        // Six triangles around the start, each turned to face it; some of them slivers.
        T_LooseSector loose;
        std::vector<T_Vector3D> corners;
        const T_Vector3D from = Vector_Random(0.3f);
        for (int t = 0; t < 6; ++t) {
            const T_Vector3D centre = Vector_Random(2.5f);
            T_Vector3D c[3] = {centre + Vector_Random(2.0f), centre + Vector_Random(2.0f), centre + Vector_Random(2.0f)};
            if (t == 5)
                c[2] = c[0] + (c[1] - c[0]) * 0.5f; // zero area
            T_Plane plane;
            CalcPlane(&plane, &c[0], &c[1], &c[2]);
            if (plane.a * from.x + plane.b * from.y + plane.c * from.z + plane.d < 0.0f)
                std::swap(c[1], c[2]);
            for (const T_Vector3D& corner : c) {
                loose.Indices.push_back(uint16_t(loose.Vertices.size()));
                loose.Vertices.push_back({corner, {}, 0, 0, 0, 0});
                corners.push_back(corner);
            }
        }
        // Only starts clear of every triangle count.
        bool clear = true;
        for (size_t t = 0; t + 2 < corners.size() && clear; t += 3) {
            const T_Vector3D nearest = ClosestPointInPoly(corners[t] / PLAYER, corners[t + 1] / PLAYER,
                                                          corners[t + 2] / PLAYER, from / PLAYER);
            T_Vector3D gap = from / PLAYER - nearest;
            clear = GetVectorLength(&gap) > 1.01f;
        }
        if (!clear)
            continue;
        ++scenes;
        CWorld world; // holds no storage of its own: it leaves the sector alone
        loose.World_Attach(world);
        collide.Set_Gravity(0.0f, -0.05f, 0.0f);
        const T_Vector3D to = from + Vector_Random(2.0f);
        const T_Vector3D end = collide.GetPlayerWorldCollision(&world, 0, from, to, PLAYER);
        ASSERT_TRUE(std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z)) << "scene " << scenes;
        // A move that slid may have passed a triangle's edge and come back at its front from
        // behind, which one-sided triangles allow; a move of one iteration went straight.
        if (collide.TrianglesTested != loose.Indices.size() / 3)
            continue;
        ++straight;
        for (size_t t = 0; t + 3 < corners.size(); t += 3) { // the last one has no area
            T_Vector3D scaled[3] = {corners[t] / PLAYER, corners[t + 1] / PLAYER, corners[t + 2] / PLAYER};
            T_Plane plane;
            CalcPlane(&plane, &scaled[0], &scaled[1], &scaled[2]);
            T_Vector3D endScaled = end / PLAYER;
            // One-sided: a player that went past a triangle's edge may end overlapping its back.
            if (BackFace(&endScaled, &plane))
                continue;
            const T_Vector3D nearest = ClosestPointInPoly(scaled[0], scaled[1], scaled[2], endScaled);
            T_Vector3D gap = endScaled - nearest;
            EXPECT_GT(GetVectorLength(&gap), 0.999f) << "scene " << scenes << " ends overlapping triangle " << t / 3;
            EXPECT_FALSE(Segment_CrossesTriangle(from / PLAYER, end / PLAYER, scaled))
                << "scene " << scenes << " went through triangle " << t / 3;
        }
    }
    EXPECT_EQ(scenes, 1500);
    EXPECT_GT(straight, 300) << "too few moves went straight to test what they reached";
}

bool Bits_Same(const T_Vector3D& a, const T_Vector3D& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Seeded random moves from points in and around a random sector's box (a quarter of them next to
// one of its objects), of random length and direction, mostly with the walking player's radii and
// sometimes with random ones; each move runs with the broad phase and against every triangle.
void Moves_CompareWithEveryTriangle(CWorld& world, unsigned moves, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), signedUnit(-1.0f, 1.0f);
    CCollide broad, every;
    every.BroadPhase = false;
    unsigned blocked = 0;
    double testedBroad = 0.0, testedEvery = 0.0;
    for (unsigned move = 0; move < moves; ++move) {
        const unsigned sector = unsigned(random() % world.SectorCount);
        const T_Sector& room = world.Sectors[sector];
        const T_Box box = Sector_Box(room);
        T_Vector3D from = {box.Min.x - 0.5f + (box.Max.x - box.Min.x + 1.0f) * unit(random),
                           box.Min.y - 0.5f + (box.Max.y - box.Min.y + 1.0f) * unit(random),
                           box.Min.z - 0.5f + (box.Max.z - box.Min.z + 1.0f) * unit(random)};
        if (room.ObjectCount && move % 4 == 0) {
            const T_WorldObject& object = room.Objects[random() % room.ObjectCount];
            from = object.Position + T_Vector3D{signedUnit(random), signedUnit(random) + 1.0f, signedUnit(random)};
        }
        const float length = move % 8 == 0 ? 4.0f * unit(random) : 0.3f * unit(random);
        const T_Vector3D to = from + T_Vector3D{signedUnit(random), signedUnit(random), signedUnit(random)} * length;
        const T_Vector3D radius = move % 5 == 0
                                      ? T_Vector3D{0.1f + 2.0f * unit(random), 0.1f + 2.0f * unit(random),
                                                   0.1f + 2.0f * unit(random)}
                                      : PLAYER;
        const T_Vector3D a = broad.GetPlayerWorldCollision(&world, sector, from, to, radius);
        const T_Vector3D b = every.GetPlayerWorldCollision(&world, sector, from, to, radius);
        ASSERT_TRUE(Bits_Same(a, b)) << "move " << move << " in sector " << sector << " from (" << from.x << ", "
                                     << from.y << ", " << from.z << "): (" << a.x << ", " << a.y << ", " << a.z
                                     << ") against (" << b.x << ", " << b.y << ", " << b.z << ")";
        ASSERT_EQ(broad.Found, every.Found) << "move " << move;
        ASSERT_EQ(broad.Embedded, every.Embedded) << "move " << move;
        ASSERT_TRUE(Bits_Same(broad.NearestPolyHit, every.NearestPolyHit)) << "move " << move;
        T_Vector3D miss = b - (to + every.Gravity);
        blocked += GetVectorLength(&miss) > 1e-3f; // stopped or turned by a triangle
        testedBroad += broad.TrianglesTested;
        testedEvery += every.TrianglesTested;
    }
    // The comparison means something only when many moves meet triangles, and the broad phase
    // only when it leaves most of them out.
    EXPECT_GT(blocked, moves / 4);
    EXPECT_LT(testedBroad * 4.0, testedEvery);
}

TEST_F(CollideBroadPhase, RandomMovesEndToTheBitWhereTestingEveryTriangleEnds)
{
    CCamera camera;
    CWorld house;
    ASSERT_TRUE(World_Load(house, QUENTA_INDOOR_DIR "/", "house.wld", camera));
    Moves_CompareWithEveryTriangle(house, 10000, 31);

    CWorld rooms;
    ASSERT_TRUE(WorldFile_Write("collide_rooms.wld", WorldSource_Rooms(2, 5)));
    ASSERT_TRUE(World_Load(rooms, "./", "collide_rooms.wld", camera));
    ASSERT_EQ(rooms.SectorCount, 1u);
    Moves_CompareWithEveryTriangle(rooms, 10000, 32);
}

// The box-rooms level lifted by lift, written to file and loaded.
std::unique_ptr<CWorld> Rooms_Load(const char* file, float lift, CCamera& camera, CDX& dx)
{
    T_WorldSource source = WorldSource_Rooms(1, 5);
    for (T_WorldSourceVertex& vertex : source.Sectors[0].Vertices)
        vertex.Position.y += lift;
    auto world = std::make_unique<CWorld>();
    world->SetRenderer(&dx);
    std::string folder = "./", name = file;
    if (!WorldFile_Write(file, source) || !world->Load(&folder[0], &name[0], &camera))
        return nullptr;
    return world;
}

// Walks of short consecutive moves (what the broad phase keeps nearby triangles for) through the
// same places of two worlds that differ only in their height, with one pair of collisions: in
// turn, after the world walked last is gone and another loaded (perhaps at its addresses), and
// with the player's radii changing every 250 moves. Every move ends to the bit where testing every
// triangle ends.
TEST_F(CollideBroadPhase, WalksAcrossWorldsAndRadiiEndToTheBitWhereTestingEveryTriangleEnds)
{
    CCamera camera;
    std::unique_ptr<CWorld> low = Rooms_Load("collide_walk_low.wld", 0.0f, camera, Dx);
    std::unique_ptr<CWorld> high = Rooms_Load("collide_walk_high.wld", 0.3f, camera, Dx);
    ASSERT_TRUE(low && high);
    CCollide broad, every;
    every.BroadPhase = false;
    const T_Vector3D radii[] = {PLAYER, {0.3f, 0.7f, 0.3f}};
    struct T_Walker {
        T_Vector3D At[2]; // in the high world, then in the low one
        float Heading;
    };
    std::vector<T_Walker> walkers;
    for (int w = 0; w < 6; ++w) {
        const T_Vector3D start = {4.0f + 8.0f * float(w % 5), 1.5f, 4.0f + float(w) * 0.5f};
        walkers.push_back({{start, start}, float(w)});
    }
    std::mt19937 random(41);
    std::uniform_real_distribution<float> turn(-0.4f, 0.4f), pace(0.0f, 0.12f);
    unsigned blocked = 0;
    // Each walker in turn, first to last or last to first, in the high world and the low one or
    // in the low one only.
    const auto Walk = [&](unsigned moves, bool bothWorlds, bool lastFirst) {
        for (size_t w = 0; w < walkers.size(); ++w) {
            T_Walker& walker = walkers[lastFirst ? walkers.size() - 1 - w : w];
            for (unsigned move = 0; move < moves; ++move) {
                walker.Heading += turn(random);
                const T_Vector3D step = {std::sin(walker.Heading) * pace(random), 0.0f,
                                         std::cos(walker.Heading) * pace(random)};
                const T_Vector3D radius = radii[move / 250 % 2];
                for (int k = bothWorlds ? 0 : 1; k < 2; ++k) {
                    CWorld& world = k ? *low : *high;
                    T_Vector3D& at = walker.At[k];
                    const T_Vector3D a = broad.GetPlayerWorldCollision(&world, 0, at, at + step, radius);
                    const T_Vector3D b = every.GetPlayerWorldCollision(&world, 0, at, at + step, radius);
                    ASSERT_TRUE(Bits_Same(a, b)) << "move " << move << " in world " << k << " from (" << at.x
                                                 << ", " << at.y << ", " << at.z << ")";
                    ASSERT_TRUE(Bits_Same(broad.NearestPolyHit, every.NearestPolyHit)) << "move " << move;
                    const float wanted = std::hypot(step.x, step.z), got = std::hypot(b.x - at.x, b.z - at.z);
                    blocked += got < 0.9f * wanted; // stopped or turned by a wall or a step
                    at = a;
                }
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(Walk(600, true, false));
    // The low world, walked last, gone; in its place one as high as the other.
    low.reset();
    low = Rooms_Load("collide_walk_third.wld", 0.3f, camera, Dx);
    ASSERT_TRUE(low);
    ASSERT_NO_FATAL_FAILURE(Walk(300, false, true));
    EXPECT_GT(blocked, 500u) << "too few moves met walls and steps";
}

// A world file may hold coordinates that are not finite; the sector's list is then tested in full.
TEST_F(CollideBroadPhase, ASectorWithANaNVertexIsTestedInFullWithTheSameResults)
{
    T_WorldSource source = WorldSource_Rooms(1, 1);
    T_WorldSourceSector& sector = source.Sectors[0];
    const uint32_t first = uint32_t(sector.Vertices.size());
    sector.Vertices.push_back({{std::nanf(""), 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f});
    sector.Vertices.push_back({{1.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f});
    sector.Vertices.push_back({{2.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f});
    sector.Surfaces[0].Triangles.insert(sector.Surfaces[0].Triangles.begin(), {first, first + 1, first + 2, true});
    ASSERT_TRUE(WorldFile_Write("collide_nan.wld", source));
    CWorld world;
    CCamera camera;
    ASSERT_TRUE(World_Load(world, "./", "collide_nan.wld", camera));
    std::mt19937 random(5);
    std::uniform_real_distribution<float> inside(0.5f, 7.5f), step(-0.3f, 0.3f);
    CCollide broad, every;
    every.BroadPhase = false;
    for (int move = 0; move < 300; ++move) {
        const T_Vector3D from = {inside(random), 0.3f + inside(random) * 0.3f, inside(random)};
        const T_Vector3D to = from + T_Vector3D{step(random), step(random), step(random)};
        const T_Vector3D a = broad.GetPlayerWorldCollision(&world, 0, from, to, PLAYER);
        const T_Vector3D b = every.GetPlayerWorldCollision(&world, 0, from, to, PLAYER);
        ASSERT_TRUE(Bits_Same(a, b)) << "move " << move;
        ASSERT_EQ(broad.TrianglesTested, every.TrianglesTested) << "move " << move;
    }
}

} // namespace
