// D3DX-shaped maths: the plane through three points and the reflection matrix of a plane.
#pragma once

#include "d3d9/d3d9.h"

struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() = default;
    D3DXVECTOR3(float vx, float vy, float vz) : D3DVECTOR{vx, vy, vz} {}
};

// a*x + b*y + c*z + d = 0 on the plane.
struct D3DXPLANE {
    float a, b, c, d;
    D3DXPLANE() = default;
    D3DXPLANE(float pa, float pb, float pc, float pd) : a(pa), b(pb), c(pc), d(pd) {}
};

struct D3DXMATRIX : D3DMATRIX {}; // row-vector convention, the layout of D3DMATRIX

static_assert(sizeof(D3DXVECTOR3) == 12, "D3DXVECTOR3 layout");
static_assert(sizeof(D3DXPLANE) == 16, "D3DXPLANE layout");
static_assert(sizeof(D3DXMATRIX) == 64, "D3DXMATRIX layout");

// The plane with unit normal (b - a) x (c - a) through a (d = -normal . a); collinear points
// give the zero plane. Returns out.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c);
// The mirror matrix of the plane (normalised first), for row vectors: p * M is p reflected
// through the plane. The zero plane gives the identity. Returns out.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane);
