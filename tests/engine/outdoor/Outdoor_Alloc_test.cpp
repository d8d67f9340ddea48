// Refused allocations while loading a zone: the sector stays empty (no height, nothing drawn) and the
// index lists' failure is logged. This program replaces the array forms of operator new.
#include "OutdoorFixtures.h"
#include "core/Camera.h"
#include "engine/sky/RefusedAllocation.h"
#include "engine/sky/SkyTestSupport.h"

namespace {

TEST(ZoneAllocation, ARefusedLevelLeavesEverySectorEmptyAndTheIndexListsLogIt)
{
    struct Case {
        const char* name;
        size_t bytes;
        const char* line; // logged once (the lists are the zone's, shared by its sectors), or null
    };
    const Case cases[] = {
        {"index list of level 0", 16 * 16 * 6 * sizeof(uint16_t), "No Memory for LOD 0\n"},
        {"index list of level 3", 2 * 2 * 6 * sizeof(uint16_t), "No Memory for LOD 3\n"},
        {"vertex arrays of the zone's four squares", 4 * (289 + 81 + 25 + 9 + 4) * sizeof(T_Vertex_PNT1), nullptr},
        {"stitching array of level 2", 5 * 5 * sizeof(T_Vertex_PNT1), nullptr},
        {"stitching array of level 4", 2 * 2 * sizeof(T_Vertex_PNT1), nullptr},
    };
    const std::string path = Zone_WriteFixture(Zone_Sectors(2, [](float x, float) { return 1.0f + 0.1f * x; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T_RecordingRenderer renderer;
        T_TestLog log;
        COutdoor terrain;
        terrain.Link_Renderer(&renderer.dx);
        terrain.Link_Logfile(&log.Log);
        {
            T_Refusal refusal(c.bytes);
            ASSERT_TRUE(terrain.Zone_Load(&std::string(path)[0]));
            EXPECT_GE(g_RefusedCount, 1u);
        }
        for (unsigned leaf = 1; leaf <= 4; ++leaf)
            for (unsigned level = 0; level < 5; ++level) {
                EXPECT_EQ(terrain.Nodes[leaf].Vertices[level], nullptr) << leaf << ", " << level;
                EXPECT_EQ(terrain.Nodes[leaf].Indices[level], nullptr) << leaf << ", " << level;
                EXPECT_EQ(terrain.Nodes[leaf].VertexBuffers[level], nullptr) << leaf << ", " << level;
            }
        EXPECT_EQ(terrain.Terrain_GetHeight(T_Vector3D{10, 0, 10}), -1.0f);
        const std::string text = log.Text();
        size_t lines = 0;
        for (size_t at = 0; c.line && (at = text.find(c.line, at)) != std::string::npos; ++at)
            ++lines;
        EXPECT_EQ(lines, c.line ? 1u : 0u) << text;
        EXPECT_EQ(text.find("No Memory") != std::string::npos, c.line != nullptr);

        CCamera camera;
        camera.SetPosition(32.0f, 40.0f, -30.0f);
        camera.Rotation = {0.6f, 0.0f, 0.0f};
        renderer.dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
        renderer.dx.View_Set(camera.GetCameraMatrix());
        terrain.Terrain_Render(&camera);
        EXPECT_EQ(renderer.Device()->Count("DrawIndexedPrimitive"), 0u);
    }
}

// Without the zone's height array the point query reads the leaves' grids: the same answers.
TEST(ZoneAllocation, ARefusedHeightArrayLeavesTheHeightsAsTheyAre)
{
    const std::string path = Zone_WriteFixture(Zone_Sectors(2, [](float x, float z) { return std::sin(x * 0.3f) * z; }));
    COutdoor whole, refused;
    ASSERT_TRUE(whole.Zone_Load(&std::string(path)[0]));
    {
        T_Refusal refusal((4 * 16 * 17 * 2 + 16) * sizeof(float));
        ASSERT_TRUE(refused.Zone_Load(&std::string(path)[0]));
        ASSERT_EQ(g_RefusedCount, 1u);
    }
    for (float x = 0.0f; x <= 64.0f; x += 0.7f)
        for (float z = 0.0f; z <= 64.0f; z += 0.9f) {
            const float a = whole.Terrain_GetHeight(T_Vector3D{x, 0, z}), b = refused.Terrain_GetHeight(T_Vector3D{x, 0, z});
            ASSERT_EQ(std::memcmp(&a, &b, sizeof(a)), 0) << x << ", " << z << ": " << a << " " << b;
            ASSERT_EQ(whole.FoundNode, refused.FoundNode);
        }
}

TEST(ZoneAllocation, ARefusedNodeArrayRefusesTheZone)
{
    const std::string path = Zone_WriteFixture(Zone_Sectors(2, [](float, float) { return 3.0f; }));
    T_TestLog log;
    COutdoor terrain;
    terrain.Link_Logfile(&log.Log);
    {
        T_Refusal refusal(5 * sizeof(T_QuadNode));
        EXPECT_FALSE(terrain.Zone_Load(&std::string(path)[0]));
    }
    EXPECT_EQ(terrain.Nodes, nullptr);
    EXPECT_EQ(terrain.SectorCount, 0u);
    EXPECT_NE(log.Text().find("Zone " + path + " not loaded: no memory for 5 nodes\n"), std::string::npos) << log.Text();
    ASSERT_TRUE(terrain.Zone_Load(&std::string(path)[0])); // nothing was left half-loaded
    EXPECT_EQ(terrain.Terrain_GetHeight(T_Vector3D{10, 0, 10}), 3.0f);
}

} // namespace
