// CWorld portal operations: visibility in a frustum, the frustum seen through a portal, mirror
// images and user clip planes.
#include "world/World.h"

#include <cmath>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "d3dx9/d3dx9.h"

namespace {

// Returns the sector's own vertex, not a copy, so writing through the result would change the
// room's geometry.
T_Vector3D& Portal_Corner(T_Sector& sector, T_Portal& portal, int k)
{
    return sector.Vertices[portal.Indices[k]].Position;
}

D3DXVECTOR3 Vector_ToD3DX(const T_Vector3D& v) { return D3DXVECTOR3(v.x, v.y, v.z); }

} // namespace

// Rejects a portal only when all its corners fail the same one of the first four planes. Corners
// failing different planes let it pass, since its middle may still be in view.
bool CWorld::PortalInViewFrustum(T_ViewFrustum* frustum, T_Portal* portal, unsigned sector)
{
    if (portal->VertexCount <= 0)
        return false;
    T_Sector& owner = Sectors[sector];
    for (int plane = 0; plane < 4; ++plane) {
        bool inside = false;
        for (int k = 0; k < portal->VertexCount && !inside; ++k) {
            // A copy, because MirrorPoint changes its argument in place.
            T_Vector3D p = Portal_Corner(owner, *portal, k);
            if (MirrorMode)
                MirrorPoint(&p);
            inside = BackFace(&p, &frustum->Planes[plane]);
        }
        if (!inside)
            return false;
    }
    return true;
}

// Builds each side plane from the eye and one portal edge, so the portal needs at least four
// corners. The edges run the same way round, which keeps the planes facing consistently; planes 4
// and 5 come from the incoming frustum.
T_ViewFrustum CWorld::GetPortalViewFrustum(T_ViewFrustum* frustum, T_Portal* portal, unsigned sector)
{
    T_Sector& owner = Sectors[sector];
    T_Vector3D eye = WorldCamera->Position;
    T_Vector3D* p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = &Portal_Corner(owner, *portal, k);
    T_ViewFrustum narrowed;
    CalcPlane(&narrowed.Planes[0], p[0], p[1], &eye);
    CalcPlane(&narrowed.Planes[1], p[2], p[3], &eye);
    CalcPlane(&narrowed.Planes[2], p[1], p[2], &eye);
    CalcPlane(&narrowed.Planes[3], p[3], p[0], &eye);
    narrowed.Planes[4] = frustum->Planes[4];
    narrowed.Planes[5] = frustum->Planes[5];
    return narrowed;
}

void CWorld::SetPortalClipping(unsigned sector, unsigned portal)
{
    T_Sector& owner = Sectors[sector];
    T_Portal& through = owner.Portals[portal];
    const D3DXVECTOR3 eye = Vector_ToD3DX(WorldCamera->Position);
    D3DXVECTOR3 p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = Vector_ToD3DX(Portal_Corner(owner, through, k));
    IDirect3DDevice9* device = WorldRenderer->D3DDevice;
    for (int edge = 0; edge < 4; ++edge) {
        D3DXPLANE plane;
        // The modulo closes the outline: edge 3 joins p[3] to p[0].
        D3DXPlaneFromPoints(&plane, &eye, &p[(edge + 1) % 4], &p[edge]);
        device->SetClipPlane(static_cast<DWORD>(edge), &plane.a);
    }
    // 15 is binary 1111, one bit for each of clip planes 0 to 3. They stay enabled until this
    // state is written again, as Render_World does at its end.
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 15);
}

// Reflects the point in place through the plane of MirrorPortal, which must be set first. A point
// 3 units in front moves 6 against the normal and ends 3 behind.
void CWorld::MirrorPoint(T_Vector3D* p)
{
    T_Plane plane = MirrorPortal.Plane;
    T_Vector3D dir = {plane.a, plane.b, plane.c};
    NegVector(&dir);
    float t = 0.0f;
    IP_Vector_Plane(p, &dir, &plane, &t);
    SetVectorLength(&dir, 2.0f * std::fabs(t));
    *p = *p + dir;
}
