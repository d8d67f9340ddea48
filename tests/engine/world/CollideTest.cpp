// CCollide on small worlds written with the world writer and loaded on the recording device, and
// the swept-sphere triangle tests on plain arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "core/Renderer.h"
#include "formats/WorldWriter.h"
#include "support/Expect3D.h"
#include "world/Collide.h"
#include "world/World.h"

namespace {

constexpr float EPSILON = 0.00001f;                // the collision's epsilon, ellipsoid units
const T_Vector3D PLAYER = {0.4f, 0.9f, 0.4f};      // the walking camera's radii
const T_Vector3D ZERO = {0.0f, 0.0f, 0.0f};

// A solid square of half size half around centre, facing along normal.
void Quad_Add(T_WorldSourceSector& sector, T_Vector3D centre, T_Vector3D normal, float half)
{
    T_Vector3D u = std::fabs(normal.y) > 0.9f ? T_Vector3D{1.0f, 0.0f, 0.0f} : T_Vector3D{0.0f, 1.0f, 0.0f};
    const T_Vector3D v = CrossProduct(normal, u);
    u = CrossProduct(v, normal);
    const T_Vector3D corners[4] = {centre + (u + v) * -half, centre + (u - v) * half, centre + (u + v) * half,
                                   centre + (v - u) * half};
    WorldSector_AddQuad(sector, 0, corners, normal, true);
}

// A model of one box mesh, its triangles facing outward, bounds around the box.
T_ModelSource Model_Box(T_Vector3D min, T_Vector3D max)
{
    T_ModelSource model;
    model.Materials.emplace_back();
    T_ModelSourceMesh mesh;
    T_Vector3D points[36];
    T_Vector3D position = ZERO, angles = ZERO;
    BBoxToFacePoints(&min, &max, &position, &angles, points);
    for (uint16_t i = 0; i < 36; ++i) {
        mesh.Vertices.push_back({points[i], {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f});
        mesh.Indices.push_back(i);
    }
    model.Meshes.push_back(mesh);
    model.Bounds.Min = min;
    model.Bounds.Max = max;
    model.Bounds.Center = (min + max) * 0.5f;
    T_Vector3D half = (max - min) * 0.5f;
    model.Bounds.Radius = GetVectorLength(&half);
    return model;
}

// One material and one empty sector; tests add the quads and objects they need.
T_WorldSource World_Empty()
{
    T_WorldSource source;
    source.Materials.emplace_back();
    source.Sectors.emplace_back();
    return source;
}

// A wall in the plane x = 2 facing -x, 20 units square.
T_WorldSource World_Wall()
{
    T_WorldSource source = World_Empty();
    Quad_Add(source.Sectors[0], {2.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 10.0f);
    return source;
}

bool Vector_Same(const T_Vector3D& a, const T_Vector3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

class CollideWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dx.Device_UseRecording(true);
        D3DDISPLAYMODE mode = {64, 64, 60, D3DFMT_X8R8G8B8};
        ASSERT_TRUE(Dx.Device_Init(nullptr, 0, mode, false, false, 0));
        World.SetRenderer(&Dx);
    }

    // Writes source into the test's build folder and loads it.
    void World_Build(const T_WorldSource& source)
    {
        const std::string file = std::string("collide_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".wld";
        ASSERT_TRUE(WorldFile_Write(file.c_str(), source));
        char folder[] = "./";
        ASSERT_TRUE(World.Load(folder, const_cast<char*>(file.c_str()), &Camera));
    }

    T_Vector3D Move(T_Vector3D from, T_Vector3D to, T_Vector3D radius = PLAYER)
    {
        return Collide.GetPlayerWorldCollision(&World, 0, from, to, radius);
    }

    CDX Dx;
    CCamera Camera;
    CWorld World;
    CCollide Collide;
};

TEST_F(CollideWorldTest, MovementThroughEmptySpaceEndsEpsilonShortOfDestinationWithGravity)
{
    World_Build(World_Empty());
    struct Case {
        T_Vector3D Gravity, From, To, Expected;
    };
    // Along one axis the epsilon of ellipsoid space is epsilon times that axis's radius.
    const Case cases[] = {
        {{0.0f, -0.05f, 0.0f}, {1.0f, 5.0f, 2.0f}, {1.0f, 5.0f, 2.0f}, {1.0f, 5.0f - 0.05f + EPSILON * 0.9f, 2.0f}},
        {{0.0f, 0.0f, 0.0f}, {1.0f, 5.0f, 2.0f}, {2.5f, 5.0f, 2.0f}, {2.5f - EPSILON * 0.4f, 5.0f, 2.0f}},
        {{0.0f, 0.0f, 0.0f}, {1.0f, 5.0f, 2.0f}, {1.0f, 5.0f, -1.0f}, {1.0f, 5.0f, -1.0f + EPSILON * 0.4f}},
        {{0.0f, -0.5f, 0.0f}, {1.0f, 5.0f, 2.0f}, {1.0f, 6.0f, 2.0f}, {1.0f, 5.5f - EPSILON * 0.9f, 2.0f}},
    };
    for (const Case& c : cases) {
        Collide.Set_Gravity(c.Gravity.x, c.Gravity.y, c.Gravity.z);
        EXPECT_TRUE(Vector_Near(Move(c.From, c.To), c.Expected, 1e-6f)) << "to " << c.To.x << " " << c.To.y << " " << c.To.z;
        EXPECT_FALSE(Collide.Found);
    }
}

TEST_F(CollideWorldTest, NoMovementWithoutGravityReturnsTheDestinationUntested)
{
    // Standing inside a wall: a test would push the player out.
    World_Build(World_Wall());
    Collide.Set_Gravity(0.0f, 0.0f, 0.0f);
    const T_Vector3D at = {1.87f, 1.3f, -0.9f};
    EXPECT_TRUE(Vector_Same(Move(at, at), at));
    EXPECT_EQ(Collide.TrianglesTested, 0u);
    EXPECT_FALSE(Collide.Embedded);
}

TEST_F(CollideWorldTest, WallStopsStraightMovementSlidesObliqueAndLetsMovementFromBehindPass)
{
    World_Build(World_Wall());
    Collide.Set_Gravity(0.0f, 0.0f, 0.0f);
    const float touching = 2.0f - PLAYER.x; // centre of a player touching the wall
    struct Case {
        const char* Name;
        T_Vector3D From, To, Expected;
        float Tolerance;
    };
    const Case cases[] = {
        {"straight", {0.0f, 1.0f, 0.0f}, {5.0f, 1.0f, 0.0f}, {touching, 1.0f, 0.0f}, 1e-4f},
        // Contact at z = 1.6, then the rest of the movement runs along the wall.
        {"oblique", {0.0f, 1.0f, 0.0f}, {3.0f, 1.0f, 3.0f}, {touching, 1.0f, 3.0f}, 1e-4f},
        {"oblique down the wall", {0.0f, 1.0f, 0.0f}, {4.0f, 1.0f, -1.0f}, {touching, 1.0f, -1.0f}, 1e-4f},
        {"stopping short of it", {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, 1e-4f},
        {"from behind", {4.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1e-4f},
    };
    for (const Case& c : cases) {
        const T_Vector3D result = Move(c.From, c.To);
        EXPECT_TRUE(Vector_Near(result, c.Expected, c.Tolerance)) << c.Name;
        if (c.From.x < 2.0f) {
            EXPECT_LE(result.x, touching) << c.Name << ": the player's surface passed the wall";
        }
    }
}

TEST_F(CollideWorldTest, PlayerStandsAndWalksOnAFloorUnderGravity)
{
    T_WorldSource source = World_Empty();
    Quad_Add(source.Sectors[0], {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 20.0f);
    World_Build(source);
    // Dropped from 0.1 above the floor: lands, then stays put.
    T_Vector3D at = {0.0f, PLAYER.y + 0.1f, 0.0f};
    for (int call = 0; call < 3; ++call)
        at = Move(at, at);
    EXPECT_NEAR(at.y, PLAYER.y, 1e-4f);
    const T_Vector3D landed = at;
    for (int call = 0; call < 200; ++call) {
        at = Move(at, at);
        ASSERT_GE(at.y, PLAYER.y) << "sank into the floor at call " << call;
    }
    EXPECT_TRUE(Vector_Near(at, landed, 1e-5f));
    // Walking: the whole horizontal step is kept, the height too.
    for (int call = 0; call < 50; ++call)
        at = Move(at, at + T_Vector3D{0.1f, 0.0f, 0.05f});
    EXPECT_TRUE(Vector_Near(at, {5.0f, PLAYER.y, 2.5f}, 1e-3f));
}

TEST_F(CollideWorldTest, WalkingOverTheEdgesBetweenFloorTrianglesKeepsTheWholeStep)
{
    // A floor of unit quads; the player walks right above the edges between them, along them and
    // across them, under gravity.
    T_WorldSource source = World_Empty();
    for (int x = -6; x < 6; ++x)
        for (int z = -6; z < 6; ++z)
            Quad_Add(source.Sectors[0], {x + 0.5f, 0.0f, z + 0.5f}, {0.0f, 1.0f, 0.0f}, 0.5f);
    World_Build(source);
    struct Case {
        const char* Name;
        T_Vector3D From, Step;
    };
    const Case cases[] = {
        {"along an edge", {-4.0f, PLAYER.y, 0.0f}, {0.05f, 0.0f, 0.0f}},
        {"across edges", {0.0f, PLAYER.y, -4.0f}, {0.0f, 0.0f, 0.05f}},
        {"over corners", {-4.0f, PLAYER.y, -4.0f}, {0.05f, 0.0f, 0.05f}},
    };
    for (const Case& c : cases) {
        T_Vector3D at = c.From;
        for (int move = 0; move < 160; ++move)
            at = Move(at, at + c.Step);
        EXPECT_TRUE(Vector_Near(at, c.From + c.Step * 160.0f, 0.01f)) << c.Name;
    }
}

// The top and four sides of the box min..max, facing out.
void Box_Add(T_WorldSourceSector& sector, T_Vector3D a, T_Vector3D b)
{
    const T_Vector3D faces[5][4] = {
        {{a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}},
        {{a.x, a.y, a.z}, {a.x, b.y, a.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}},
        {{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}},
        {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}},
        {{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}},
    };
    const T_Vector3D outward[5] = {{0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int f = 0; f < 5; ++f)
        WorldSector_AddQuad(sector, 0, faces[f], outward[f], true);
}

TEST_F(CollideWorldTest, WalkingClimbsLowStepsAndIsStoppedByHighOnes)
{
    struct Case {
        const char* Name;
        float Rise;   // of each of the five steps, 0.3 deep, from z = 1
        bool Climbs;
    };
    const Case cases[] = {{"steps of 0.2", 0.2f, true}, {"steps of 0.35", 0.35f, true}, {"steps of 1.0", 1.0f, false}};
    for (const Case& c : cases) {
        T_WorldSource source = World_Empty();
        Quad_Add(source.Sectors[0], {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 20.0f);
        for (int i = 0; i < 5; ++i)
            Box_Add(source.Sectors[0], {-2.0f, 0.0f, 1.0f + 0.3f * i}, {2.0f, c.Rise * (i + 1), 10.0f});
        CWorld world;
        world.SetRenderer(&Dx);
        char folder[] = "./";
        char file[] = "collide_steps.wld";
        ASSERT_TRUE(WorldFile_Write(file, source));
        ASSERT_TRUE(world.Load(folder, file, &Camera));
        // 200 walking moves of 0.05 along +z under the default gravity, as the demo does them.
        T_Vector3D at = {0.0f, PLAYER.y + 0.01f, 0.0f};
        for (int move = 0; move < 200; ++move)
            at = Collide.GetPlayerWorldCollision(&world, 0, at, at + T_Vector3D{0.0f, 0.0f, 0.05f}, PLAYER);
        const float top = 5.0f * c.Rise + PLAYER.y;
        if (c.Climbs) {
            EXPECT_NEAR(at.y, top, 1e-3f) << c.Name;
            // The 10 units walked, less what the climb took, end past the top step at z = 2.2.
            EXPECT_GT(at.z, 8.0f) << c.Name << ": walks on after the top step";
        } else {
            EXPECT_NEAR(at.y, PLAYER.y, 1e-3f) << c.Name;
            EXPECT_NEAR(at.z, 1.0f - PLAYER.z, 1e-3f) << c.Name << ": stands before the first step";
        }
    }
}

TEST_F(CollideWorldTest, OverlappedEdgePushesThePlayerOffTheEdge)
{
    // A knee-high box (its top tested first) whose top edge the player, standing beside it,
    // overlaps. Pushed out along the top's normal it would rise only a little per iteration and
    // end caught at the source, still overlapping the box.
    const T_Vector3D boxMin = {1.0f, 0.0f, -1.0f}, boxMax = {2.0f, 0.8f, 1.0f};
    T_WorldSource source = World_Empty();
    Quad_Add(source.Sectors[0], {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 20.0f);
    Box_Add(source.Sectors[0], boxMin, boxMax);
    World_Build(source);
    const T_Vector3D from = {1.0f - 0.39f, PLAYER.y, 0.0f};
    for (const T_Vector3D step : {T_Vector3D{0.05f, 0.0f, 0.0f}, T_Vector3D{0.0f, 0.0f, 0.05f}}) {
        const T_Vector3D result = Move(from, from + step);
        EXPECT_FALSE(Vector_Same(result, from)) << "caught at the source";
        // The box's point nearest to the player, in ellipsoid units from its centre.
        const T_Vector3D nearest = {std::fmax(boxMin.x, std::fmin(result.x, boxMax.x)),
                                    std::fmax(boxMin.y, std::fmin(result.y, boxMax.y)),
                                    std::fmax(boxMin.z, std::fmin(result.z, boxMax.z))};
        T_Vector3D gap = (result - nearest) / PLAYER;
        EXPECT_GE(GetVectorLength(&gap), 1.0f) << "still overlapping the box";
        EXPECT_NEAR(result.z, step.z, 1e-3f) << "the movement along the box";
    }
}

TEST_F(CollideWorldTest, PlayerExactlyTouchingAPlaneIsStoppedByIt)
{
    // At a distance of exactly one radius the contact is at distance 0 along the movement; left
    // unrecorded, the player would sink into the floor or walk through the wall.
    T_WorldSource source = World_Wall();
    Quad_Add(source.Sectors[0], {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 20.0f);
    World_Build(source);
    struct Case {
        const char* Name;
        T_Vector3D From, To;
    };
    const Case cases[] = {
        {"standing on the floor", {0.0f, 0.9f, 0.0f}, {0.0f, 0.9f, 0.0f}},
        {"walking into the wall", {2.0f - 0.4f, 1.0f, 0.0f}, {5.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const T_Vector3D result = Move(c.From, c.To);
        EXPECT_GE(result.y, PLAYER.y) << c.Name;
        EXPECT_LE(result.x, 2.0f - PLAYER.x) << c.Name;
    }
    // Touching is no grip: moving away from the wall and off the floor are not held back.
    Collide.Set_Gravity(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Vector_Near(Move({1.6f, 0.9f, 0.0f}, {1.0f, 1.5f, 0.0f}), {1.0f, 1.5f, 0.0f}, 1e-4f));
}

TEST_F(CollideWorldTest, OverlappedWallPushesThePlayerOutToEpsilonBeyondIt)
{
    World_Build(World_Wall());
    Collide.Set_Gravity(0.0f, 0.0f, 0.0f);
    // A contact point left over from elsewhere must not steer the slide of an overlap.
    Collide.NearestPolyHit = {100.0f, -40.0f, 7.0f};
    const T_Vector3D result = Move({1.8f, 1.0f, 0.0f}, {1.8f, 1.0f, 0.5f});
    const float gap = (2.0f - result.x) / PLAYER.x - 1.0f; // ellipsoid units beyond the wall
    EXPECT_GT(gap, 0.0f);
    EXPECT_LT(gap, 2.0f * EPSILON);
    EXPECT_NEAR(result.y, 1.0f, 1e-5f);
    EXPECT_NEAR(result.z, 0.5f, 1e-4f);
}

// Two vertical walls meeting at the origin, opening towards -z, degrees apart.
T_WorldSource World_Corner(float degrees)
{
    T_WorldSource source = World_Empty();
    const float half = Deg2Rad(degrees) * 0.5f;
    for (float side : {1.0f, -1.0f}) {
        const T_Vector3D along = {side * std::sin(half), 0.0f, -std::cos(half)};
        const T_Vector3D inward = {-side * std::cos(half), 0.0f, -std::sin(half)};
        Quad_Add(source.Sectors[0], along * 4.5f, inward, 5.0f);
    }
    return source;
}

// Two walls facing each other across a gap of twice halfGap along x.
T_WorldSource World_Gap(float halfGap)
{
    T_WorldSource source = World_Empty();
    Quad_Add(source.Sectors[0], {-halfGap, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f);
    Quad_Add(source.Sectors[0], {halfGap, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 10.0f);
    return source;
}

TEST_F(CollideWorldTest, TrapThatStillCollidesAfterThirtySlidesKeepsThePlayerAtTheSource)
{
    struct Case {
        const char* Name;
        T_WorldSource Source;
        T_Vector3D From, To;
        bool Trapped;
        T_Vector3D Expected; // when not trapped
    };
    // Pushed into a corner the player ends wedged between both walls, but each slide from one wall
    // to the other keeps only part of the movement: a right corner settles at the second slide,
    // a 60 degree corner after about 20, a 45 degree one would need about 40. Between walls
    // nearer than the player's width the push-outs alternate forever.
    const auto wedged = [](float degrees) { return T_Vector3D{0.0f, 1.0f, -PLAYER.x / std::sin(Deg2Rad(degrees) * 0.5f)}; };
    const Case cases[] = {
        {"right corner", World_Corner(90.0f), {0.0f, 1.0f, -3.0f}, {0.0f, 1.0f, 1.0f}, false, wedged(90.0f)},
        {"60 degree corner", World_Corner(60.0f), {0.0f, 1.0f, -3.0f}, {0.0f, 1.0f, 1.0f}, false, wedged(60.0f)},
        {"45 degree corner", World_Corner(45.0f), {0.0f, 1.0f, -3.0f}, {0.0f, 1.0f, 1.0f}, true, {}},
        {"gap narrower than the player", World_Gap(0.3f), {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, true, {}},
        {"gap wider than the player", World_Gap(0.5f), {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, false, {0.0f, 1.0f, 1.0f}},
    };
    Collide.Set_Gravity(0.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        CWorld world;
        world.SetRenderer(&Dx);
        char folder[] = "./";
        char file[] = "collide_trap.wld";
        ASSERT_TRUE(WorldFile_Write(file, c.Source));
        ASSERT_TRUE(world.Load(folder, file, &Camera));
        const T_Vector3D result = Collide.GetPlayerWorldCollision(&world, 0, c.From, c.To, PLAYER);
        if (c.Trapped) {
            EXPECT_TRUE(Vector_Same(result, c.From)) << c.Name << ": (" << result.x << ", " << result.y << ", " << result.z << ")";
        } else {
            EXPECT_TRUE(Vector_Near(result, c.Expected, 1e-4f)) << c.Name;
        }
    }
}

TEST_F(CollideWorldTest, ObjectsBlockOnlyWhenThePlayerIsInsideTheirGrownBounds)
{
    // A slab long in z and thin in x; turned by 90 degrees about y it spans x 2..4, z -0.25..0.25.
    T_WorldSource source = World_Empty();
    source.Models.push_back(Model_Box({-0.25f, -0.5f, -1.0f}, {0.25f, 0.5f, 1.0f}));
    T_WorldSourceObject slab;
    slab.Position = {3.0f, 1.0f, 0.0f};
    slab.RotationDegrees = {0.0f, 90.0f, 0.0f};
    source.Sectors[0].Objects.push_back(slab);
    World_Build(source);
    Collide.Set_Gravity(0.0f, 0.0f, 0.0f);
    struct Case {
        const char* Name;
        T_Vector3D From, To, Expected;
    };
    // The bounds' radius is about 1.15, grown by the y radius to about 2.05 around (3, 1, 0).
    const Case cases[] = {
        {"near, blocked by the turned slab", {3.0f, 1.0f, -1.5f}, {3.0f, 1.0f, 1.0f}, {3.0f, 1.0f, -0.25f - PLAYER.z}},
        {"near, the slab's end", {1.2f, 1.0f, 0.0f}, {3.0f, 1.0f, 0.0f}, {2.0f - PLAYER.x, 1.0f, 0.0f}},
        {"far away, passes through", {3.0f, 1.0f, -3.0f}, {3.0f, 1.0f, 3.0f}, {3.0f, 1.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Vector_Near(Move(c.From, c.To), c.Expected, 1e-4f)) << c.Name;
        // The sector itself has no triangles: whatever was tested is the slab's.
        EXPECT_EQ(Collide.TrianglesTested > 0, c.From.z != -3.0f) << c.Name;
    }

    // An object naming a model that does not exist is skipped.
    World.Sectors[0].Objects[0].Model = World.ModelCount;
    EXPECT_TRUE(Vector_Near(Move(cases[0].From, cases[0].To), cases[0].To, 1e-4f));
}

TEST_F(CollideWorldTest, RefusedCallsReturnTheSource)
{
    T_WorldSource source = World_Empty();
    Quad_Add(source.Sectors[0], {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 20.0f);
    World_Build(source);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* Name;
        CWorld* World;
        unsigned Sector;
        T_Vector3D Radius;
    };
    const Case cases[] = {
        {"no world", nullptr, 0, PLAYER},
        {"sector beyond the table", &World, 1, PLAYER},
        {"zero x radius", &World, 0, {0.0f, 0.9f, 0.4f}},
        {"negative y radius", &World, 0, {0.4f, -0.9f, 0.4f}},
        {"NaN z radius", &World, 0, {0.4f, 0.9f, nan}},
    };
    const T_Vector3D from = {1.0f, 3.0f, 1.0f};
    for (const Case& c : cases) {
        EXPECT_TRUE(Vector_Same(Collide.GetPlayerWorldCollision(c.World, c.Sector, from, {2.0f, -5.0f, 1.0f}, c.Radius), from))
            << c.Name;
    }
}

// ---- the triangle tests on arrays, in a unit sphere's space

struct TriangleList {
    std::vector<T_Vertex_PNT2> Vertices;
    std::vector<uint16_t> Indices;

    void Add(T_Vector3D a, T_Vector3D b, T_Vector3D c)
    {
        for (const T_Vector3D& p : {a, b, c}) {
            Indices.push_back(static_cast<uint16_t>(Vertices.size()));
            Vertices.push_back({p, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f});
        }
    }
    // A triangle in the plane x = planeX facing -x around (y, z), clockwise seen from -x.
    void AddFacingMinusX(float planeX, float y, float z, float size)
    {
        Add({planeX, y - size, z - size}, {planeX, y - size, z + size}, {planeX, y + size, z});
    }
    void Test(CCollide& collide, T_Vector3D source, T_Vector3D velocity)
    {
        collide.Found = false;
        collide.Embedded = false;
        collide.NearestDistance = -1.0f;
        collide.GetCollideDatas(Vertices.data(), Indices.data(), static_cast<unsigned>(Indices.size() / 3), source,
                                velocity, ZERO, ZERO);
    }
};

TEST(CollideTriangles, NearerOfTwoWinsInEitherOrderAndTheFirstOfTwoEqualOnes)
{
    CCollide collide;
    collide.Radius = {1.0f, 1.0f, 1.0f};
    for (bool nearFirst : {true, false}) {
        TriangleList list;
        list.AddFacingMinusX(nearFirst ? 3.0f : 4.0f, 0.0f, 0.0f, 2.0f);
        list.AddFacingMinusX(nearFirst ? 4.0f : 3.0f, 0.0f, 0.0f, 2.0f);
        list.Test(collide, ZERO, {5.0f, 0.0f, 0.0f});
        EXPECT_TRUE(collide.Found);
        EXPECT_NEAR(collide.NearestDistance, 2.0f, 1e-5f);
        EXPECT_NEAR(collide.NearestPolyHit.x, 3.0f, 1e-5f);
    }
    // Two mirror-image triangles whose edges the sphere meets at exactly the same distance.
    for (float firstSide : {1.0f, -1.0f}) {
        TriangleList list;
        for (float side : {firstSide, -firstSide}) {
            const float z = 0.5f * side, farZ = 2.5f * side;
            if (side > 0.0f)
                list.Add({3.0f, 1.0f, z}, {3.0f, -1.0f, z}, {3.0f, 0.0f, farZ});
            else
                list.Add({3.0f, -1.0f, z}, {3.0f, 1.0f, z}, {3.0f, 0.0f, farZ});
        }
        list.Test(collide, ZERO, {5.0f, 0.0f, 0.0f});
        ASSERT_TRUE(collide.Found);
        EXPECT_FLOAT_EQ(collide.NearestPolyHit.z, 0.5f * firstSide);
    }
}

TEST(CollideTriangles, WhatIsNotRecorded)
{
    CCollide collide;
    collide.Radius = {1.0f, 1.0f, 1.0f};
    struct Case {
        const char* Name;
        T_Vector3D A, B, C, Velocity;
    };
    const Case cases[] = {
        {"seen from behind", {3.0f, -2.0f, -2.0f}, {3.0f, 2.0f, 0.0f}, {3.0f, -2.0f, 2.0f}, {5.0f, 0.0f, 0.0f}},
        {"beyond the movement", {3.0f, -2.0f, 2.0f}, {3.0f, 2.0f, 0.0f}, {3.0f, -2.0f, -2.0f}, {1.5f, 0.0f, 0.0f}},
        {"parallel, not touched", {3.0f, -2.0f, 2.0f}, {3.0f, 2.0f, 0.0f}, {3.0f, -2.0f, -2.0f}, {0.0f, 0.0f, 5.0f}},
        {"zero area across the path", {2.0f, -2.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, {5.0f, 0.0f, 0.0f}},
        {"a point in the path", {2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        TriangleList list;
        list.Add(c.A, c.B, c.C);
        list.Test(collide, ZERO, c.Velocity);
        EXPECT_FALSE(collide.Found) << c.Name;
        EXPECT_FALSE(collide.Embedded) << c.Name;
    }
}

TEST(CollideTriangles, OverlapEndsTheListAndIsMeasuredInEllipsoidSpace)
{
    CCollide collide;
    collide.Radius = {2.0f, 1.0f, 1.0f};
    TriangleList list;
    list.AddFacingMinusX(1.0f, 0.0f, 0.0f, 4.0f); // x 0.5 in ellipsoid space: overlapped
    list.Add({0.0f, -0.5f, -4.0f}, {0.0f, -0.5f, 4.0f}, {4.0f, -0.5f, 0.0f}); // a floor, overlapped too
    list.Test(collide, ZERO, {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(collide.Embedded);
    EXPECT_TRUE(collide.Found);
    EXPECT_NEAR(collide.EmbeddedDistance, 0.5f, 1e-6f);
    EXPECT_TRUE(Vector_Near(collide.EmbeddedNormal, {-1.0f, 0.0f, 0.0f}, 1e-6f)) << "the floor after it was tested";
}

TEST(CollideTriangles, MeshTrianglesArePlacedByPositionAndRotation)
{
    CCollide collide;
    collide.Radius = {1.0f, 1.0f, 1.0f};
    // Facing -z in model space, through the origin. Turned by +90 degrees about y (+z goes to
    // +x) it faces -x; placed at x = 3 it meets a sphere leaving the origin along +x after 2.
    // Turned the other way it shows its back.
    std::vector<T_Vertex_PNT1> vertices = {
        {{-2.0f, -2.0f, 0.0f}, {}, 0, 0}, {{0.0f, 2.0f, 0.0f}, {}, 0, 0}, {{2.0f, -2.0f, 0.0f}, {}, 0, 0}};
    std::vector<uint16_t> indices = {0, 1, 2};
    struct Case {
        float Degrees;
        bool Found;
    };
    for (const Case& c : {Case{90.0f, true}, Case{-90.0f, false}}) {
        collide.Found = false;
        collide.Embedded = false;
        collide.NearestDistance = -1.0f;
        collide.GetCollideDatas2(vertices.data(), indices.data(), 1, ZERO, {5.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f},
                                 {0.0f, Deg2Rad(c.Degrees), 0.0f});
        EXPECT_EQ(collide.Found, c.Found) << c.Degrees;
        EXPECT_FALSE(collide.Embedded) << c.Degrees;
        if (c.Found) {
            EXPECT_NEAR(collide.NearestDistance, 2.0f, 1e-5f);
            EXPECT_TRUE(Vector_Near(collide.NearestPolyHit, {3.0f, 0.0f, 0.0f}, 1e-5f));
        }
    }
}

// The triangle test asks TriangleInside_Test, prepared once per triangle, instead of PointInPoly:
// points inside, on and a hair beside the edges of ordinary, sliver, collinear, one-point and
// non-finite triangles get the same answer from both.
TEST(CollideTriangles, PreparedInsideTestAnswersAsPointInPoly)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f), weight(-0.2f, 1.2f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    unsigned inside = 0, outside = 0;
    for (int t = 0; t < 4000; ++t) {
        T_Vector3D corners[3];
        for (T_Vector3D& c : corners)
            c = {coordinate(random), coordinate(random), coordinate(random)};
        switch (t % 8) {
        case 5: corners[2] = corners[0] + (corners[1] - corners[0]) * 0.3f; break;      // collinear
        case 6: corners[2] = corners[0] + (corners[1] - corners[0]) * 1e-4f + T_Vector3D{0, 1e-4f, 0}; break;
        case 7: corners[1] = corners[2] = corners[0]; break;                         // one point
        }
        if (t == 4000 - 1)
            corners[1].y = nan;
        T_TriangleInside prepared;
        TriangleInside_Prepare(&prepared, corners[0], corners[1], corners[2]);
        const T_Vector3D ab = corners[1] - corners[0], ac = corners[2] - corners[0];
        for (int k = 0; k < 24; ++k) {
            float u = weight(random), v = weight(random);
            if (k % 4 == 1)
                v = 1.0f - u; // on the edge b - c, give or take rounding
            else if (k % 4 == 2)
                v = std::nextafter(0.0f, k % 8 < 4 ? 1.0f : -1.0f) * 1e30f; // a hair either side of a - b
            T_Vector3D p = corners[0] + ab * u + ac * v;
            const bool expected = PointInPoly(p, 3, corners);
            ASSERT_EQ(TriangleInside_Test(prepared, p), expected) << "triangle " << t << " point " << k;
            (expected ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 10000u);
    EXPECT_GT(outside, 10000u);
}

} // namespace
