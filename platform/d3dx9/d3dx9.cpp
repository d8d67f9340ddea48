// D3DX-shaped maths on our own code: plane from points and plane reflection.
#include "d3dx9/d3dx9.h"

#include <cmath>

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c)
{
    const float ux = b->x - a->x, uy = b->y - a->y, uz = b->z - a->z;
    const float vx = c->x - a->x, vy = c->y - a->y, vz = c->z - a->z;
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length <= 0.0f) {
        *out = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
        return out;
    }
    nx /= length;
    ny /= length;
    nz /= length;
    *out = D3DXPLANE(nx, ny, nz, -(nx * a->x + ny * a->y + nz * a->z));
    return out;
}

D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane)
{
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    const float length = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
    if (length > 0.0f) {
        a = plane->a / length;
        b = plane->b / length;
        c = plane->c / length;
        d = plane->d / length;
    }
    // Householder reflection p - 2 (n . p + d) n, written for row vectors.
    const float rows[16] = {
        1.0f - 2.0f * a * a, -2.0f * b * a,       -2.0f * c * a,       0.0f,
        -2.0f * a * b,       1.0f - 2.0f * b * b, -2.0f * c * b,       0.0f,
        -2.0f * a * c,       -2.0f * b * c,       1.0f - 2.0f * c * c, 0.0f,
        -2.0f * a * d,       -2.0f * b * d,       -2.0f * c * d,       1.0f,
    };
    for (int i = 0; i < 16; ++i)
        out->m[i / 4][i % 4] = rows[i];
    return out;
}
