// Level of detail by distance, neighbour flags, and the stitching of edges towards coarser neighbours.
#include <cmath>
#include <cstring>

#include "OutdoorFixtures.h"
#include "core/Camera.h"

namespace {

float Bumpy(float x, float z) { return 1.0f + 3.0f * std::sin(x * 0.13f) + 2.0f * std::cos(z * 0.09f); }

struct LodCase {
    const char* name;
    float scale;
    T_Vector3D camera;
    float centreX, centreZ;
    int level;
    bool flags[4]; // +z, +x, -z, -x
};

TEST(SectorLod, LevelAndCoarserNeighbourFlagsFollowTheProbeDistances)
{
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(8, Bumpy))[0]));
    CCamera camera;
    terrain.Camera = &camera;
    const LodCase cases[] = {
        {"under the camera", 1.0f, {48, 10, 48}, 48, 48, 0, {false, false, false, false}},
        // d = 128.4; -x probe at 96.5 is level 1 too, +x probe at 160.3 is level 2.
        {"four sectors along x", 1.0f, {48, 10, 48}, 176, 48, 1, {false, true, false, false}},
        {"near the first ring", 1.0f, {48, 10, 48}, 112, 48, 0, {false, true, false, false}},
        {"half detail, near", 0.5f, {48, 10, 48}, 80, 48, 0, {false, true, false, false}},
        {"full detail, same sector", 1.0f, {48, 10, 48}, 80, 48, 0, {false, false, false, false}},
        {"half detail, far", 0.5f, {48, 10, 48}, 176, 48, 2, {false, false, false, false}},
        {"half detail, third ring", 0.5f, {48, 10, 48}, 240, 48, 3, {false, false, false, false}},
        {"exactly 96 away", 1.0f, {48, 0, -48}, 48, 48, 0, {true, true, false, true}},
        {"beyond 608", 1.0f, {-600, 0, -600}, 240, 240, 4, {false, false, false, false}},
        {"camera height counts", 1.0f, {48, 159, 48}, 48, 48, 1, {true, true, true, true}},
    };
    for (const LodCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        terrain.DetailScale = lc.scale;
        camera.Position = lc.camera;
        bool flags[4] = {true, true, true, true};
        EXPECT_EQ(terrain.Sector_GetLOD(int(Leaf_At(terrain, lc.centreX, lc.centreZ)), flags), lc.level);
        for (unsigned d = 0; d < 4; ++d)
            EXPECT_EQ(flags[d], lc.flags[d]) << "direction " << d;
    }
}

struct StitchCase {
    int level;
    bool flags[4];
};

TEST(SectorLod, StitchingMovesExactlyTheOddVerticesOfFlaggedEdges)
{
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(2, Bumpy))[0]));
    const int node = int(Leaf_At(terrain, 10, 10));
    const T_QuadNode& sector = terrain.Nodes[node];
    const StitchCase cases[] = {
        {0, {true, false, false, false}}, {0, {false, false, false, true}}, {0, {true, true, true, true}},
        {1, {false, true, true, false}},  {3, {true, false, true, false}},  {2, {false, false, false, false}},
    };
    for (const StitchCase& sc : cases) {
        SCOPED_TRACE(sc.level);
        // Start from other flags so that the update cannot be skipped.
        bool other[4] = {!sc.flags[0], !sc.flags[1], !sc.flags[2], !sc.flags[3]};
        terrain.Sector_Update(node, sc.level, other);
        bool flags[4];
        std::memcpy(flags, sc.flags, sizeof(flags));
        terrain.Sector_Update(node, sc.level, flags);

        const unsigned n = 16u >> sc.level, w = n + 1;
        const T_Vertex_PNT1* source = sector.Vertices[sc.level];
        const T_Vertex_PNT1* stitched = terrain.StitchVertices[sc.level];
        auto y = [&](unsigned r, unsigned c) { return source[r * w + c].Position.y; };
        for (unsigned r = 0; r < w; ++r)
            for (unsigned c = 0; c < w; ++c) {
                float expected = y(r, c);
                if (sc.flags[0] && r == n && c % 2 == 1)
                    expected = (y(n, c - 1) + y(n, c + 1)) * 0.5025125741958618f;
                if (sc.flags[2] && r == 0 && c % 2 == 1)
                    expected = (y(0, c - 1) + y(0, c + 1)) * 0.5025125741958618f;
                if (sc.flags[1] && c == n && r % 2 == 1)
                    expected = (y(r - 1, n) + y(r + 1, n)) * 0.5025125741958618f;
                if (sc.flags[3] && c == 0 && r % 2 == 1)
                    expected = (y(r - 1, 0) + y(r + 1, 0)) * 0.5025125741958618f;
                EXPECT_EQ(stitched[r * w + c].Position.y, expected) << r << ", " << c;
                EXPECT_EQ(stitched[r * w + c].Position.x, source[r * w + c].Position.x);
            }
        EXPECT_EQ(0, std::memcmp(sector.EdgeFlags[sc.level], sc.flags, sizeof(flags)));
        EXPECT_NE(y(n, 1), 0.0f); // the fixture is not flat where it is stitched
    }
}

} // namespace
