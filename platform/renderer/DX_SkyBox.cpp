// CDX::SkyBox_Draw: six textured faces of a cube around the viewer, turned by the camera's angles.
#include "core/Renderer.h"

#include <cmath>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "renderer/DXInternal.h"

namespace {

struct T_SkyVertex {
    float x, y, z;
    float u, v;
};
constexpr DWORD kSkyFVF = D3DFVF_XYZ | D3DFVF_TEX1;

// Corners of each face seen from inside: top-left, top-right, bottom-left, bottom-right, so the
// image stands upright and unmirrored. Faces in the world file's order: +z, -z, -x, +x, +y, -y;
// the top face's lower edge and the bottom face's upper edge meet the front face.
const float kFaceCorners[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},     // front
    {{1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}, // back
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, -1}, {-1, -1, 1}}, // left
    {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}},     // right
    {{-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},     // top
    {{-1, -1, 1}, {1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}, // bottom
};
const float kCornerUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

struct T_SavedRenderState {
    D3DRENDERSTATETYPE State;
    DWORD Value; // the value the sky box draws with
};
const T_SavedRenderState kSkyStates[] = {
    {D3DRS_ZENABLE, D3DZB_FALSE},    {D3DRS_ZWRITEENABLE, FALSE},    {D3DRS_LIGHTING, FALSE},
    {D3DRS_CULLMODE, D3DCULL_NONE},  {D3DRS_FOGENABLE, FALSE},       {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_ALPHATESTENABLE, FALSE},
};

struct T_SavedStageState {
    DWORD Stage;
    D3DTEXTURESTAGESTATETYPE Type;
    DWORD Value;
};
const T_SavedStageState kSkyStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {0, D3DTSS_TEXCOORDINDEX, 0},
    {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
};

} // namespace

// The rotation is the view matrix of a camera at the origin with these angles, so the box turns
// exactly as CCamera's view does; the view set last is not used, as callers draw the box before
// they set the frame's view.
void CDX::SkyBox_Draw(float ax, float ay, float az, unsigned t0, unsigned t1, unsigned t2, unsigned t3, unsigned t4,
                      unsigned t5)
{
    if (!D3DDevice)
        return;
    const unsigned faces[6] = {t0, t1, t2, t3, t4, t5};
    CCamera viewer;
    viewer.SetPosition(0.0f, 0.0f, 0.0f);
    viewer.Rotation = Vector_Set(ax, ay, az);
    const D3DMATRIX rotation = Matrix2D3D(viewer.GetCameraMatrix());
    T_Matrix4x4 identity;
    Matrix_SetIdentity(&identity);
    const D3DMATRIX world = Matrix2D3D(identity);

    // Half the cube's side: between the near and far planes of the projection set last, so that
    // no corner of the box is clipped by either.
    float size = 1.0f;
    if (Impl->NearZ > 0.0f && Impl->FarZ > Impl->NearZ)
        size = std::sqrt(Impl->NearZ * Impl->FarZ);

    constexpr size_t stateCount = sizeof(kSkyStates) / sizeof(kSkyStates[0]);
    constexpr size_t stageCount = sizeof(kSkyStageStates) / sizeof(kSkyStageStates[0]);
    DWORD states[stateCount], stages[stageCount], addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP,
        fvf = 0;
    IDirect3DBaseTexture9* bound = nullptr; // referenced by GetTexture until restored
    D3DDevice->GetTexture(0, &bound);
    D3DDevice->GetFVF(&fvf);
    D3DDevice->GetSamplerState(0, D3DSAMP_ADDRESSU, &addressU);
    D3DDevice->GetSamplerState(0, D3DSAMP_ADDRESSV, &addressV);
    for (size_t i = 0; i < stateCount; ++i) {
        D3DDevice->GetRenderState(kSkyStates[i].State, &states[i]);
        D3DDevice->SetRenderState(kSkyStates[i].State, kSkyStates[i].Value);
    }
    for (size_t i = 0; i < stageCount; ++i) {
        const T_SavedStageState& s = kSkyStageStates[i];
        D3DDevice->GetTextureStageState(s.Stage, s.Type, &stages[i]);
        D3DDevice->SetTextureStageState(s.Stage, s.Type, s.Value);
    }
    D3DDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    D3DDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    D3DDevice->SetTransform(D3DTS_WORLD, &world);
    D3DDevice->SetTransform(D3DTS_VIEW, &rotation);
    D3DDevice->SetFVF(kSkyFVF);

    for (int face = 0; face < 6; ++face) {
        if (faces[face] >= TextureCount)
            continue; // a face without a texture shows the clear colour
        T_SkyVertex quad[4];
        for (int k = 0; k < 4; ++k)
            quad[k] = T_SkyVertex{kFaceCorners[face][k][0] * size, kFaceCorners[face][k][1] * size,
                                  kFaceCorners[face][k][2] * size, kCornerUV[k][0], kCornerUV[k][1]};
        D3DDevice->SetTexture(0, TextureList[faces[face]].Texture);
        D3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(T_SkyVertex));
        PolyCount += 2;
    }

    D3DDevice->SetTexture(0, bound);
    if (bound)
        bound->Release();
    D3DDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, addressU);
    D3DDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, addressV);
    D3DDevice->SetFVF(fvf);
    for (size_t i = 0; i < stateCount; ++i)
        D3DDevice->SetRenderState(kSkyStates[i].State, states[i]);
    for (size_t i = 0; i < stageCount; ++i)
        D3DDevice->SetTextureStageState(kSkyStageStates[i].Stage, kSkyStageStates[i].Type, stages[i]);
    const D3DMATRIX view = Matrix2D3D(Impl->View), placed = Matrix2D3D(WorldMatrix);
    D3DDevice->SetTransform(D3DTS_WORLD, &placed);
    D3DDevice->SetTransform(D3DTS_VIEW, &view);
}
