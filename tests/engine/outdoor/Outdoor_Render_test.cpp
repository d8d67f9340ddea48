// The terrain pass on the recording device: culling, index buffer binds, triangle counts, device
// state set and restored, stitch uploads, and the device buffers the loader builds.
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "OutdoorFixtures.h"
#include "core/Camera.h"
#include "core/Renderer.h"
#include "d3d9/MemoryBuffer.h"
#include "d3d9/RecordingDevice.h"
#include "engine/sky/SkyTestSupport.h"
#include "support/StateDiff.h"
#include "win32/Win32Core.h"

namespace {

float Hills(float x, float z) { return 6.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f) + 0.02f * x; }

class TerrainPass : public ::testing::Test {
protected:
    CDX Dx;
    COutdoor Terrain;
    CCamera Camera;
    CRecordingDevice* Device = nullptr;

    void Zone_Setup(unsigned width, float farZ = 200.0f)
    {
        Dx.Device_UseRecording(true);
        ASSERT_TRUE(Dx.Device_Init(nullptr, 0, D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8}, false, false, 0));
        Device = dynamic_cast<CRecordingDevice*>(Dx.D3DDevice);
        ASSERT_NE(Device, nullptr);
        Terrain.Link_Renderer(&Dx);
        ASSERT_TRUE(Terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(width, Hills))[0]));
        ASSERT_TRUE(Terrain.SkyDome.Create(&Dx));
        Dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, farZ, 0);
    }
    void Frame_Render()
    {
        Dx.World_Set(0, 0, 0, 0, 0, 0);
        Dx.View_Set(Camera.GetCameraMatrix());
        Terrain.Terrain_Render(&Camera);
        Dx.View_Set(Camera.GetCameraMatrix());
        Terrain.Terrain_Render_Objects(&Camera);
    }
    std::vector<const T_DeviceCall*> Sector_Draws() const { return Device->Find("DrawIndexedPrimitive"); }
    size_t Index_Binds() const
    {
        size_t binds = 0;
        for (const T_DeviceCall* call : Device->Find("SetIndices"))
            for (IDirect3DIndexBuffer9* buffer : Terrain.IndexBuffers)
                binds += call->Args[0] == reinterpret_cast<uint64_t>(buffer);
        return binds;
    }
};

// Every sector's vertices of a level sit in one buffer shared by the level, at the place of the
// sector's square (row * width + column): one buffer per level instead of one per sector and level.
TEST_F(TerrainPass, TheLoaderBuildsOneSharedVertexBufferAndOneSharedIndexBufferPerLevel)
{
    Zone_Setup(2);
    for (unsigned level = 0; level < 5; ++level) {
        const unsigned n = 16u >> level, w = n + 1;
        auto* indices = dynamic_cast<CMemoryIndexBuffer*>(Terrain.IndexBuffers[level]);
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(indices->Format, D3DFMT_INDEX16);
        ASSERT_EQ(indices->Data.size(), n * n * 12);
        EXPECT_EQ(0, std::memcmp(indices->Data.data(), Terrain.Nodes[1].Indices[level], n * n * 12));
        auto* vertices = dynamic_cast<CMemoryVertexBuffer*>(Terrain.Nodes[1].VertexBuffers[level]);
        ASSERT_NE(vertices, nullptr);
        EXPECT_EQ(vertices->FVF, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        EXPECT_EQ(vertices->Usage, D3DUSAGE_WRITEONLY);
        ASSERT_EQ(vertices->Data.size(), 4 * w * w * 32);
        for (unsigned leaf = 1; leaf <= 4; ++leaf) {
            EXPECT_EQ(Terrain.Nodes[leaf].VertexBuffers[level], vertices) << "leaf " << leaf;
            const T_BoundingData& box = Terrain.Nodes[leaf].Box;
            const unsigned slot = unsigned(box.Min.z / 32.0f) * 2 + unsigned(box.Min.x / 32.0f);
            EXPECT_EQ(0, std::memcmp(vertices->Data.data() + slot * w * w * 32, Terrain.Nodes[leaf].Vertices[level],
                                     w * w * 32))
                << "leaf " << leaf << " level " << level;
        }
        EXPECT_NE(Terrain.StitchVertices[level], nullptr);
    }
    size_t sectorBuffers = 0; // the renderer makes buffers of its own
    for (const T_DeviceCall* call : Device->Find("CreateVertexBuffer"))
        sectorBuffers += call->Args[2] == (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    EXPECT_EQ(sectorBuffers, 5u);
    EXPECT_EQ(Device->Count("CreateIndexBuffer"), 5u);
}

// 4 096 squares fill four buffers a level; square s sits in buffer s / 1024 at place s % 1024, and
// its CPU copies in the loader's blocks of the same 1 024 squares.
TEST_F(TerrainPass, ZonesOfMoreThan1024SquaresSpreadEachLevelOverBuffersOf1024)
{
    Zone_Setup(64);
    for (unsigned level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        const unsigned w = (16u >> level) + 1;
        std::set<IDirect3DVertexBuffer9*> buffers;
        for (unsigned square : {0u, 1u, 1023u, 1024u, 2047u, 2048u, 3071u, 3072u, 4095u}) {
            const unsigned row = square / 64, column = square % 64;
            const T_QuadNode& leaf = Terrain.Nodes[Leaf_At(Terrain, 32.0f * column + 16, 32.0f * row + 16)];
            ASSERT_NE(leaf.Vertices[level], nullptr) << square;
            const T_Vector3D first = leaf.Vertices[level][0].Position, last = leaf.Vertices[level][w * w - 1].Position;
            EXPECT_TRUE(first.x == 32.0f * column && first.z == 32.0f * row) << square;
            EXPECT_TRUE(last.x == 32.0f * column + 32 && last.z == 32.0f * row + 32) << square;
            auto* buffer = dynamic_cast<CMemoryVertexBuffer*>(leaf.VertexBuffers[level]);
            ASSERT_NE(buffer, nullptr);
            ASSERT_EQ(buffer->Data.size(), 1024 * w * w * 32);
            EXPECT_EQ(0, std::memcmp(buffer->Data.data() + (square % 1024) * w * w * 32, leaf.Vertices[level], w * w * 32))
                << square;
            buffers.insert(buffer);
        }
        EXPECT_EQ(buffers.size(), 4u);
    }
}

TEST_F(TerrainPass, AFrameWithEverySectorBehindTheCameraDrawsTheSkyAndNoTerrain)
{
    Zone_Setup(2);
    Camera.SetPosition(32.0f, 10.0f, -300.0f);
    Camera.Rotation = {0.0f, 3.14159265f, 0.0f}; // looking along -z, away from the zone
    Dx.PolyCount = 0;
    Frame_Render();
    EXPECT_EQ(Sector_Draws().size(), 0u);
    EXPECT_GT(Device->Draws().size(), 0u); // the sky
    EXPECT_EQ(Terrain.Nodes[0].Visible, 0u);
    EXPECT_EQ(Index_Binds(), 0u);
}

TEST_F(TerrainPass, SectorsAtOneLevelBindTheIndexBufferOnceAndCount512TrianglesEach)
{
    Zone_Setup(2);
    Camera.SetPosition(32.0f, 40.0f, -30.0f);
    Camera.Rotation = {0.6f, 0.0f, 0.0f};
    const uint32_t before = Dx.PolyCount;
    Device->ClearLog();
    Terrain.Terrain_Render(&Camera);
    const uint32_t skyTriangles = [&] {
        uint32_t sum = 0;
        for (const T_DeviceCall* draw : Device->Draws())
            if (draw->Name != "DrawIndexedPrimitive")
                sum += uint32_t(draw->Args[draw->Name == "DrawPrimitive" ? 2 : 1]);
        return sum;
    }();
    const auto draws = Sector_Draws();
    ASSERT_EQ(draws.size(), 4u);
    for (const T_DeviceCall* draw : draws) {
        const std::vector<uint64_t> expected = {D3DPT_TRIANGLELIST, 0, 0, 289, 0, 512};
        EXPECT_EQ(draw->Args, expected);
        EXPECT_EQ(draw->State->StreamStride, 32u);
        EXPECT_EQ(draw->State->Indices, Terrain.IndexBuffers[0]);
        ASSERT_EQ(draw->VertexCount(), 289u);
        for (size_t v = 0; v < 289; v += 17) {
            EXPECT_FLOAT_EQ(draw->TexCoord(v, 0, 0), draw->Position(v).x / 512.0f);
            EXPECT_FLOAT_EQ(draw->TexCoord(v, 0, 1), draw->Position(v).z / 512.0f);
        }
    }
    EXPECT_EQ(Index_Binds(), 1u);
    EXPECT_EQ(Terrain.CurrentIndexLOD, 0);
    // The sky's own draws go through the renderer, which counts them itself.
    EXPECT_GE(Dx.PolyCount - before, 4u * 512u);
    EXPECT_LE(Dx.PolyCount - before, 4u * 512u + skyTriangles);
}

TEST_F(TerrainPass, MixedLevelsRebindOnlyOnALevelChangeAndDrawEachSectorAtItsLevel)
{
    Zone_Setup(8, 1000.0f);
    Camera.SetPosition(8.0f, 30.0f, 8.0f);
    Camera.Rotation = {0.2f, 0.785f, 0.0f};
    Frame_Render();
    // The level's shared buffer, and the sector's place in it, identify node and level.
    std::map<std::pair<const void*, UINT>, std::pair<unsigned, unsigned>> buffers; // buffer, offset -> node, level
    for (unsigned node = 0; node < Terrain.NodeCount; ++node)
        for (unsigned level = 0; level < 5; ++level)
            if (Terrain.Nodes[node].VertexBuffers[level]) {
                const unsigned w = (16u >> level) + 1;
                const T_BoundingData& box = Terrain.Nodes[node].Box;
                const unsigned slot = unsigned(box.Min.z / 32.0f) * 8 + unsigned(box.Min.x / 32.0f);
                buffers[{Terrain.Nodes[node].VertexBuffers[level], slot * w * w * 32}] = {node, level};
            }
    const auto draws = Sector_Draws();
    ASSERT_GT(draws.size(), 8u);
    size_t changes = 0;
    int previous = -1;
    std::set<int> levels;
    for (const T_DeviceCall* draw : draws) {
        ASSERT_TRUE(buffers.count({draw->State->Stream, draw->State->StreamOffset}));
        const auto [node, level] = buffers[{draw->State->Stream, draw->State->StreamOffset}];
        bool flags[4];
        EXPECT_EQ(int(level), Terrain.Sector_GetLOD(int(node), flags)) << "node " << node;
        const unsigned n = 16u >> level;
        EXPECT_EQ(draw->Args[3], (n + 1) * (n + 1));
        EXPECT_EQ(draw->Args[5], 2 * n * n);
        EXPECT_EQ(draw->State->Indices, Terrain.IndexBuffers[level]);
        changes += int(level) != previous;
        previous = int(level);
        levels.insert(int(level));
    }
    EXPECT_GE(levels.size(), 3u);
    EXPECT_EQ(Index_Binds(), changes);
}

TEST_F(TerrainPass, DeviceStateDuringTheSectorDrawsAndAfterThePass)
{
    Zone_Setup(2);
    // Two textures of different sizes: the base texture on stage 0, the detail texture on stage 1.
    const std::string basePath = Fixture_Path("_base.tga"), detailPath = Fixture_Path("_detail.tga");
    ASSERT_TRUE(Test_WriteTGA(basePath, 8, 8, [](unsigned, unsigned) { return 0xFF208020u; }));
    ASSERT_TRUE(Test_WriteTGA(detailPath, 4, 4, [](unsigned, unsigned) { return 0xFF808080u; }));
    Terrain.TerrainTexture = Dx.Texture_AddToList(const_cast<char*>(basePath.c_str()));
    Terrain.DetailTexture = Dx.Texture_AddToList(const_cast<char*>(detailPath.c_str()));
    ASSERT_LT(Terrain.DetailTexture, TEXTURE_NONE);
    IDirect3DTexture9* const baseTexture = Dx.TextureList[Terrain.TerrainTexture].Texture;
    IDirect3DTexture9* const detailTexture = Dx.TextureList[Terrain.DetailTexture].Texture;
    Terrain.WorldTime = {7, 30, 0};
    Camera.SetPosition(32.0f, 40.0f, -30.0f);
    Camera.Rotation = {0.6f, 0.0f, 0.0f};
    Frame_Render();
    const auto draws = Sector_Draws();
    ASSERT_FALSE(draws.empty());
    const T_DeviceState& during = *draws.front()->State;
    const struct { DWORD stage, type, value; } drawStages[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE},       {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {0, D3DTSS_COLORARG2, D3DTA_CURRENT},       {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},       {1, D3DTSS_COLORARG1, D3DTA_CURRENT},
        {1, D3DTSS_COLORARG2, D3DTA_TEXTURE},       {1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED},
        {1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2}, {0, D3DTSS_TEXCOORDINDEX, 0},
        {1, D3DTSS_TEXCOORDINDEX, 0},
    };
    for (const auto& s : drawStages)
        EXPECT_EQ(during.StageState[s.stage][s.type], s.value) << "stage " << s.stage << " state " << s.type;
    EXPECT_EQ(during.FVF, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    EXPECT_EQ(during.Texture[0], baseTexture);
    EXPECT_EQ(during.Texture[1], detailTexture);
    const D3DMATRIX detail = during.Transform[Transform_Slot(D3DTS_TEXTURE1)];
    EXPECT_EQ(detail._11, 200.0f);
    EXPECT_EQ(detail._12, 1.0f);
    EXPECT_EQ(detail._21, 1.0f);
    EXPECT_EQ(detail._22, 200.0f);
    EXPECT_EQ(detail._33, 1.0f);
    EXPECT_EQ(detail._44, 1.0f);

    EXPECT_EQ(Terrain.LightColor, 0x848484u);
    const struct { D3DRENDERSTATETYPE state; DWORD value; } states[] = {
        {D3DRS_FOGENABLE, TRUE},       {D3DRS_FOGTABLEMODE, D3DFOG_LINEAR},
        {D3DRS_FOGSTART, D3D_FloatBits(180.0f)}, {D3DRS_FOGEND, D3D_FloatBits(200.0f)},
        {D3DRS_FOGCOLOR, 0x848484},    {D3DRS_AMBIENT, 0x848484},
        {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_LIGHTING, TRUE},
        {D3DRS_ZWRITEENABLE, TRUE},    {D3DRS_ALPHABLENDENABLE, FALSE},
    };
    for (const auto& s : states) {
        EXPECT_EQ(during.RenderState[s.state], s.value) << "render state " << s.state;
        EXPECT_EQ(Device->RenderState(s.state), s.value) << "after, render state " << s.state;
    }
    const struct { DWORD stage; D3DTEXTURESTAGESTATETYPE type; DWORD value; } restored[] = {
        {1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE}, {0, D3DTSS_TEXCOORDINDEX, 0},
        {1, D3DTSS_TEXCOORDINDEX, 1},  {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {0, D3DTSS_COLORARG2, D3DTA_CURRENT},
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {1, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    };
    for (const auto& s : restored)
        EXPECT_EQ(Device->StageState(s.stage, s.type), s.value) << "stage " << s.stage << " state " << s.type;
    EXPECT_EQ(Device->BoundTexture(0), nullptr);
    EXPECT_EQ(Device->BoundTexture(1), nullptr);

    const D3DLIGHT9 light = Device->Light(0);
    const T_Vector3D sun = Terrain.SkyDome.Get_SunDir();
    EXPECT_TRUE(Device->LightEnabled(0));
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 132.0f / 255.0f);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(light.Ambient.g, 132.0f / 512.0f);
    EXPECT_FLOAT_EQ(light.Specular.r, 132.0f / 255.0f);
    EXPECT_EQ(light.Specular.a, 1.0f);
    EXPECT_FLOAT_EQ(light.Direction.x, -sun.x);
    EXPECT_FLOAT_EQ(light.Direction.y, -sun.y);
    EXPECT_FLOAT_EQ(light.Direction.z, -sun.z);
    EXPECT_EQ(light.Range, 1000.0f);
    EXPECT_EQ(light.Attenuation0 + light.Falloff + light.Theta + light.Phi, 0.0f);
    const D3DMATERIAL9& material = Device->Material();
    EXPECT_EQ(material.Diffuse.r, 0.6f);
    EXPECT_EQ(material.Diffuse.a, 0.6f);
    EXPECT_EQ(material.Ambient.b, 0.4f);
    EXPECT_EQ(material.Specular.r + material.Emissive.g + material.Power, 0.0f);
}

// The sky used to be drawn first and the terrain over it. Now the terrain comes first, marking each
// pixel it writes in the stencil, and the sky follows only where the stencil is clear: the same picture
// for less fill. Each draw still meets the device states it met in the old order, frame after frame
// with another pass in between, and the pass leaves the same states; without stencil bits the old
// order stays.
TEST_F(TerrainPass, TheSkyFollowsTheTerrainWhereItLeftTheStencilClearAndEveryDrawMeetsItsOldStates)
{
    Zone_Setup(2);
    const std::string basePath = Fixture_Path("_base.tga"), cloudPath = Fixture_Path("_cloud.tga");
    ASSERT_TRUE(Test_WriteTGA(basePath, 8, 8, [](unsigned, unsigned) { return 0xFF208020u; }));
    ASSERT_TRUE(Test_WriteTGA(cloudPath, 8, 8, [](unsigned x, unsigned) { return 0x80FFFFFFu - x; }));
    Terrain.TerrainTexture = Terrain.DetailTexture = Dx.Texture_AddToList(const_cast<char*>(basePath.c_str()));
    Terrain.SkyDome.CloudTextures[0] = Terrain.SkyDome.CloudTextures[1] =
        Dx.Texture_AddToList(const_cast<char*>(cloudPath.c_str()));
    Terrain.SkyDome.CloudLayerOn[0] = Terrain.SkyDome.CloudLayerOn[1] = true;
    Terrain.SkyDome.Stars.Link_Renderer(&Dx);
    Terrain.SkyDome.Stars.Init(30);
    Shim_SetManualClock(true, 50000);
    Camera.SetPosition(32.0f, 40.0f, -30.0f);
    Camera.Rotation = {0.6f, 0.0f, 0.0f};

    struct T_Frame {
        std::vector<T_DeviceState> Sky, Sectors;
        std::string Order; // "s" a sky draw, "t" a sector draw, "c" a stencil clear
        T_DeviceState End;
    };
    auto frame = [&](uint8_t stencilBits) {
        // What the rest of a frame leaves: other stage operations, no fog, alpha test, a stage-1 texture.
        Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        Device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        Dx.Texture_Set(1, Terrain.TerrainTexture);
        Dx.StencilBits = stencilBits;
        Device->ClearLog();
        Frame_Render();
        T_Frame f;
        for (const T_DeviceCall& call : Device->Calls()) {
            if (call.Name == "Clear" && call.Args[2] == D3DCLEAR_STENCIL)
                f.Order += "c";
            if (call.Name.rfind("Draw", 0) != 0)
                continue;
            const bool sector = call.Name == "DrawIndexedPrimitive";
            (sector ? f.Sectors : f.Sky).push_back(*call.State);
            if (f.Order.empty() || f.Order.back() != (sector ? 't' : 's'))
                f.Order += sector ? "t" : "s";
        }
        f.End = Device->State();
        return f;
    };
    const T_Frame first = frame(0), before = frame(0), after = frame(8), again = frame(8);
    Shim_SetManualClock(false);
    EXPECT_EQ(before.Order, "st");
    ASSERT_EQ(before.Sky.size(), 6u); // dome, stars, moon, sun flare, two cloud layers
    EXPECT_FALSE(before.Sectors.empty());
    const auto stencil = [](unsigned s) { return s >= D3DRS_STENCILENABLE && s <= D3DRS_STENCILWRITEMASK; };
    for (const T_Frame* f : {&after, &again}) {
        EXPECT_EQ(f->Order, "cts");
        ASSERT_EQ(f->Sky.size(), before.Sky.size());
        ASSERT_EQ(f->Sectors.size(), before.Sectors.size());
        for (size_t i = 0; i < before.Sky.size(); ++i) {
            EXPECT_EQ(State_Differences(before.Sky[i], f->Sky[i], stencil), "") << "sky draw " << i;
            const DWORD* rs = f->Sky[i].RenderState;
            EXPECT_EQ(rs[D3DRS_STENCILENABLE], DWORD(TRUE));
            EXPECT_EQ(rs[D3DRS_STENCILFUNC], DWORD(D3DCMP_EQUAL));
            EXPECT_EQ(rs[D3DRS_STENCILREF] & rs[D3DRS_STENCILMASK] & 0xFF, 0u);
            EXPECT_EQ(rs[D3DRS_STENCILMASK] & 0xFF, 0xFFu);
            EXPECT_EQ(rs[D3DRS_STENCILPASS], DWORD(D3DSTENCILOP_KEEP));
        }
        for (size_t i = 0; i < before.Sectors.size(); ++i) {
            EXPECT_EQ(State_Differences(before.Sectors[i], f->Sectors[i], stencil), "") << "sector draw " << i;
            const DWORD* rs = f->Sectors[i].RenderState;
            EXPECT_EQ(rs[D3DRS_STENCILENABLE], DWORD(TRUE));
            EXPECT_EQ(rs[D3DRS_STENCILFUNC], DWORD(D3DCMP_ALWAYS));
            EXPECT_EQ(rs[D3DRS_STENCILPASS], DWORD(D3DSTENCILOP_REPLACE));
            EXPECT_NE(rs[D3DRS_STENCILREF] & rs[D3DRS_STENCILWRITEMASK] & 0xFF, 0u);
        }
        // The stencil states as the frame had them; the stream is the last draw's own.
        EXPECT_EQ(State_Differences(before.End, f->End, nullptr, true), "");
    }
    EXPECT_EQ(State_Differences(first.End, before.End), "");
}

TEST_F(TerrainPass, StitchingUploadsOnlyWhenTheFlagsChange)
{
    Zone_Setup(2);
    const int node = int(Leaf_At(Terrain, 10, 10));
    auto* buffer = dynamic_cast<CMemoryVertexBuffer*>(Terrain.Nodes[node].VertexBuffers[0]);
    ASSERT_NE(buffer, nullptr);
    const unsigned loaded = buffer->Version();
    bool none[4] = {false, false, false, false}, plusZ[4] = {true, false, false, false};
    Terrain.Sector_Update(node, 0, none);
    EXPECT_EQ(buffer->Version(), loaded);
    Terrain.Sector_Update(node, 0, plusZ);
    EXPECT_EQ(buffer->Version(), loaded + 1);
    EXPECT_EQ(0, std::memcmp(buffer->Data.data(), Terrain.StitchVertices[0], 289 * 32));
    Terrain.Sector_Update(node, 0, plusZ);
    EXPECT_EQ(buffer->Version(), loaded + 1);

    // Frames from one camera position: the first may stitch, the next ones upload nothing.
    Camera.SetPosition(32.0f, 40.0f, -150.0f);
    Frame_Render();
    std::vector<unsigned> versions;
    for (unsigned leaf = 1; leaf <= 4; ++leaf)
        for (unsigned level = 0; level < 5; ++level)
            versions.push_back(dynamic_cast<CMemoryVertexBuffer*>(Terrain.Nodes[leaf].VertexBuffers[level])->Version());
    Frame_Render();
    Frame_Render();
    size_t i = 0;
    for (unsigned leaf = 1; leaf <= 4; ++leaf)
        for (unsigned level = 0; level < 5; ++level)
            EXPECT_EQ(dynamic_cast<CMemoryVertexBuffer*>(Terrain.Nodes[leaf].VertexBuffers[level])->Version(),
                      versions[i++]);
}

} // namespace
