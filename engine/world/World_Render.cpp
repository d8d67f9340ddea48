// CWorld rendering: the two passes through portals and mirrors, objects once per frame, the transparent list.
#include "world/World.h"

#include "core/Camera.h"
#include "core/Math3D.h"
#include "d3dx9/d3dx9.h"
#include "model/QuentaModel.h"

namespace {

constexpr float OPAQUE_ALPHA = 0.99f;          // surfaces at or above are drawn in the opaque pass
constexpr float MODEL_OPAQUE_ALPHA = 1.0f;     // model meshes below go into the transparent list
// Applied to a surface's diffuse alpha while MirrorMode is on: 0.9 becomes about 0.6.
constexpr float MIRROR_ALPHA_FACTOR = 0.6666667f;
constexpr UINT SECTOR_VERTEX_STRIDE = sizeof(T_Vertex_PNT2);
constexpr UINT MODEL_VERTEX_STRIDE = sizeof(T_Vertex_PNT1);

// Switches blending and depth writing together. Transparent surfaces leave the depth buffer alone,
// so they do not hide what is drawn behind them later. The blend factors have no effect while
// blending is off and are not touched then.
void Blend_Set(IDirect3DDevice9* device, bool transparent)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, transparent ? TRUE : FALSE);
    if (transparent) {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    device->SetRenderState(D3DRS_ZWRITEENABLE, transparent ? FALSE : TRUE);
}

// Undoes the light map setup of Render_Sector; otherwise the next draw with a single texture would
// still be combined with the last light map.
void Stage1_Disable(IDirect3DDevice9* device)
{
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
}

// The texture interface of a list entry; null for an id that names none.
IDirect3DBaseTexture9* Texture_Interface(CRenderer* renderer, unsigned id)
{
    // Valid ids run from 0 to the count minus 1. Setting a null texture on a device stage leaves
    // that stage without one.
    if (id >= renderer->Texture_GetCount() || !renderer->TextureList)
        return nullptr;
    return renderer->TextureList[id].Texture;
}

// The reset comes first so that no light of the sector drawn before remains active.
void Sector_Light(CRenderer* renderer, T_Sector& sector)
{
    renderer->D3DDevice->SetRenderState(D3DRS_AMBIENT, sector.Ambient);
    renderer->Lights_Reset();
    for (uint32_t l = 0; l < sector.LightCount; ++l)
        renderer->Light_Set(sector.Lights[l]);
}

// Counts one level of the portal traversal while it is in scope.
struct T_DepthGuard {
    explicit T_DepthGuard(unsigned& depth) : Depth(depth) { ++Depth; }
    ~T_DepthGuard() { --Depth; }
    // A reference, so the guard changes the traversal's own counter, and the destructor restores
    // it on every return path.
    unsigned& Depth;
};

// Compares exactly, without a tolerance: the same portal corners run through the same calculation
// give the same values again within a pass.
bool Matrix_Equal(const D3DMATRIX& a, const D3DMATRIX& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c])
                return false;
    return true;
}

} // namespace

// Walks the sectors twice from the camera's sector, first for opaque surfaces and then for
// transparent ones, which are blended over the finished opaque picture and tested against its
// depth.
bool CWorld::Render_World()
{
    // Must advance before any object is drawn: Render_Object compares it with LastFrame to draw
    // each object once per frame.
    FrameCount += 1;
    SectorsDrawn = PortalsPassed = TrianglesDrawn = ObjectsDrawn = 0;
    if (!WorldRenderer || !WorldRenderer->D3DDevice || !WorldCamera)
        return false;
    CRenderer* renderer = WorldRenderer;
    IDirect3DDevice9* device = renderer->D3DDevice;
    const T_Vector3D angles = WorldCamera->Rotation;
    renderer->SkyBox_Draw(angles.x, angles.y, angles.z, SkyTextures[0], SkyTextures[1], SkyTextures[2],
                          SkyTextures[3], SkyTextures[4], SkyTextures[5]);
    renderer->View_Set(WorldCamera->GetCameraMatrix());
    // Starts an empty list for this frame; entries gathered by Render_Object must be drawn with
    // Render_TransList before the next call.
    TransCount = 0;
    TransparentPass = false;
    if (CamSector >= SectorCount)
        return true; // nothing loaded: the sky alone
    // Follows the camera through a portal before the traversal, which starts in CamSector.
    CamSector = Get_CamSektor(*WorldCamera);

    T_ViewFrustum frustum = renderer->ViewFrustum_Get();
    for (uint32_t s = 0; s < SectorCount; ++s)
        Sectors[s].DrawCount = 0;
    // Brings WorldMatrix to the unmirrored state, which Render_Sector records for each sector it
    // draws.
    renderer->World_Set(0, 0, 0, 0, 0, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    renderer->VertexFormat_Set(6);
    Render_AllSectors(CamSector, frustum);

    TransparentPass = true;
    renderer->World_Set(0, 0, 0, 0, 0, 0);
    Blend_Set(device, true);
    renderer->View_Set(WorldCamera->GetCameraMatrix());
    frustum = renderer->ViewFrustum_Get();
    // Without this second reset, Render_Sector would find the matrices of the opaque pass still
    // listed and refuse those sectors in the transparent pass.
    for (uint32_t s = 0; s < SectorCount; ++s)
        Sectors[s].DrawCount = 0;
    renderer->VertexFormat_Set(3);
    Render_AllSectors(CamSector, frustum);

    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    return true;
}

// Draws a sector, then calls itself for each portal that faces the eye and touches the frustum.
// The frustum is passed by value, so narrowing it for one portal leaves it intact for the next.
// Neither the sector index nor a portal's Target is checked here, so both must be below
// SectorCount.
bool CWorld::Render_AllSectors(unsigned sector, T_ViewFrustum frustum)
{
    // Each sector may be drawn ten times a pass, so a long chain of rooms would otherwise nest once
    // per sector and run out of stack.
    if (TraversalDepth >= WORLD_TRAVERSAL_DEPTH_MAX)
        return false;
    const T_DepthGuard level(TraversalDepth);
    // Ends cycles: if room A leads to B and B back to A, the second visit to A with the same
    // matrix is refused and the branch stops.
    if (!Render_Sector(sector, frustum))
        return false;
    T_Sector& owner = Sectors[sector];
    T_Vector3D eye = WorldCamera->Position;
    IDirect3DDevice9* device = WorldRenderer->D3DDevice;
    for (uint32_t q = 0; q < owner.PortalCount; ++q) {
        T_Portal& portal = owner.Portals[q];
        if (BackFace(&eye, &portal.Plane) || !PortalInViewFrustum(&frustum, &portal, sector))
            continue;
        PortalsPassed += 1;
        // A portal that leads to its own sector is a mirror; other targets are openings into
        // another room.
        if (portal.Target != sector) {
            Render_AllSectors(portal.Target, GetPortalViewFrustum(&frustum, &portal, sector));
            continue;
        }
        if (!UseMirrors)
            continue;
        // Set, not multiplied: a mirror seen in a mirror repeats the transform and is refused.
        D3DXVECTOR3 p[3];
        for (int k = 0; k < 3; ++k) {
            const T_Vector3D& v = owner.Vertices[portal.Indices[k]].Position;
            p[k] = D3DXVECTOR3(v.x, v.y, v.z);
        }
        D3DXPLANE plane;
        D3DXPlaneFromPoints(&plane, &p[0], &p[1], &p[2]);
        D3DXMATRIX reflect;
        D3DXMatrixReflect(&reflect, &plane);
        // World_Set takes only a position and angles, which cannot express a reflection, so the
        // matrix goes to the device directly. The copy in WorldMatrix lets Render_Sector tell the
        // reflected room from the plain one and draw it a second time.
        WorldRenderer->WorldMatrix = CRenderer::D3D2Matrix(reflect);
        device->SetTransform(D3DTS_WORLD, &reflect);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW); // the reflection reverses the winding
        // Set before the recursive call, in which PortalInViewFrustum reflects portal corners
        // through this plane.
        MirrorPortal = portal;
        MirrorMode = true;
        Render_AllSectors(sector, GetPortalViewFrustum(&frustum, &portal, sector));
        // The mirror state has to be undone before the loop reaches the next portal, whose room is
        // not part of the reflection.
        MirrorMode = false;
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        WorldRenderer->World_Set(0, 0, 0, 0, 0, 0);
    }
    return true;
}

// Hands over the sector's whole vertex array and lets the surface's 16-bit indices choose from it,
// so each index must be below VertexSpan. Twelve triangles read 36 indices.
void CWorld::Sector_Draw(T_Sector& sector, T_Surface& surface)
{
    TrianglesDrawn += surface.TriangleCount;
    if (surface.TriangleCount == 0)
        return; // nothing to hand to the device
    WorldRenderer->D3DDevice->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, surface.VertexSpan,
                                                     surface.TriangleCount, surface.Indices, D3DFMT_INDEX16,
                                                     sector.Vertices, SECTOR_VERTEX_STRIDE);
    WorldRenderer->PolyCount += surface.TriangleCount;
}

// Draws the surfaces that belong to the current pass. A false result means the sector was refused,
// either at its draw limit or because it was already drawn with this world matrix;
// Render_AllSectors then does not follow its portals.
bool CWorld::Render_Sector(unsigned sector, T_ViewFrustum)
{
    T_Sector& owner = Sectors[sector];
    const D3DMATRIX world = CRenderer::Matrix2D3D(WorldRenderer->WorldMatrix);
    // With a limit of ten, a count of 9 still passes and fills slot 9, while 10 is refused, which
    // keeps the write to DrawnMatrices in range.
    if (owner.DrawCount > static_cast<int32_t>(WORLD_SECTOR_DRAWS_MAX) - 1)
        return false;
    for (int32_t d = 0; d < owner.DrawCount; ++d)
        if (Matrix_Equal(owner.DrawnMatrices[d], world))
            return false;
    owner.DrawnMatrices[owner.DrawCount++] = world;

    CRenderer* renderer = WorldRenderer;
    IDirect3DDevice9* device = renderer->D3DDevice;
    Sector_Light(renderer, owner);
    renderer->VertexFormat_Set(6);
    for (uint32_t p = 0; p < owner.SurfaceCount; ++p) {
        T_Surface& surface = owner.Surfaces[p];
        const T_WorldMaterial& material = Materials[surface.MaterialID];
        const bool opaque = material.Material.Diffuse.a >= OPAQUE_ALPHA;
        // Equal values mean the wrong pass. Alpha 1.0 gives opaque = true and is skipped when
        // TransparentPass is true; alpha 0.5 gives false and is skipped when it is false.
        if (opaque == TransparentPass)
            continue;
        // A copy, so the mirror factor does not build up in the shared material. The pass was
        // chosen from the unscaled alpha, so a solid wall stays in the opaque pass in a mirror
        // too.
        D3DMATERIAL9 handed = material.Material;
        if (MirrorMode)
            handed.Diffuse.a *= MIRROR_ALPHA_FACTOR;
        renderer->Material_Set(&handed);
        renderer->VertexFormat_Set(6);
        if (!UseTextures) {
            renderer->Texture_Set(0, TEXTURE_CLEAR);
        } else if (material.Texture2 >= TEXTURE_NONE) {
            // Without a second texture, stage 1 must be switched off, because the surface before
            // may have left a light map there.
            renderer->Texture_Set(0, material.Texture1);
            Stage1_Disable(device);
        } else {
            // The light map's alpha, at the second coordinate pair, brightens or darkens around its middle.
            device->SetTexture(0, Texture_Interface(renderer, material.Texture1));
            device->SetTexture(1, Texture_Interface(renderer, material.Texture2));
            // Adds both arguments and subtracts 0.5: a light map value of 0.5 changes nothing,
            // 0.75 adds 0.25 and 0.25 takes away 0.25.
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
            device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
        }
        Blend_Set(device, TransparentPass);
        Sector_Draw(owner, surface);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
    }
    SectorsDrawn += 1;
    renderer->VertexFormat_Set(3);
    Stage1_Disable(device);
    return true;
}

// Filters by the Visible flag and leaves the remaining checks to Render_Object, which counts the
// drawn objects in ObjectsDrawn.
unsigned CWorld::Render_SectorObjects(T_ViewFrustum* frustum, unsigned sector)
{
    if (sector >= SectorCount)
        return 0;
    T_Sector& owner = Sectors[sector];
    for (uint32_t o = 0; o < owner.ObjectCount; ++o)
        if (owner.Objects[o].Visible)
            Render_Object(frustum, sector, o);
    return 0;
}

// Draws one object and notes its transparent meshes for Render_TransList. Returns false for an
// index out of range, an object already drawn this frame, or one outside the frustum.
bool CWorld::Render_Object(T_ViewFrustum* frustum, unsigned sector, unsigned object)
{
    if (sector >= SectorCount || object >= Sectors[sector].ObjectCount)
        return false;
    T_WorldObject& obj = Sectors[sector].Objects[object];
    if (obj.LastFrame == FrameCount || obj.Model >= ModelCount)
        return false;
    CQuentaModel& model = Models[obj.Model];
    if (!IsBoundingInFrustum(frustum, &model.Bounds, &obj.Position, &obj.Rotation))
        return false;
    for (uint32_t g = 0; g < model.MeshCount; ++g) {
        const T_ModelMesh& mesh = model.Meshes[g];
        TrianglesDrawn += mesh.FaceCount;
        if (model.Materials[mesh.MaterialID].Material.Diffuse.a >= MODEL_OPAQUE_ALPHA)
            continue;
        bool listed = false;
        // Looks for the same mesh of the same object, so that it is not blended twice.
        for (int32_t e = 0; e < TransCount && !listed; ++e) {
            const T_TransEntry& entry = TransList[e];
            listed = entry.IsObject && entry.SectorIndex == sector && entry.Mesh == g && entry.ObjectIndex == object;
        }
        if (listed)
            continue;
        TransList[TransCount] = {true, sector, g, object};
        TransCount += 1;
        if (TransCount >= static_cast<int32_t>(WORLD_TRANS_MAX))
            TransCount = 0; // later entries overwrite the list from its start
    }
    WorldRenderer->World_Set(obj.Position.x, obj.Position.y, obj.Position.z, obj.Rotation.x, obj.Rotation.y,
                             obj.Rotation.z);
    model.RenderModel();
    ObjectsDrawn += 1;
    if (obj.CastsShadow) {
        PassShadow(&model, obj.Position);
        WorldRenderer->VertexFormat_Set(3);
    }
    // Clears the object's transform; sector vertices are drawn with this matrix, and Render_Sector
    // compares it with those already recorded.
    WorldRenderer->World_Set(0, 0, 0, 0, 0, 0);
    // Marked only after drawing, so an object outside one portal's frustum can still be drawn
    // through another in the same frame.
    obj.LastFrame = FrameCount;
    return true;
}

// Draws the entries in the order they were gathered. They hold indices, not pointers, and these
// are not checked again, so sectors, objects and models must stay unchanged since the list was
// filled.
void CWorld::Render_TransList()
{
    if (!WorldRenderer || !WorldRenderer->D3DDevice)
        return;
    CRenderer* renderer = WorldRenderer;
    IDirect3DDevice9* device = renderer->D3DDevice;
    for (int32_t e = 0; e < TransCount; ++e) {
        const T_TransEntry& entry = TransList[e];
        T_Sector& sector = Sectors[entry.SectorIndex];
        // Lights are set for each entry, because neighbouring entries may come from different
        // sectors.
        Sector_Light(renderer, sector);
        device->SetRenderState(D3DRS_AMBIENT, sector.Ambient);
        if (entry.IsObject) {
            T_WorldObject& obj = sector.Objects[entry.ObjectIndex];
            CQuentaModel& model = Models[obj.Model];
            const T_ModelMesh& mesh = model.Meshes[entry.Mesh];
            T_ModelMaterial& material = model.Materials[mesh.MaterialID];
            renderer->Texture_Set(0, UseTextures ? material.Texture : TEXTURE_CLEAR);
            renderer->Material_Set(&material.Material);
            Blend_Set(device, true);
            renderer->World_Set(obj.Position.x, obj.Position.y, obj.Position.z, obj.Rotation.x, obj.Rotation.y,
                                obj.Rotation.z);
            TrianglesDrawn += mesh.FaceCount;
            if (mesh.FaceCount == 0)
                continue;
            // Unlike a sector's surfaces, each model mesh has its own vertex array, so its full
            // VertexCount is passed, with the stride of the model format.
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, mesh.VertexCount, mesh.FaceCount, mesh.Indices,
                                           D3DFMT_INDEX16, mesh.Vertices, MODEL_VERTEX_STRIDE);
            renderer->PolyCount += mesh.FaceCount;
        } else {
            // For an entry that is not an object, Mesh holds the index of a surface in the sector.
            T_Surface& surface = sector.Surfaces[entry.Mesh];
            T_WorldMaterial& material = Materials[surface.MaterialID];
            renderer->Texture_Set(0, UseTextures ? material.Texture1 : TEXTURE_CLEAR);
            renderer->Material_Set(&material.Material);
            Blend_Set(device, true);
            Sector_Draw(sector, surface);
        }
    }
    // Turns depth writing back on for the opaque drawing that follows.
    Blend_Set(device, false);
}
