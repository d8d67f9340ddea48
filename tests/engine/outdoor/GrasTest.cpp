// CGras on the recording device over a written zone: the quads and indices, heights from node 271, the draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/outdoor/OutdoorFixtures.h"
#include "engine/sky/SkyTestSupport.h"
#include "outdoor/Gras.h"

namespace {

struct T_GrasVertexData {
    float x, y, z, u, v;
};

// The first count records of a vertex or index buffer, through Lock.
template <typename T, typename TBuffer> std::vector<T> Buffer_Read(TBuffer* buffer, size_t count)
{
    std::vector<T> out(count);
    void* data = nullptr;
    if (buffer && SUCCEEDED(buffer->Lock(0, 0, &data, 0)) && data) {
        std::memcpy(out.data(), data, count * sizeof(T));
        buffer->Unlock();
    }
    return out;
}

// Heights rising in x and z: the height query gives this plane anywhere, whatever triangle it picks.
float Slope(float x, float z) { return 2.0f + 0.05f * x + 0.03f * z; }

// A 16 x 16-sector zone (512 units); node 271 is one of its leaves with a sector.
class Grass : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(renderer.Device(), nullptr);
        ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(16, Slope))[0]));
        ASSERT_GT(terrain.NodeCount, GRAS_TERRAIN_NODE);
        const T_QuadNode& leaf = terrain.Nodes[GRAS_TERRAIN_NODE];
        ASSERT_FALSE(leaf.HasChildren);
        ASSERT_NE(leaf.Vertices[0], nullptr);
        box = leaf.Box;
        // The patch covers x from anchor.x - area/2 - floor(area) + 1 to anchor.x - area/2 (z alike):
        // with area 8 and the anchor 8 past the centre, centre - 3 .. centre + 4, inside the sector.
        anchor = {(box.Min.x + box.Max.x) / 2 + 8.0f, 0.0f, (box.Min.z + box.Max.z) / 2 + 8.0f};
        gras.Terrain = &terrain;
    }
    std::vector<T_GrasVertexData> Vertices(CGras& g) { return Buffer_Read<T_GrasVertexData>(g.Buffer, 4 * g.QuadCount); }
    std::vector<uint16_t> Indices(CGras& g) { return Buffer_Read<uint16_t>(g.IndexBuffer, 6 * g.QuadCount); }

    T_RecordingRenderer renderer;
    COutdoor terrain;
    CGras gras;
    T_BoundingData box{};
    T_Vector3D anchor{};
};

TEST(GrassConstruction, Empty)
{
    CGras gras;
    EXPECT_EQ(gras.QuadCount, 0u);
    EXPECT_EQ(gras.Buffer, nullptr);
    EXPECT_EQ(gras.IndexBuffer, nullptr);
    EXPECT_EQ(gras.Terrain, nullptr);
    T_RecordingRenderer renderer;
    gras.Render(&renderer.dx);
    EXPECT_TRUE(renderer.Device()->Draws().empty());
}

TEST_F(Grass, ThreeQuadsGiveTwelveVerticesAndEighteenIndices)
{
    gras.Create(&renderer.dx, 1.0f, 0.5f, 3, 42, anchor, 8.0f, 8.0f);
    ASSERT_EQ(gras.QuadCount, 3u);
    EXPECT_EQ(gras.Anchor.x, anchor.x);
    const std::vector<uint16_t> expected = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8};
    EXPECT_EQ(Indices(gras), expected);
    const std::vector<T_GrasVertexData> v = Vertices(gras);
    ASSERT_EQ(v.size(), 12u);
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (unsigned i = 0; i < 12; i++) {
        EXPECT_EQ(v[i].u, uv[i % 4][0]) << i;
        EXPECT_EQ(v[i].v, uv[i % 4][1]) << i;
    }
}

// Lower corners on the terrain, upper corners height above them; x0 and z0 on the patch's range.
TEST_F(Grass, QuadsStandOnTheTerrain)
{
    const float width = 0.75f, height = 0.6f;
    gras.Create(&renderer.dx, width, height, 50, 9, anchor, 8.0f, 8.0f);
    ASSERT_EQ(gras.QuadCount, 50u);
    const std::vector<T_GrasVertexData> v = Vertices(gras);
    for (unsigned q = 0; q < 50; q++) {
        const T_GrasVertexData* c = &v[4 * q];
        SCOPED_TRACE(q);
        const float x0 = c[0].x, z0 = c[0].z;
        EXPECT_GE(x0, anchor.x - 4.0f - 7.0f);
        EXPECT_LE(x0, anchor.x - 4.0f);
        EXPECT_EQ(x0 - std::floor(x0), anchor.x - std::floor(anchor.x)); // whole-unit steps from the anchor
        EXPECT_GE(z0, anchor.z - 11.0f);
        EXPECT_LE(z0, anchor.z - 4.0f);
        EXPECT_EQ(c[1].x, x0);
        EXPECT_EQ(c[2].x, x0 + width);
        EXPECT_EQ(c[3].x, x0 + width);
        for (unsigned k = 0; k < 4; k++)
            EXPECT_EQ(c[k].z, z0);
        EXPECT_NEAR(c[0].y, Slope(x0, z0), 1e-3f);
        EXPECT_NEAR(c[3].y, Slope(x0 + width, z0), 1e-3f);
        EXPECT_NEAR(c[1].y, c[0].y + height, 1e-3f);
        EXPECT_NEAR(c[2].y, c[3].y + height, 1e-3f);
    }
}

TEST_F(Grass, SameSeedSamePatch)
{
    CGras again, other;
    again.Terrain = other.Terrain = &terrain;
    gras.Create(&renderer.dx, 1.0f, 0.5f, 40, 1234, anchor, 8.0f, 6.0f);
    rand(); // the generator's state before Create does not matter
    again.Create(&renderer.dx, 1.0f, 0.5f, 40, 1234, anchor, 8.0f, 6.0f);
    other.Create(&renderer.dx, 1.0f, 0.5f, 40, 1235, anchor, 8.0f, 6.0f);
    const auto a = Vertices(gras), b = Vertices(again), c = Vertices(other);
    ASSERT_EQ(a.size(), 160u);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(T_GrasVertexData)), 0);
    EXPECT_NE(std::memcmp(a.data(), c.data(), a.size() * sizeof(T_GrasVertexData)), 0);
}

// Off node 271's sector the node query has no grid under the point: the patch stands on -1.
TEST_F(Grass, PatchOffNode271StandsOnMinusOne)
{
    const T_Vector3D distant{box.Max.x + 100.0f, 0.0f, box.Max.z + 100.0f};
    gras.Create(&renderer.dx, 1.0f, 0.5f, 5, 3, distant, 4.0f, 4.0f);
    ASSERT_EQ(gras.QuadCount, 5u);
    const auto v = Vertices(gras);
    for (unsigned i = 0; i < v.size(); i += 4) {
        EXPECT_EQ(v[i].y, -1.0f) << i;
        EXPECT_EQ(v[i + 1].y, -0.5f) << i;
    }
}

TEST_F(Grass, RenderIsOneIndexedDrawOfTheTwentyByteLayout)
{
    gras.Create(&renderer.dx, 1.0f, 0.5f, 3, 42, anchor, 8.0f, 8.0f);
    ASSERT_EQ(gras.QuadCount, 3u);
    renderer.Device()->ClearLog();
    renderer.dx.PolyCount = 0;
    gras.Render(&renderer.dx);
    const auto draws = renderer.Device()->Draws();
    ASSERT_EQ(draws.size(), 1u);
    const T_DeviceCall& draw = *draws[0];
    EXPECT_EQ(draw.Name, "DrawIndexedPrimitive");
    const std::vector<uint64_t> args = {D3DPT_TRIANGLELIST, 0, 0, 12, 0, 6};
    EXPECT_EQ(draw.Args, args);
    EXPECT_EQ(draw.FVF, DWORD(D3DFVF_XYZ | D3DFVF_TEX1));
    EXPECT_EQ(draw.Stride, 20u);
    EXPECT_EQ(draw.IndexSize, 2u);
    ASSERT_EQ(draw.IndexCount(), 18u);
    EXPECT_EQ(draw.Index(17), 8u);
    const auto v = Vertices(gras);
    EXPECT_EQ(draw.Position(5).y, v[5].y);
    EXPECT_EQ(draw.TexCoord(7, 0, 1), 1.0f);
    EXPECT_EQ(draw.State->RenderState[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
    EXPECT_EQ(draw.State->Stream, gras.Buffer);
    EXPECT_EQ(draw.State->Indices, gras.IndexBuffer);
    EXPECT_EQ(renderer.dx.PolyCount, 0u); // only the terrain and the sky count their own device draws
}

// What Create refuses: nothing built, nothing drawn, one log line saying why; an earlier patch is gone.
TEST_F(Grass, RefusedPatchesBuildNothing)
{
    struct Case {
        const char* name;
        bool terrain;
        unsigned count;
        float areaX, areaZ;
        const char* logged;
    };
    const Case cases[] = {
        {"no terrain", false, 10, 8, 8, "no terrain"},
        {"area x below 1", true, 10, 0.5f, 8, "area below 1 unit"},
        {"area z 0", true, 10, 8, 0, "area below 1 unit"},
        {"area NaN", true, 10, std::nanf(""), 8, "area below 1 unit"},
        {"beyond 16-bit indices", true, GRAS_MAX_QUADS + 1, 8, 8, "16-bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gras.Terrain = &terrain;
        gras.Create(&renderer.dx, 1.0f, 0.5f, 4, 1, anchor, 8.0f, 8.0f);
        ASSERT_EQ(gras.QuadCount, 4u);
        gras.Terrain = c.terrain ? &terrain : nullptr;
        const std::string log = Test_Logged(renderer, Test_File("refused.log").c_str(), [&] {
            gras.Create(&renderer.dx, 1.0f, 0.5f, c.count, 1, anchor, c.areaX, c.areaZ);
        });
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(gras.QuadCount, 0u);
        EXPECT_EQ(gras.Buffer, nullptr);
        EXPECT_EQ(gras.IndexBuffer, nullptr);
        renderer.Device()->ClearLog();
        gras.Render(&renderer.dx);
        EXPECT_TRUE(renderer.Device()->Draws().empty());
    }
}

TEST_F(Grass, RefusedBuffersLeaveNoPatch)
{
    const std::string log = Test_WithoutBuffers(renderer, Test_File("nobuffers.log").c_str(), [&] {
        gras.Create(&renderer.dx, 1.0f, 0.5f, 10, 1, anchor, 8.0f, 8.0f);
    });
    EXPECT_NE(log.find("Create Gras Buffers"), std::string::npos) << log;
    EXPECT_EQ(gras.QuadCount, 0u);
    EXPECT_EQ(gras.Buffer, nullptr);
    gras.Render(&renderer.dx);
    EXPECT_TRUE(renderer.Device()->Draws().empty());
}

} // namespace
