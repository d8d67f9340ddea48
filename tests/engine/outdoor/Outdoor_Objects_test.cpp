// Static objects: the node a placed box belongs to, and the per-node object lists.
#include "OutdoorFixtures.h"

namespace {

float Flat(float, float) { return 0.0f; }

struct QuadCase {
    const char* name;
    T_Vector3D min, max; // model-space box
    T_Vector3D position, rotation;
    int node;
};

TEST(StaticObjects, PlacedBoxesGoToTheSmallestNodeAroundThem)
{
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(8, Flat))[0]));
    // Zone of 64 sectors: node 43 is x 0..128, z 0..128; its child 44 x 0..64, z 64..128; leaf 46
    // below it x 32..64, z 96..128.
    const float quarter = 0.78539816f;
    const QuadCase cases[] = {
        {"inside x 32..64, z 96..128", {-4, 0, -4}, {4, 3, 4}, {48, 0, 110}, {0, 0, 0}, 46},
        {"touching the leaf's max.x", {-4, 0, -4}, {4, 3, 4}, {60, 0, 110}, {0, 0, 0}, 46},
        {"crossing x = 32", {-4, 0, -4}, {4, 3, 4}, {32, 0, 110}, {0, 0, 0}, 44},
        {"crossing x = 64", {-4, 0, -4}, {4, 3, 4}, {64, 0, 110}, {0, 0, 0}, 43},
        {"crossing x = 128", {-4, 0, -4}, {4, 3, 4}, {128, 0, 110}, {0, 0, 0}, 0},
        {"beyond the zone", {-4, 0, -4}, {4, 3, 4}, {-10, 0, 110}, {0, 0, 0}, 0},
        {"long box along x", {-12, 0, -1}, {12, 2, 1}, {48, 0, 100}, {0, 0, 0}, 46},
        {"the same turned by 45 degrees", {-12, 0, -1}, {12, 2, 1}, {48, 0, 100}, {0, quarter, 0}, 44},
    };
    for (const QuadCase& qc : cases) {
        T_BoundingData box{};
        box.Min = qc.min;
        box.Max = qc.max;
        T_Vector3D position = qc.position, rotation = qc.rotation;
        EXPECT_EQ(terrain.Get_BoundingQuad(&box, &position, &rotation), qc.node) << qc.name;
    }
    const T_BoundingData& leaf = terrain.Nodes[46].Box;
    EXPECT_TRUE(leaf.Min.x == 32 && leaf.Max.x == 64 && leaf.Min.z == 96 && leaf.Max.z == 128);

    COutdoor empty;
    T_BoundingData box{};
    T_Vector3D position{48, 0, 110}, rotation{};
    EXPECT_EQ(empty.Get_BoundingQuad(&box, &position, &rotation), 0);
}

TEST(StaticObjects, ListsRunNewestFirstAndRemoveAllEmptiesTheTree)
{
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(4, Flat))[0]));
    CSkin* a = reinterpret_cast<CSkin*>(0x10);
    CSkin* b = reinterpret_cast<CSkin*>(0x20);
    terrain.Sector_sObj_Add(3, a, {1, 2, 3}, {0.1f, 0.2f, 0.3f});
    terrain.Sector_sObj_Add(3, b, {4, 5, 6}, {0, 0, 0});
    terrain.Sector_sObj_Add(0, a, {7, 8, 9}, {0, 0, 0});
    terrain.Sector_sObj_Add(20, b, {7, 8, 9}, {0, 0, 0});
    terrain.Sector_sObj_Add(-1, a, {7, 8, 9}, {0, 0, 0}); // outside the tree: hung on the root
    terrain.Sector_sObj_Add(1000, a, {7, 8, 9}, {0, 0, 0});

    const T_StaticObject* first = terrain.Nodes[3].Objects;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Skin, b);
    EXPECT_EQ(first->Position.x, 4.0f);
    ASSERT_NE(first->Next, nullptr);
    EXPECT_EQ(first->Next->Skin, a);
    EXPECT_EQ(first->Next->Rotation.z, 0.3f);
    EXPECT_EQ(first->Next->Next, nullptr);
    unsigned onRoot = 0;
    for (const T_StaticObject* o = terrain.Nodes[0].Objects; o; o = o->Next)
        ++onRoot;
    EXPECT_EQ(onRoot, 3u);

    terrain.Sector_sObj_RemoveAll(3);
    EXPECT_EQ(terrain.Nodes[3].Objects, nullptr);
    EXPECT_NE(terrain.Nodes[20].Objects, nullptr);
    terrain.Terrain_sObj_RemoveAll(0);
    for (uint32_t i = 0; i < terrain.NodeCount; ++i)
        EXPECT_EQ(terrain.Nodes[i].Objects, nullptr) << "node " << i;

    COutdoor empty; // no tree: nothing to hang an object on
    empty.Sector_sObj_Add(0, a, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(empty.Nodes, nullptr);
}

} // namespace
