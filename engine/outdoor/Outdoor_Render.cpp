// COutdoor: light of the hour, the sky and terrain pass and the static-object pass.
#include "core/Camera.h"
#include "core/Math3D.h"
#include "core/Renderer.h"
#include "outdoor/DeviceStates.h"
#include "outdoor/Outdoor.h"
#include "skins/Skin.h"

namespace {

constexpr float MINUTE_FRACTION = 0.016949152573943138f; // 1/59: minute 59 reaches the next hour
constexpr UINT SECTOR_STRIDE = sizeof(T_Vertex_PNT1);

// The material record the renderer takes: the Direct3D material, then two texture ids.
struct T_TerrainMaterial {
    D3DMATERIAL9 Material;
    uint32_t Texture0;
    uint32_t Texture1;
};

int Channel_Blend(uint32_t from, uint32_t to, unsigned shift, float t)
{
    const int a = int((from >> shift) & 0xFF), b = int((to >> shift) & 0xFF);
    return a + int(t * float(b - a)); // int() truncates toward zero
}

D3DLIGHT9 Light_OfSun(uint32_t color, T_Vector3D sunDirection)
{
    const float r = float((color >> 16) & 0xFF), g = float((color >> 8) & 0xFF), b = float(color & 0xFF);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {r / 255.0f, g / 255.0f, b / 255.0f, 0.0f};
    light.Ambient = {r / 512.0f, g / 512.0f, b / 512.0f, 0.0f};
    light.Specular = {b / 255.0f, b / 255.0f, b / 255.0f, 1.0f};
    light.Direction = {-sunDirection.x, -sunDirection.y, -sunDirection.z}; // shines from the sun
    light.Range = 1000.0f;
    return light;
}

// Detail coordinates (200u + v, u + 200v): the detail texture repeats about every 2.56 units.
D3DMATRIX Matrix_Detail()
{
    T_Matrix4x4 m;
    Matrix_SetIdentity(&m);
    m.m[0] = 200.0f;
    m.m[1] = 1.0f;
    m.m[4] = 1.0f;
    m.m[5] = 200.0f;
    return CRenderer::Matrix2D3D(m);
}

// The terrain's draws, from its states to the sectors and back to the states the objects meet.
void Terrain_Draw(COutdoor& terrain, CCamera* camera)
{
    CRenderer* renderer = terrain.Renderer;
    IDirect3DDevice9* device = renderer->D3DDevice;
    renderer->RenderFlag_Set(7, true);
    renderer->RenderFlag_Set(2, true);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    T_TerrainMaterial material{};
    material.Material.Diffuse = {0.6f, 0.6f, 0.6f, 0.6f};
    material.Material.Ambient = {0.4f, 0.4f, 0.4f, 0.4f};
    material.Texture0 = TEXTURE_NONE;
    material.Texture1 = TEXTURE_NONE;
    renderer->Material_Set(&material.Material);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    renderer->VertexFormat_Set(3);

    const D3DLIGHT9 light = Light_OfSun(terrain.LightColor, terrain.SkyDome.Get_SunDir());
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);

    renderer->View_Set(camera->GetCameraMatrix());
    terrain.Frustum = renderer->ViewFrustum_Get();

    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, D3D_FloatBits(terrain.ViewDistance - 20.0f));
    device->SetRenderState(D3DRS_FOGEND, D3D_FloatBits(terrain.ViewDistance));
    device->SetRenderState(D3DRS_FOGCOLOR, terrain.LightColor);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

    renderer->Texture_Set(0, terrain.TerrainTexture);
    renderer->Texture_Set(1, terrain.DetailTexture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    const D3DMATRIX detail = Matrix_Detail();
    device->SetTransform(D3DTS_TEXTURE1, &detail);

    terrain.CurrentIndexLOD = OUTDOOR_NO_INDEX_LOD;
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    terrain.Sectors_Render(0);

    // Fog, lighting, the sun light and the material stay for the objects and effects drawn after.
    device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    renderer->Texture_Set(0, TEXTURE_NONE);
    renderer->Texture_Set(1, TEXTURE_NONE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

const D3DRENDERSTATETYPE kStencilStates[] = {D3DRS_STENCILENABLE, D3DRS_STENCILFUNC,      D3DRS_STENCILREF,
                                             D3DRS_STENCILMASK,   D3DRS_STENCILWRITEMASK, D3DRS_STENCILFAIL,
                                             D3DRS_STENCILZFAIL,  D3DRS_STENCILPASS};

struct T_Stencil {
    DWORD Enable, Func, Ref, Pass, WriteMask;
};

// The test against the low 8 bits; a failed stencil or depth test keeps the value.
void Stencil_Set(IDirect3DDevice9* device, const T_Stencil& s)
{
    device->SetRenderState(D3DRS_STENCILENABLE, s.Enable);
    device->SetRenderState(D3DRS_STENCILFUNC, s.Func);
    device->SetRenderState(D3DRS_STENCILREF, s.Ref);
    device->SetRenderState(D3DRS_STENCILMASK, 0xFF);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, s.WriteMask);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILPASS, s.Pass);
}

} // namespace

void COutdoor::Set_SunLight()
{
    const unsigned hour = WorldTime.Hour % 24; // a reading set from outside may be out of range
    const uint32_t c0 = LightColors[hour], c1 = LightColors[hour == 23 ? 0 : hour + 1];
    const float t = float(WorldTime.Minute > 59 ? 59 : WorldTime.Minute) * MINUTE_FRACTION;
    LightColor = uint32_t(Channel_Blend(c0, c1, 16, t)) << 16 | uint32_t(Channel_Blend(c0, c1, 8, t)) << 8 |
                 uint32_t(Channel_Blend(c0, c1, 0, t));
    if (Renderer && Renderer->D3DDevice)
        Renderer->D3DDevice->SetRenderState(D3DRS_AMBIENT, LightColor);
}

bool COutdoor::Terrain_Render(CCamera* camera)
{
    if (!Renderer || !Renderer->D3DDevice || !camera)
        return false;
    IDirect3DDevice9* device = Renderer->D3DDevice;
    Camera = camera;
    Renderer->World_Set(0, 0, 0, 0, 0, 0);
    Set_SunLight();
    if (Renderer->StencilBits == 0 || !SkyDome.DomeVertices) {
        SkyDome.Render(Renderer, camera);
        Terrain_Draw(*this, camera);
        return false;
    }

    // The terrain first, each pixel it writes marked in the stencil, then the sky only where the stencil
    // is clear: the picture of the sky drawn under the terrain, without drawing the sky where the terrain
    // covers it (depth alone cannot tell: the farthest terrain pixels store the clear depth 1.0). The
    // terrain meets the states the sky would have left it, the sky those the frame had before the
    // terrain, and the pass ends in the terrain's states, as in the other order.
    CDeviceStates frame, terrain;
    frame.Capture(device);
    SkyDome.Render_States(Renderer, camera);
    device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
    Stencil_Set(device, {TRUE, D3DCMP_ALWAYS, 1, D3DSTENCILOP_REPLACE, 0xFF});
    Terrain_Draw(*this, camera);
    for (D3DRENDERSTATETYPE state : kStencilStates)
        device->SetRenderState(state, frame.RenderState(state));
    terrain.Capture(device);

    frame.Restore(device);
    Stencil_Set(device, {TRUE, D3DCMP_EQUAL, 0, D3DSTENCILOP_KEEP, 0});
    SkyDome.Render(Renderer, camera);
    terrain.Restore(device); // the stencil states too, as the frame had them
    return false;
}

void COutdoor::Sectors_Render(unsigned node)
{
    if (!Nodes || node >= NodeCount)
        return;
    T_QuadNode& quad = Nodes[node];
    if (!IsBoxInFrustum(&Frustum, &quad.Box)) {
        quad.Visible = 0;
        return;
    }
    quad.Visible = 1;
    if (quad.HasChildren) {
        for (unsigned c = 0; c < 4; ++c)
            Sectors_Render(quad.Child[c]);
        return;
    }
    if (!quad.Vertices[0])
        return;
    bool flags[4];
    const int level = Sector_GetLOD(int(node), flags);
    Sector_Update(int(node), level, flags);
    if (!quad.VertexBuffers[level] || !IndexBuffers[level])
        return;
    const UINT n = 16u >> level;
    IDirect3DDevice9* device = Renderer->D3DDevice;
    device->SetStreamSource(0, quad.VertexBuffers[level], Sector_BufferOffset(node, unsigned(level)), SECTOR_STRIDE);
    if (CurrentIndexLOD != level)
        device->SetIndices(IndexBuffers[level]);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, (n + 1) * (n + 1), 0, 2 * n * n);
    Renderer->PolyCount += 2 * n * n;
    CurrentIndexLOD = level;
}

bool COutdoor::Terrain_Render_Objects(CCamera* camera)
{
    if (!Renderer)
        return false;
    Camera = camera;
    Renderer->RenderFlag_Set(7, true);
    Renderer->RenderFlag_Set(2, true);
    LastSkin = nullptr;
    Frustum = Renderer->ViewFrustum_Get();
    Sectors_Render_Objects(0);
    return false;
}

void COutdoor::Sectors_Render_Objects(unsigned node)
{
    if (!Nodes || node >= NodeCount)
        return;
    const T_QuadNode& quad = Nodes[node];
    if (!quad.Visible)
        return;
    for (T_StaticObject* object = quad.Objects; object && object->Skin; object = object->Next) {
        if (!IsBoxInFrustum(&Frustum, &object->Skin->BoundingData, &object->Position, &object->Rotation))
            continue;
        Renderer->World_Set(object->Position.x, object->Position.y, object->Position.z, object->Rotation.x,
                            object->Rotation.y, object->Rotation.z);
        if (object->Skin == LastSkin)
            object->Skin->Render_Model_Again();
        else
            object->Skin->Render_Model();
        LastSkin = object->Skin;
    }
    if (quad.HasChildren)
        for (unsigned c = 0; c < 4; ++c)
            Sectors_Render_Objects(quad.Child[c]);
}
