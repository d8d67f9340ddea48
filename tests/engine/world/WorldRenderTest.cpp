// CWorld rendering on the recording device: portal traversal, mirrors, the two passes, objects and
// the transparent list.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "WorldFixtures.h"
#include "d3dx9/d3dx9.h"

namespace {

constexpr float HALF_PI = 1.5707964f;
constexpr float GLASS_ALPHA = 0.5f;

// One sector draw as the device saw it.
struct T_SectorDraw {
    // Sector 2 has a red of 3/16, which gives lround(3) - 1 = 2. Sixteenths are exact in binary
    // and the added 1 keeps sector 0 apart from a red of zero; with more than 16 sectors the red
    // would exceed 1.
    int Sector;       // from the material's diffuse red: (sector + 1) / 16
    bool Transparent; // depth writes off
    D3DMATRIX World;
    DWORD Cull;
    float Alpha;      // diffuse alpha handed over
};

// The default tolerance is for matrices worked out in two ways. Transforms passes 0 to separate
// draws by exact equality.
bool Matrix_Same(const D3DMATRIX& a, const D3DMATRIX& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > tolerance)
                return false;
    return true;
}

D3DMATRIX Matrix_Reflect(D3DXPLANE plane)
{
    D3DXMATRIX m;
    D3DXMatrixReflect(&m, &plane);
    return m;
}

// Materials 2s (opaque wall) and 2s + 1 (glass) of sector s, told apart by their diffuse red.
T_WorldSource WorldSource_Sectors(unsigned sectors)
{
    // Only materials are filled in here. The sectors must be added afterwards in the same order,
    // as a room finds its two materials by its sector index.
    T_WorldSource world;
    for (unsigned s = 0; s < sectors; ++s) {
        T_WorldSourceMaterial wall, glass;
        wall.Diffuse = {(s + 1) / 16.0f, 0.5f, 0.5f, 1.0f};
        glass.Diffuse = {(s + 1) / 16.0f, 0.5f, 0.5f, GLASS_ALPHA};
        world.Materials.push_back(wall);
        world.Materials.push_back(glass);
    }
    return world;
}

// A room x0..x1, y 0..3, z 0..4 of sector s's wall material with a glass pane across it at y 2.9.
uint32_t Room_WithGlass(T_WorldSource& world, float x0, float x1)
{
    // Taken before Room_Add, when the number of sectors is still the index the new room will get.
    const uint32_t s = static_cast<uint32_t>(world.Sectors.size());
    Room_Add(world, {x0, 0, 0}, {x1, 3, 4}, 2 * s);
    const T_Vector3D pane[4] = {{x0, 2.9f, 0}, {x1, 2.9f, 0}, {x1, 2.9f, 4}, {x0, 2.9f, 4}};
    WorldSector_AddQuad(world.Sectors[s], 2 * s + 1, pane, {0, -1, 0}, false);
    return s;
}

// A doorway in the plane x between sector near (smaller x) and sector far.
void Doorway_AtX(T_WorldSource& world, uint32_t front, uint32_t back, float x, bool both = true)
{
    // Both directions use the same corners and differ only in the normal, which points into the
    // sector that owns the portal.
    const T_Vector3D corners[4] = {{x, 0.5f, 1}, {x, 2.5f, 1}, {x, 2.5f, 3}, {x, 0.5f, 3}};
    WorldSector_AddPortal(world.Sectors[front], corners, {-1, 0, 0}, back);
    if (both)
        WorldSector_AddPortal(world.Sectors[back], corners, {1, 0, 0}, front);
}

// A mirror in the plane z of sector s, facing into the room along facingZ.
void Mirror_AtZ(T_WorldSource& world, uint32_t s, float z, float facingZ)
{
    T_Vector3D corners[4];
    Rect_AtZ(corners, z, 1, 3, 0.5f, 2.5f);
    // A mirror is a portal that leads back to its own sector, hence s as the target.
    WorldSector_AddPortal(world.Sectors[s], corners, {0, 0, facingZ}, s);
}

class WorldRender : public WorldTest {
protected:
    void Frame()
    {
        // The log is emptied first, so that draws counted after a frame belong to that frame
        // alone.
        Device()->ClearLog();
        World.Render_World();
    }
    std::vector<T_SectorDraw> SectorDraws() const
    {
        std::vector<T_SectorDraw> draws;
        const auto* device = static_cast<CRecordingDevice*>(Renderer.Dx.D3DDevice);
        for (const T_DeviceCall* call : device->Draws()) {
            // The stride tells sector geometry from models, which are drawn with T_Vertex_PNT1. A
            // call without a recorded state cannot be assigned to a sector.
            if (call->Stride != sizeof(T_Vertex_PNT2) || !call->State)
                continue;
            // This is the state as it was at the draw call, not the device's present one, which
            // may have been reset since.
            const T_DeviceState& state = *call->State;
            draws.push_back({static_cast<int>(std::lround(state.Material.Diffuse.r * 16.0f)) - 1,
                             state.RenderState[D3DRS_ZWRITEENABLE] == FALSE, state.Transform[0],
                             state.RenderState[D3DRS_CULLMODE], state.Material.Diffuse.a});
        }
        return draws;
    }
    // Draws of a sector in one pass, by the distinct world transforms it was drawn with.
    std::vector<D3DMATRIX> Transforms(int sector, bool transparent) const
    {
        // A room takes several draw calls with the same transform, so the size of this list tells
        // how many times the room appears in a pass, not how many calls it took. Entries keep the
        // order of their first draw, which the mirror test relies on.
        std::vector<D3DMATRIX> seen;
        for (const T_SectorDraw& d : SectorDraws()) {
            if (d.Sector != sector || d.Transparent != transparent)
                continue;
            bool known = false;
            for (const D3DMATRIX& m : seen)
                known = known || Matrix_Same(m, d.World, 0.0f);
            if (!known)
                seen.push_back(d.World);
        }
        return seen;
    }
};

TEST_F(WorldRender, FollowsACircularChainOnceAroundPerPass)
{
    // A -> B -> C -> A along +x; the way back from B to A is one-sided.
    T_WorldSource source = WorldSource_Sectors(3);
    // Room s spans x 4s to 4s + 4, which puts the doorways at 4, 8 and 12. The one at 12 is in the
    // last room's far wall and leads back to sector 0, closing the circle.
    for (int s = 0; s < 3; ++s)
        Room_WithGlass(source, 4.0f * s, 4.0f * s + 4);
    Doorway_AtX(source, 0, 1, 4, false);
    Doorway_AtX(source, 1, 2, 8, false);
    Doorway_AtX(source, 2, 0, 12, false);
    source.StartPosition = {1, 1.5f, 2};
    ASSERT_TRUE(Load(source));
    Place({1, 1.5f, 2}, HALF_PI); // looking along +x

    Frame();
    for (int s = 0; s < 3; ++s)
        for (bool transparent : {false, true})
            EXPECT_EQ(1u, Transforms(s, transparent).size()) << "sector " << s << " transparent " << transparent;
    // The counters add up both passes of a frame: three sectors, each drawn in the opaque and in
    // the transparent pass, make 6.
    EXPECT_EQ(6u, World.SectorsDrawn);
    EXPECT_EQ(6u, World.PortalsPassed); // the third portal of each pass leads to a sector already drawn
    // Unlike SectorsDrawn, DrawCount covers one pass only, so it is 1 and not 2.
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(1, World.Sectors[s].DrawCount);

    // Turned away from the doorway, the camera's sector alone is drawn.
    Place({1, 1.5f, 2}, -HALF_PI);
    Frame();
    EXPECT_EQ(1, World.Sectors[0].DrawCount);
    EXPECT_EQ(0, World.Sectors[1].DrawCount);
    EXPECT_EQ(0, World.Sectors[2].DrawCount);
    // The camera's sector in two passes. The counters begin anew with each frame, so the 6 from
    // before is gone.
    EXPECT_EQ(2u, World.SectorsDrawn);
    EXPECT_EQ(0u, World.PortalsPassed);
    // No clip plane may stay enabled after a frame, or it would cut whatever is drawn next.
    EXPECT_EQ(0u, Device()->RenderState(D3DRS_CLIPPLANEENABLE));
}

TEST_F(WorldRender, DrawsAMirroredRoomTwicePerPass)
{
    T_WorldSource source = WorldSource_Sectors(1);
    Room_WithGlass(source, 0, 4);
    Mirror_AtZ(source, 0, 4, -1);
    source.StartPosition = {2, 1.5f, 1};
    ASSERT_TRUE(Load(source));
    Place({2, 1.5f, 1});
    Frame();

    // The same plane as the mirror's: z 4, facing -z into the room.
    const D3DMATRIX reflect = Matrix_Reflect(D3DXPLANE(0, 0, -1, 4));
    const D3DMATRIX identity = Matrix_Identity();
    for (bool transparent : {false, true}) {
        const std::vector<D3DMATRIX> seen = Transforms(0, transparent);
        ASSERT_EQ(2u, seen.size()) << "transparent " << transparent;
        // The room itself comes first and its reflection second in each pass.
        EXPECT_TRUE(Matrix_Same(identity, seen[0]));
        EXPECT_TRUE(Matrix_Same(reflect, seen[1]));
    }
    // Indexed by pass: the opaque wall, then the glass.
    const float wallAlpha[2] = {1.0f, GLASS_ALPHA};
    for (const T_SectorDraw& d : SectorDraws()) {
        const bool mirrored = Matrix_Same(reflect, d.World);
        // A reflection turns the winding of every triangle round, so culling has to be reversed
        // for it, or the front faces would vanish.
        EXPECT_EQ(mirrored ? DWORD(D3DCULL_CW) : DWORD(D3DCULL_CCW), d.Cull);
        const float alpha = wallAlpha[d.Transparent ? 1 : 0];
        // A reflected surface is drawn with two thirds of its alpha: the wall goes from 1 to 0.667
        // and the glass from 0.5 to 0.333.
        EXPECT_FLOAT_EQ(mirrored ? alpha * 0.6666667f : alpha, d.Alpha);
    }
    // The material table keeps its own alpha.
    EXPECT_FLOAT_EQ(GLASS_ALPHA, World.Materials[1].Material.Diffuse.a);
    EXPECT_EQ(DWORD(D3DCULL_CCW), Device()->RenderState(D3DRS_CULLMODE));
    EXPECT_FALSE(World.MirrorMode);

    World.UseMirrors = false;
    Frame();
    // With mirrors off the room is left with its plain transform alone.
    EXPECT_EQ(1u, Transforms(0, false).size());
}

TEST_F(WorldRender, MirrorsFacingEachOtherReflectOnce)
{
    T_WorldSource source = WorldSource_Sectors(1);
    Room_WithGlass(source, 0, 4);
    Mirror_AtZ(source, 0, 4, -1);
    Mirror_AtZ(source, 0, 0, 1);
    ASSERT_TRUE(Load(source));
    Place({2, 1.5f, 1});
    Frame();

    // Each mirror's own reflection, never a reflection of a reflection.
    const D3DMATRIX allowed[] = {Matrix_Identity(), Matrix_Reflect(D3DXPLANE(0, 0, -1, 4)),
                                 Matrix_Reflect(D3DXPLANE(0, 0, 1, 0))};
    const std::vector<T_SectorDraw> draws = SectorDraws();
    // Without any draws the loop below would check nothing and pass.
    ASSERT_FALSE(draws.empty());
    for (const T_SectorDraw& d : draws) {
        bool single = false;
        for (const D3DMATRIX& m : allowed)
            single = single || Matrix_Same(m, d.World);
        EXPECT_TRUE(single) << "a composed reflection, z offset " << d.World._43;
    }
    // At most the room itself and one image for each of the two mirrors.
    EXPECT_LE(World.Sectors[0].DrawCount, 3);
}

TEST_F(WorldRender, SplitsSurfacesAndMeshesByDiffuseAlpha)
{
    T_WorldSource source = WorldSource_Sectors(1);
    Room_Add(source, {0, 0, 0}, {4, 3, 4}, 0);
    // Surfaces and meshes have different limits. A surface of alpha 0.99 still goes into the
    // opaque pass and 0.98 into the transparent one, while a mesh of 0.995 is already put on the
    // transparent list.
    source.Materials[0].Diffuse.a = 0.99f;
    source.Materials[1].Diffuse.a = 0.98f;
    const T_Vector3D pane[4] = {{0, 2.9f, 0}, {4, 2.9f, 0}, {4, 2.9f, 4}, {0, 2.9f, 4}};
    WorldSector_AddQuad(source.Sectors[0], 1, pane, {0, -1, 0}, false);
    source.Models = {ModelSource_Box(0.995f), ModelSource_Box(1.0f)};
    for (uint32_t m = 0; m < 2; ++m) {
        T_WorldSourceObject object;
        object.ID = m;
        object.Model = m;
        object.Position = {2, 1.5f, 3};
        source.Sectors[0].Objects.push_back(object);
    }
    ASSERT_TRUE(Load(source));
    Place({2, 1.5f, 1});
    Frame();
    // One draw in each pass, so the two alphas tell which material went where.
    for (const T_SectorDraw& d : SectorDraws())
        EXPECT_FLOAT_EQ(d.Transparent ? 0.98f : 0.99f, d.Alpha);
    EXPECT_EQ(2u, SectorDraws().size());

    T_ViewFrustum frustum = Renderer.Dx.ViewFrustum_Get();
    // The return value is not the number of objects drawn; it is 0 here while ObjectsDrawn counts
    // 2.
    EXPECT_EQ(0u, World.Render_SectorObjects(&frustum, 0));
    EXPECT_EQ(2u, World.ObjectsDrawn);
    // Only the first model's second mesh, of alpha 0.995, is listed.
    ASSERT_EQ(1, World.TransCount);
    EXPECT_TRUE(World.TransList[0].IsObject);
    EXPECT_EQ(1u, World.TransList[0].Mesh);
    EXPECT_EQ(0u, World.TransList[0].ObjectIndex);

    // Leaves only the draws of the transparent list in the log.
    Device()->ClearLog();
    World.Render_TransList();
    const std::vector<const T_DeviceCall*> draws = Device()->Draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(sizeof(T_Vertex_PNT1), draws[0]->Stride);
    EXPECT_FLOAT_EQ(0.995f, draws[0]->State->Material.Diffuse.a);
    // Blending is on at the draw itself. The two checks after this one read the device afterwards,
    // when depth writes are on and blending is off again.
    EXPECT_EQ(TRUE, draws[0]->State->RenderState[D3DRS_ALPHABLENDENABLE]);
    EXPECT_EQ(TRUE, Device()->RenderState(D3DRS_ZWRITEENABLE));
    EXPECT_EQ(FALSE, Device()->RenderState(D3DRS_ALPHABLENDENABLE));
}

TEST_F(WorldRender, DrawsAnObjectOncePerFrame)
{
    T_WorldSource source = WorldSource_Sectors(1);
    Room_Add(source, {0, 0, 0}, {4, 3, 4}, 0);
    source.Models = {ModelSource_Box()};
    T_WorldSourceObject object;
    object.Position = {2, 1.5f, 3};
    source.Sectors[0].Objects = {object};
    // The same variable is changed and appended as the object of index 1; the first entry is
    // already a copy.
    object.Visible = false;
    object.Position = {2, 1.5f, 2};
    source.Sectors[0].Objects.push_back(object);
    ASSERT_TRUE(Load(source));
    Place({2, 1.5f, 1});
    for (uint32_t frame = 1; frame <= 2; ++frame) {
        Frame();
        T_ViewFrustum frustum = Renderer.Dx.ViewFrustum_Get();
        // A program that draws the objects of every sector it reached, twice here.
        World.Render_SectorObjects(&frustum, 0);
        // The first call stores the current frame number in LastFrame, so this one skips the
        // object and ObjectsDrawn stays at 1.
        World.Render_SectorObjects(&frustum, 0);
        EXPECT_EQ(1u, World.ObjectsDrawn) << frame;
        // Frames count from 1, which leaves 0 for an object that has never been drawn.
        EXPECT_EQ(frame, World.Sectors[0].Objects[0].LastFrame);
        EXPECT_EQ(0u, World.Sectors[0].Objects[1].LastFrame); // not visible
        EXPECT_FALSE(World.Render_Object(&frustum, 0, 0));
    }
    // Outside the frustum: not drawn.
    Place({2, 1.5f, 1}, 2 * HALF_PI);
    // A new frame is needed for this check. In the old one the object is already marked as drawn
    // and would be refused for that reason instead of the frustum.
    Frame();
    T_ViewFrustum behind = Renderer.Dx.ViewFrustum_Get();
    EXPECT_FALSE(World.Render_Object(&behind, 0, 0));
    EXPECT_FALSE(World.Render_Object(&behind, 0, 7)); // no such object

    // A model index a caller set beyond the table: refused, not drawn.
    Place({2, 1.5f, 1});
    Frame();
    T_ViewFrustum ahead = Renderer.Dx.ViewFrustum_Get();
    // ModelCount is the first index past the end of the table.
    World.Sectors[0].Objects[0].Model = World.ModelCount;
    EXPECT_FALSE(World.Render_Object(&ahead, 0, 0));
    EXPECT_EQ(0u, World.ObjectsDrawn);
    World.Sectors[0].Objects[0].Model = 0;
    // Succeeds within the same frame, so the refused call must not have marked the object as
    // drawn.
    EXPECT_TRUE(World.Render_Object(&ahead, 0, 0));
}

TEST_F(WorldRender, StopsALongChainOfPortalsBeforeTheStackRunsOut)
{
    // Sector s looks through the same doorway into sector s + 1: every portal passes, so the
    // traversal would nest once per sector.
    const uint32_t sectors = 30000;
    T_WorldSource source = WorldSource_Sectors(1);
    // The sectors have no surfaces at all; only the traversal and its counters matter here.
    source.Sectors.resize(sectors);
    T_Vector3D corners[4];
    Rect_AtZ(corners, 5, -1, 1, -1, 1);
    // The last sector gets no portal, as there is no sector after it to lead to.
    for (uint32_t s = 0; s + 1 < sectors; ++s)
        WorldSector_AddPortal(source.Sectors[s], corners, {0, 0, -1}, s + 1);
    ASSERT_TRUE(Load(source));
    Place({0, 0, 0});
    Frame();
    // The camera's sector is the first level, so a depth of WORLD_TRAVERSAL_DEPTH_MAX ends with
    // the index one below it. The sector after that is never entered.
    EXPECT_EQ(1, World.Sectors[WORLD_TRAVERSAL_DEPTH_MAX - 1].DrawCount);
    EXPECT_EQ(0, World.Sectors[WORLD_TRAVERSAL_DEPTH_MAX].DrawCount);
    // Each of the two passes stops at the same depth.
    EXPECT_EQ(2 * WORLD_TRAVERSAL_DEPTH_MAX, World.SectorsDrawn);

    // A chain shorter than the limit is followed to its end.
    CWorld shorter;
    shorter.SetRenderer(&Renderer.Dx);
    shorter.SetWorldCamera(&Camera);
    source.Sectors.resize(WORLD_TRAVERSAL_DEPTH_MAX);
    // After the resize the last sector's portal would lead to an index that no longer exists, so
    // it is removed before the file is written.
    source.Sectors.back().Portals.clear();
    ASSERT_TRUE(WorldFile_Write("shorter.wld", source));
    ASSERT_TRUE(shorter.Load(const_cast<char*>("./"), const_cast<char*>("shorter.wld"), &Camera));
    Place({0, 0, 0});
    shorter.Render_World();
    EXPECT_EQ(1, shorter.Sectors[WORLD_TRAVERSAL_DEPTH_MAX - 1].DrawCount);
    // The same total as in the cut-off chain: the limit takes nothing away from a chain that just
    // fits.
    EXPECT_EQ(2 * WORLD_TRAVERSAL_DEPTH_MAX, shorter.SectorsDrawn);
}

TEST_F(WorldRender, TheTransparentListWrapsAtAThousand)
{
    T_WorldSource source = WorldSource_Sectors(1);
    Room_Add(source, {0, 0, 0}, {4, 3, 40}, 0);
    source.Models = {ModelSource_Box(0.5f)};
    // One object more than the list holds. Each adds a single entry, and at steps of 0.01 they
    // reach from z 3 to 13, well inside the room of length 40 and all ahead of the camera.
    for (uint32_t o = 0; o < WORLD_TRANS_MAX + 1; ++o) {
        T_WorldSourceObject object;
        object.ID = o;
        object.Position = {2, 1.5f, 3 + o * 0.01f};
        source.Sectors[0].Objects.push_back(object);
    }
    ASSERT_TRUE(Load(source));
    Place({2, 1.5f, 1});
    Frame();
    T_ViewFrustum frustum = Renderer.Dx.ViewFrustum_Get();
    World.Render_SectorObjects(&frustum, 0);
    // The list's limit does not keep objects from being drawn: their opaque meshes are counted in
    // full.
    EXPECT_EQ(WORLD_TRANS_MAX + 1, World.ObjectsDrawn);
    // The count went back to 0 after the last slot was filled and then rose to 1 with the extra
    // object, so it no longer tells how many slots hold an entry.
    EXPECT_EQ(1, World.TransCount);
    EXPECT_EQ(WORLD_TRANS_MAX, World.TransList[0].ObjectIndex); // the 1001st overwrote the first
    EXPECT_EQ(1u, World.TransList[1].ObjectIndex);
    Frame();
    // Rendering the world starts the list afresh for each frame.
    EXPECT_EQ(0, World.TransCount);
}

TEST_F(WorldRender, BindsTheLightMapOnTheSecondStage)
{
    const std::vector<uint32_t> pixels(4, 0x80FFFFFFu);
    Tga_Write("base.tga", 2, 2, pixels);
    Tga_Write("light.tga", 2, 2, pixels);
    T_WorldSource source = WorldSource_Sectors(1);
    source.Materials[0].Texture1 = "base.tga";
    source.Materials[0].Texture2 = "light.tga";
    Room_Add(source, {0, 0, 0}, {4, 3, 4}, 0);
    source.Sectors[0].Ambient = {0, 0.5f, 1, 1};
    // Two lights must switch on slots 0 and 1 and leave slot 2 off.
    source.Sectors[0].Lights.resize(2);
    ASSERT_TRUE(Load(source));
    Place({2, 1.5f, 1});
    Frame();
    const std::vector<const T_DeviceCall*> draws = Device()->Draws();
    ASSERT_FALSE(draws.empty());
    const T_DeviceState& state = *draws[0]->State;
    // A material holds an index into the renderer's TextureList, not the texture itself.
    EXPECT_EQ(Renderer.Dx.TextureList[World.Materials[0].Texture1].Texture, state.Texture[0]);
    EXPECT_EQ(Renderer.Dx.TextureList[World.Materials[0].Texture2].Texture, state.Texture[1]);
    // ADDSIGNED adds both arguments and subtracts 0.5, so a light value of one half leaves the
    // base colour as it is, higher ones brighten it and lower ones darken it. The light value
    // comes from the texture's alpha, spread over all colour channels.
    EXPECT_EQ(DWORD(D3DTOP_ADDSIGNED), state.StageState[1][D3DTSS_COLOROP]);
    EXPECT_EQ(D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, state.StageState[1][D3DTSS_COLORARG1]);
    // The ambient colour packed as ARGB: alpha 1 gives FF, red 0 gives 00, green 0.5 gives 127.5
    // cut to 7F, and blue 1 gives FF.
    EXPECT_EQ(0xFF007FFFu, state.RenderState[D3DRS_AMBIENT]);
    EXPECT_TRUE(state.LightEnabled[0] && state.LightEnabled[1] && !state.LightEnabled[2]);
    // Stage 1 is switched off again after the sector.
    EXPECT_EQ(DWORD(D3DTOP_DISABLE), Device()->StageState(1, D3DTSS_COLOROP));

    World.UseTextures = false;
    Frame();
    // With textures off the stage is cleared explicitly; otherwise the base texture bound in the
    // previous frame would still be in place.
    EXPECT_EQ(nullptr, Device()->Draws()[0]->State->Texture[0]);
}

} // namespace
