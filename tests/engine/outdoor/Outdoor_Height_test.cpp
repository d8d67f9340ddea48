// Height queries: interpolation on the finest grid, the leaf search and the 0.0 / -1.0 signals.
#include <cmath>
#include <cstring>
#include <random>

#include "OutdoorFixtures.h"
#include "core/Math3D.h"

namespace {

float Bumpy(float x, float z) { return 4.0f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.05f * x; }
float Linear(float x, float z) { return 0.25f * x - 0.5f * z + 3.0f; }

TEST(TerrainHeight, GridVerticesGiveTheirOwnHeight)
{
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(2, Bumpy))[0]));
    const unsigned vertices[][2] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}, {5, 7}, {8, 8}, {1, 15}, {15, 1}, {0, 9}, {9, 0}};
    for (float x0 : {0.0f, 32.0f})
        for (float z0 : {0.0f, 32.0f})
            for (const auto& rc : vertices) {
                const float x = x0 + 2.0f * float(rc[1]), z = z0 + 2.0f * float(rc[0]);
                EXPECT_NEAR(terrain.Terrain_GetHeight(T_Vector3D{x, 100.0f, z}), Bumpy(x, z), 1e-3f) << x << ", " << z;
            }
}

TEST(TerrainHeight, FlatAndLinearSectorsGiveThePlaneAnywhereInside)
{
    COutdoor flat, linear;
    ASSERT_TRUE(flat.Zone_Load(&Zone_WriteFixture(Zone_Sectors(2, [](float, float) { return 7.5f; }))[0]));
    ASSERT_TRUE(linear.Zone_Load(&Zone_WriteFixture(Zone_Sectors(2, Linear))[0]));
    const float points[][2] = {{0.3f, 0.7f}, {1.9f, 0.1f}, {0.1f, 1.9f}, {1.0f, 1.0f}, {17.2f, 30.9f}, {33.3f, 2.2f},
                               {63.9f, 63.9f}, {45.05f, 51.95f}, {0.0f, 10.0f}, {32.0f, 10.0f}, {10.0f, 32.0f},
                               {64.0f, 0.0f}, {0.0f, 64.0f}, {31.0f, 33.0f}};
    for (const auto& p : points) {
        EXPECT_NEAR(flat.Terrain_GetHeight(T_Vector3D{p[0], -50.0f, p[1]}), 7.5f, 1e-3f) << p[0] << ", " << p[1];
        EXPECT_NEAR(linear.Terrain_GetHeight(T_Vector3D{p[0], 0.0f, p[1]}), Linear(p[0], p[1]), 1e-3f)
            << p[0] << ", " << p[1];
    }
}

TEST(TerrainHeight, BorderPointsGoToTheLeafVisitedLast)
{
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(2, Linear))[0]));
    const struct { float x, z; unsigned leaf; } cases[] = {
        {32, 10, 4}, {10, 32, 3}, {32, 32, 4}, {10, 50, 1}, {50, 50, 2}, {0, 64, 1}, {64, 64, 2}, {0, 0, 3},
    };
    for (const auto& tc : cases) {
        terrain.Terrain_GetHeight(T_Vector3D{tc.x, 0, tc.z});
        EXPECT_EQ(terrain.FoundNode, tc.leaf) << tc.x << ", " << tc.z;
    }
}

TEST(TerrainHeight, PointsOffTheZoneOrTheGridGiveTheSignals)
{
    // Leaf 4 (x 32..64, z 0..32) gets a smaller grid (x 32..60, z 0..28); leaf 1 gets no sector.
    std::vector<T_ZoneSector> sectors = Zone_Sectors(2, Linear);
    sectors[1] = Sector_At(32, 0, 2.0f, 1.75f);
    sectors[2] = Sector_At(500, 500);
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(sectors)[0]));
    const struct { const char* name; float x, z, height; } cases[] = {
        {"x < 0", -0.5f, 10, 0.0f},
        {"z beyond the zone", 10, 64.5f, 0.0f},
        {"leaf without a sector", 10, 50, -1.0f},
        {"beyond the grid in x", 62, 10, -1.0f},
        {"beyond the grid in z", 40, 30, -1.0f},
        {"on the smaller grid", 40, 10, 2.0f},
        {"NaN is over no grid", std::nanf(""), 10, -1.0f},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(terrain.Terrain_GetHeight(T_Vector3D{tc.x, 0, tc.z}), tc.height) << tc.name;
    EXPECT_EQ(terrain.Terrain_GetHeight(0u, T_Vector3D{10, 0, 10}), 0.0f);    // inner node
    EXPECT_EQ(terrain.Terrain_GetHeight(99u, T_Vector3D{10, 0, 10}), 0.0f);   // not a node
    COutdoor empty;
    EXPECT_EQ(empty.Terrain_GetHeight(T_Vector3D{10, 0, 10}), 0.0f);
}

} // namespace

namespace {

TEST(TerrainHeight, TheHeightQueryFindsTheSameLeafAsTheTreeSearch)
{
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(4, Bumpy))[0]));
    // Every 4 units from outside to outside, so that every border, corner and edge is met.
    for (float x = -8.0f; x <= 136.0f; x += 4.0f)
        for (float z = -8.0f; z <= 136.0f; z += 4.0f) {
            terrain.FoundNode = 0;
            terrain.Terrain_Check3DPoint(0, T_Vector3D{x, 0, z});
            const uint32_t searched = terrain.FoundNode;
            terrain.FoundNode = 77;
            terrain.Terrain_GetHeight(T_Vector3D{x, 0, z});
            ASSERT_EQ(terrain.FoundNode, searched) << x << ", " << z;
        }
}

TEST(TerrainHeight, GridsThatAreNotRegularAnswerFromTheirVertices)
{
    // Leaf 3 gets a grid 1.75 apart (sorted rows and columns, not the regular 2-unit grid); leaf 4 a
    // regular grid with one vertex of its last row moved out of order (searched from the start).
    std::vector<T_ZoneSector> sectors = Zone_Sectors(2, Linear);
    sectors[0] = Sector_At(0, 0, 0.0f, 1.75f);
    for (T_ZoneVertex& v : sectors[0].Vertices)
        v.Position.y = Linear(v.Position.x, v.Position.z);
    sectors[1].Vertices[16 * 17 + 3].Position.x = 60.0f;
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(sectors)[0]));
    const float points[][2] = {{0.2f, 0.3f}, {13.9f, 20.1f}, {27.9f, 27.9f}, {1.75f, 3.5f}, {33.0f, 1.0f},
                               {47.3f, 12.2f}, {63.9f, 29.5f}, {50.0f, 0.0f}};
    for (const auto& p : points)
        EXPECT_NEAR(terrain.Terrain_GetHeight(T_Vector3D{p[0], 0, p[1]}), Linear(p[0], p[1]), 1e-3f)
            << p[0] << ", " << p[1];
}

} // namespace

namespace {

// The plain search over the leaf's finest vertices and the plane of the chosen triangle, step by step.
float Height_Plain(const T_QuadNode& leaf, T_Vector3D point)
{
    if (leaf.HasChildren)
        return 0.0f;
    if (!leaf.Vertices[0])
        return -1.0f;
    auto at = [&](unsigned r, unsigned c) { return leaf.Vertices[0][r * 17 + c].Position; };
    unsigned r = 0, c = 0;
    while (r < 17 && !(at(r, 0).z >= point.z))
        ++r;
    if (r == 17)
        return -1.0f;
    while (c < 17 && !(at(r, c).x >= point.x))
        ++c;
    if (c == 17)
        return -1.0f;
    r = r ? r : 1;
    c = c ? c : 1;
    T_Vector3D a = at(r, c), b = at(r - 1, c - 1), left = at(r, c - 1), below = at(r - 1, c);
    auto distance = [&](const T_Vector3D& v) { return (v.x - point.x) * (v.x - point.x) + (v.z - point.z) * (v.z - point.z); };
    T_Vector3D third = distance(left) < distance(below) ? left : below;
    T_Plane plane;
    CalcPlane(&plane, &a, &b, &third);
    T_Vector3D down{0.0f, -1.0f, 0.0f};
    return IP_Vector_Plane(&point, &down, &plane).y;
}

TEST(TerrainHeight, AnswersAreThoseOfThePlainSearchAndTheTrianglePlane)
{
    // Leaf 3: a regular grid; leaf 4: rows and columns 1.75 apart; leaf 1: one vertex out of order;
    // leaf 2: a regular grid again. All bumpy, so that a wrong triangle gives a wrong height.
    std::vector<T_ZoneSector> sectors = Zone_Sectors(2, Bumpy);
    sectors[1] = Sector_At(32, 0, 0.0f, 1.75f);
    for (T_ZoneVertex& v : sectors[1].Vertices)
        v.Position.y = Bumpy(v.Position.x, v.Position.z);
    sectors[2].Vertices[5 * 17 + 9].Position.x -= 3.0f;
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(sectors)[0]));
    unsigned compared = 0;
    for (float x = -1.13f; x <= 65.5f; x += 0.61f)
        for (float z = -0.77f; z <= 65.5f; z += 0.53f) {
            const T_Vector3D point{x, 3.0f, z};
            const float height = terrain.Terrain_GetHeight(point);
            const float plain = Height_Plain(terrain.Nodes[Leaf_At(terrain, x, z)], point);
            ASSERT_NEAR(height, plain, 1e-4f * std::fmax(1.0f, std::fabs(plain))) << x << ", " << z;
            // The point query's own path for regular grids answers to the bit as the leaf query does.
            const float fromLeaf = terrain.Terrain_GetHeight(terrain.FoundNode, point);
            ASSERT_EQ(std::memcmp(&height, &fromLeaf, sizeof(float)), 0) << x << ", " << z;
            compared += plain != 0.0f && plain != -1.0f;
        }
    EXPECT_GT(compared, 10000u); // most points lie over a grid
}

TEST(TerrainHeight, ThePointQueryAnswersToTheBitAsTheLeafQueryOnEveryVertexBorderAndRandomPoint)
{
    // 16 regular squares but one whose grid is shifted off the square's corner (its record's bounds
    // kept), so that both the zone's cell array and the per-leaf tables answer.
    std::vector<T_ZoneSector> sectors = Zone_Sectors(4, Bumpy);
    for (T_ZoneVertex& v : sectors[5].Vertices) {
        v.Position.x += 0.5f;
        v.Position.z += 0.25f;
        v.Position.y = Bumpy(v.Position.x, v.Position.z);
    }
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(sectors)[0]));
    std::vector<T_Vector3D> points;
    for (float x = 0.0f; x <= 128.0f; x += 0.5f) // vertices, cell middles and every sector border
        for (float z = 0.0f; z <= 128.0f; z += 0.5f)
            points.push_back({x, 1.0f, z});
    std::mt19937 random(11);
    std::uniform_real_distribution<float> along(0.0f, 128.0f);
    for (unsigned i = 0; i < 50000; ++i)
        points.push_back({along(random), 0.0f, along(random)});
    unsigned overGrid = 0, shifted = 0;
    for (const T_Vector3D& p : points) {
        const float height = terrain.Terrain_GetHeight(p);
        const float fromLeaf = terrain.Terrain_GetHeight(terrain.FoundNode, p);
        ASSERT_EQ(std::memcmp(&height, &fromLeaf, sizeof(float)), 0) << p.x << ", " << p.z;
        overGrid += height != -1.0f;
        shifted += terrain.Nodes[terrain.FoundNode].Vertices[0][0].Position.x == 32.5f && height != -1.0f;
    }
    EXPECT_GT(overGrid, points.size() * 9 / 10);
    EXPECT_GT(shifted, 3000u);
}

} // namespace

