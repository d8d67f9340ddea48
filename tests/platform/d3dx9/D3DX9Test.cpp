// D3DX maths: plane from points matches CalcPlane; the reflection matrix mirrors points.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Math3D.h"
#include "d3dx9/d3dx9.h"
#include "support/Expect3D.h"

namespace {

T_Vector3D Reflect(const D3DXMATRIX& m, const T_Vector3D& p)
{
    return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
            p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

TEST(D3DX9, PlaneFromPointsIsCalcPlane)
{
    T_Vector3D triples[][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {{1, 2, 3}, {4, -1, 0.5f}, {-2, 7, 1}},
        {{0, 5, 0}, {10, 5, 0}, {0, 5, -10}},
        {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},  // collinear: the zero plane
    };
    for (auto& t : triples) {
        T_Plane expected;
        CalcPlane(&expected, &t[0], &t[1], &t[2]);
        D3DXVECTOR3 a(t[0].x, t[0].y, t[0].z), b(t[1].x, t[1].y, t[1].z), c(t[2].x, t[2].y, t[2].z);
        D3DXPLANE plane;
        EXPECT_EQ(D3DXPlaneFromPoints(&plane, &a, &b, &c), &plane);
        EXPECT_NEAR(plane.a, expected.a, 1e-6f);
        EXPECT_NEAR(plane.b, expected.b, 1e-6f);
        EXPECT_NEAR(plane.c, expected.c, 1e-6f);
        EXPECT_NEAR(plane.d, expected.d, 1e-5f);
    }
}

TEST(D3DX9, ReflectionMirrorsAcrossThePlane)
{
    struct { const char* name; D3DXPLANE plane; T_Vector3D p, mirrored; } cases[] = {
        {"3 above y = 2 goes 3 below", {0, 1, 0, -2}, {1, 5, 3}, {1, -1, 3}},
        {"unnormalised plane, same mirror", {0, 2, 0, -4}, {1, 5, 3}, {1, -1, 3}},
        {"on the plane stays", {0, 1, 0, -2}, {7, 2, -4}, {7, 2, -4}},
        {"mirror x = -y swaps and negates", {1, 1, 0, 0}, {3, 1, 0}, {-1, -3, 0}},
        {"mirror z = 1 facing -z", {0, 0, -1, 1}, {2, 2, 4}, {2, 2, -2}},
        {"zero plane: identity", {0, 0, 0, 0}, {2, 3, 4}, {2, 3, 4}},
    };
    for (auto& c : cases) {
        D3DXMATRIX m;
        EXPECT_EQ(D3DXMatrixReflect(&m, &c.plane), &m);
        T_Vector3D once = Reflect(m, c.p);
        EXPECT_TRUE(Vector_Near(once, c.mirrored)) << c.name;
        EXPECT_TRUE(Vector_Near(Reflect(m, once), c.p)) << c.name << ": twice is the identity";
        EXPECT_FLOAT_EQ(m._14 + m._24 + m._34, 0) << c.name;
        EXPECT_FLOAT_EQ(m._44, 1) << c.name;
    }
}

} // namespace
