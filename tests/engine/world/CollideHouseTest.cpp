// CCollide on seeded random geometry: walks through the generated sample house that must stay
// finite, inside the room that holds them and on its floor, and moves among random triangles that
// must never end overlapping or beyond one the player started clear in front of.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "core/Renderer.h"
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

TEST(CollideHouse, RandomWalksStayFiniteInsideTheirRoomAndOnItsFloor)
{
    CDX dx;
    dx.Device_UseRecording(true);
    D3DDISPLAYMODE mode = {64, 64, 60, D3DFMT_X8R8G8B8};
    ASSERT_TRUE(dx.Device_Init(nullptr, 0, mode, false, false, 0));
    CWorld world;
    world.SetRenderer(&dx);
    CCamera camera;
    std::string folder = QUENTA_INDOOR_DIR "/";
    char file[] = "house.wld";
    ASSERT_TRUE(world.Load(&folder[0], file, &camera));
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

} // namespace
