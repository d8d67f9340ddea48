// CDX: render flags, vertex formats, draws, transforms, frustum, pick ray, textures, material, lights.
#include "core/Renderer.h"

#include <cmath>
#include <cstring>

#include "core/Logfile.h"
#include "core/Math3D.h"
#include "renderer/DXInternal.h"

namespace {

struct T_FormatEntry {
    int Id;
    DWORD FVF;
};
const T_FormatEntry kFormats[] = {
    {1, D3DFVF_XYZ | D3DFVF_DIFFUSE},                 // T_Vertex_PD
    {3, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1},    // T_Vertex_PNT1
    {5, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1},   // T_Vertex_PDT1
    {6, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2},    // T_Vertex_PNT2
};

constexpr unsigned kMaxLineStride = 256; // bytes of one vertex handed to Draw_Line

T_Plane Plane_Normalised(float a, float b, float c, float d)
{
    const float length = std::sqrt(a * a + b * b + c * c);
    if (length > 0.0f) {
        a /= length;
        b /= length;
        c /= length;
        d /= length;
    }
    return T_Plane{a, b, c, d};
}

// General 4x4 inverse by cofactors; false for a singular matrix.
bool Matrix_Invert(const T_Matrix4x4& in, T_Matrix4x4* out)
{
    const float* m = in.m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f || !std::isfinite(det))
        return false;
    for (int i = 0; i < 16; ++i)
        out->m[i] = inv[i] / det;
    return true;
}

} // namespace

void CDX::RenderFlag_Set(int flag, bool on)
{
    switch (flag) {
    case 0:
        Impl->ClearTarget = on;
        break;
    case 1:
        Impl->ClearDepth = on;
        break;
    case 2:
        if (D3DDevice)
            D3DDevice->SetRenderState(D3DRS_ZENABLE, on ? D3DZB_TRUE : D3DZB_FALSE);
        break;
    case 7:
        if (D3DDevice)
            D3DDevice->SetRenderState(D3DRS_LIGHTING, on ? TRUE : FALSE);
        break;
    case 8:
        if (D3DDevice)
            D3DDevice->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, on ? TRUE : FALSE);
        break;
    default:
        break; // no other flag has a meaning
    }
}

void CDX::ClearColor_Set(int index, uint32_t argb)
{
    if (index == 0)
        Impl->ClearColor = argb;
}

void CDX::FillMode_Set(int mode)
{
    if (D3DDevice && (mode == 1 || mode == 2))
        D3DDevice->SetRenderState(D3DRS_FILLMODE, mode == 1 ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void CDX::VertexFormat_Set(int id)
{
    for (const T_FormatEntry& format : kFormats) {
        if (format.Id != id)
            continue;
        if (D3DDevice)
            D3DDevice->SetFVF(format.FVF);
        return;
    }
}

void CDX::Draw_Points(void* vertices, unsigned count, unsigned stride)
{
    if (D3DDevice && vertices && count > 0 && stride > 0)
        D3DDevice->DrawPrimitiveUP(D3DPT_POINTLIST, count, vertices, stride);
}

void CDX::Draw_LineList(void* vertices, unsigned count, unsigned stride)
{
    if (D3DDevice && vertices && count > 0 && stride > 0)
        D3DDevice->DrawPrimitiveUP(D3DPT_LINELIST, count, vertices, stride);
}

void CDX::Draw_Line(void* a, void* b, unsigned stride)
{
    if (!D3DDevice || !a || !b || stride == 0 || stride > kMaxLineStride)
        return;
    uint8_t pair[2 * kMaxLineStride];
    std::memcpy(pair, a, stride);
    std::memcpy(pair + stride, b, stride);
    D3DDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, pair, stride);
}

void CDX::Draw_TriangleFan(void* vertices, unsigned count, unsigned stride)
{
    if (!D3DDevice || !vertices || count < 3 || stride == 0)
        return;
    D3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, count - 2, vertices, stride);
    PolyCount += count - 2;
}

void CDX::Draw_TriangleStrip(void* vertices, unsigned count, unsigned stride)
{
    if (!D3DDevice || !vertices || count < 3 || stride == 0)
        return;
    D3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, count - 2, vertices, stride);
    PolyCount += count - 2;
}

void CDX::Projection_SetPerspective(float fov, int aspectWidth, int aspectHeight, float nearZ, float farZ, int)
{
    float aspect = 1.0f;
    if (aspectWidth > 0 && aspectHeight > 0)
        aspect = float(aspectWidth) / float(aspectHeight);
    else if (ScreenWidth > 0 && ScreenHeight > 0)
        aspect = float(ScreenWidth) / float(ScreenHeight);
    const float halfAngle = Deg2Rad(fov) * 0.5f;
    if (farZ == nearZ || !(halfAngle > 0.0f) || !(halfAngle < 1.5707963f)) {
        if (Logfile)
            Logfile->Print("Projection_SetPerspective: fov %g, near %g, far %g give no projection; kept the last\n",
                           double(fov), double(nearZ), double(farZ));
        return;
    }
    const float yScale = 1.0f / std::tan(halfAngle);
    T_Matrix4x4& p = Impl->Projection;
    std::memset(p.m, 0, sizeof(p.m));
    p.m[0] = yScale / aspect;
    p.m[5] = yScale;
    p.m[10] = farZ / (farZ - nearZ);
    p.m[11] = 1.0f;
    p.m[14] = -nearZ * farZ / (farZ - nearZ);
    Impl->NearZ = nearZ;
    Impl->FarZ = farZ;
    if (D3DDevice) {
        const D3DMATRIX d = Matrix2D3D(p);
        D3DDevice->SetTransform(D3DTS_PROJECTION, &d);
    }
}

// Depth covers z -1 .. 2, so screen vertices at z 0 and at z 1 both lie well inside it.
void CDX::Projection_Set2D(float width, float height)
{
    if (!(width > 0.0f) || !(height > 0.0f))
        return;
    const float zNear = -1.0f, zFar = 2.0f;
    T_Matrix4x4& p = Impl->Projection;
    std::memset(p.m, 0, sizeof(p.m));
    p.m[0] = 2.0f / width;
    p.m[5] = 2.0f / height;
    p.m[10] = 1.0f / (zFar - zNear);
    p.m[14] = -zNear / (zFar - zNear);
    p.m[15] = 1.0f;
    Impl->NearZ = Impl->FarZ = 0.0f;
    Matrix_SetIdentity(&Impl->View);
    Matrix_SetIdentity(&WorldMatrix);
    if (D3DDevice) {
        const D3DMATRIX projection = Matrix2D3D(p), identity = Matrix2D3D(WorldMatrix);
        D3DDevice->SetTransform(D3DTS_PROJECTION, &projection);
        D3DDevice->SetTransform(D3DTS_VIEW, &identity);
        D3DDevice->SetTransform(D3DTS_WORLD, &identity);
    }
}

void CDX::World_Set(float x, float y, float z, float ax, float ay, float az)
{
    T_Vector3D position = Vector_Set(x, y, z), angles = Vector_Set(ax, ay, az);
    WorldMatrix = Matrix_Placement(&position, &angles);
    if (D3DDevice) {
        const D3DMATRIX d = Matrix2D3D(WorldMatrix);
        D3DDevice->SetTransform(D3DTS_WORLD, &d);
    }
}

void CDX::View_Set(T_Matrix4x4 view)
{
    Impl->View = view;
    if (D3DDevice) {
        const D3DMATRIX d = Matrix2D3D(view);
        D3DDevice->SetTransform(D3DTS_VIEW, &d);
    }
}

// Clip space keeps -w <= x, y <= w and 0 <= z <= w; each bound is a plane in world space made
// from the columns of view x projection, negated where needed so that its normal points out.
T_ViewFrustum CDX::ViewFrustum_Get()
{
    const T_Matrix4x4 m = Impl->View * Impl->Projection;
    auto column = [&m](int j, int i) { return m.m[i * 4 + j]; };
    T_ViewFrustum frustum;
    float c[4][4]; // c[j] = column j as (a, b, c, d)
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            c[j][i] = column(j, i);
    auto plane = [&c](float sx, int j, float sw) {
        return Plane_Normalised(sx * c[j][0] + sw * c[3][0], sx * c[j][1] + sw * c[3][1], sx * c[j][2] + sw * c[3][2],
                                sx * c[j][3] + sw * c[3][3]);
    };
    frustum.Planes[0] = plane(-1.0f, 0, -1.0f); // left: x >= -w
    frustum.Planes[1] = plane(1.0f, 0, -1.0f);  // right: x <= w
    frustum.Planes[2] = plane(1.0f, 1, -1.0f);  // top: y <= w
    frustum.Planes[3] = plane(-1.0f, 1, -1.0f); // bottom: y >= -w
    frustum.Planes[4] = plane(-1.0f, 2, 0.0f);  // near: z >= 0
    frustum.Planes[5] = plane(1.0f, 2, -1.0f);  // far: z <= w
    return frustum;
}

void CDX::Pick_GetRay(int x, int y, T_Vector3D* origin, T_Vector3D* direction, float width, float height)
{
    if (!origin || !direction)
        return;
    const T_Matrix4x4& p = Impl->Projection;
    float vx = 0.0f, vy = 0.0f;
    if (width > 0.0f && height > 0.0f) {
        vx = (2.0f * float(x) / width - 1.0f) / (p.m[0] != 0.0f ? p.m[0] : 1.0f);
        vy = -(2.0f * float(y) / height - 1.0f) / (p.m[5] != 0.0f ? p.m[5] : 1.0f);
    }
    T_Matrix4x4 inv;
    if (!Matrix_Invert(Impl->View, &inv))
        Matrix_SetIdentity(&inv);
    T_Vector3D d = Vector_Set(vx * inv.m[0] + vy * inv.m[4] + inv.m[8], vx * inv.m[1] + vy * inv.m[5] + inv.m[9],
                              vx * inv.m[2] + vy * inv.m[6] + inv.m[10]);
    NormVector(&d);
    *direction = d;
    *origin = Vector_Set(inv.m[12], inv.m[13], inv.m[14]);
}

void CDX::Texture_Set(int stage, unsigned id)
{
    if (!D3DDevice || stage < 0 || stage >= int(D3DMAXTEXTURESTAGES))
        return;
    D3DDevice->SetTexture(DWORD(stage), id < TextureCount ? TextureList[id].Texture : nullptr);
}

void CDX::Material_Set(D3DMATERIAL9* material)
{
    if (D3DDevice && material)
        D3DDevice->SetMaterial(material);
}

void CDX::Light_Set(T_WorldLight light)
{
    if (!D3DDevice)
        return;
    if (Impl->LightCount >= DX_MAX_LIGHTS) {
        if (Logfile && !Impl->LightLimitLogged)
            Logfile->Print("Light_Set: more than %u lights at once; the others are left off\n", DX_MAX_LIGHTS);
        Impl->LightLimitLogged = true;
        return;
    }
    const DWORD index = Impl->LightCount;
    if (FAILED(D3DDevice->SetLight(index, &light.Light)))
        return;
    D3DDevice->LightEnable(index, TRUE);
    ++Impl->LightCount;
}

void CDX::Lights_Reset()
{
    if (D3DDevice)
        for (DWORD i = 0; i < Impl->LightCount; ++i)
            D3DDevice->LightEnable(i, FALSE);
    Impl->LightCount = 0;
}
