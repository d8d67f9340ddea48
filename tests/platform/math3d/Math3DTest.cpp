// Math3D: vectors, planes, lines, polygons, spheres, placement and frustum tests.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Math3D.h"
#include "support/Expect3D.h"

namespace {

const float kHalfPi = 1.57079632679f;

TEST(Math3D, VectorOperators)
{
    T_Vector3D a = Vector_Set(1, 2, 3), b = Vector_Set(-4, 5, 0.5f);
    EXPECT_TRUE(Vector_Near(a + b, {-3, 7, 3.5f}));
    EXPECT_TRUE(Vector_Near(a - b, {5, -3, 2.5f}));
    EXPECT_TRUE(Vector_Near(a * 2.0f, {2, 4, 6}));
    EXPECT_TRUE(Vector_Near(a * b, {-4, 10, 1.5f}));
    EXPECT_TRUE(Vector_Near(a / b, {-0.25f, 0.4f, 6}));
    EXPECT_TRUE(Vector_Near(CrossProduct({1, 0, 0}, {0, 1, 0}), {0, 0, 1}));
    EXPECT_TRUE(Vector_Near(CrossProduct(a, b), {2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4}));
    EXPECT_FLOAT_EQ(DotProduct(&a, &b), -4 + 10 + 1.5f);
    T_Vector3D v = {3, 0, 4};
    EXPECT_FLOAT_EQ(GetVectorLength(&v), 5);
    SetVectorLength(&v, 10);
    EXPECT_TRUE(Vector_Near(v, {6, 0, 8}));
    NormVector(&v);
    EXPECT_TRUE(Vector_Near(v, {0.6f, 0, 0.8f}));
    NegVector(&v);
    EXPECT_TRUE(Vector_Near(v, {-0.6f, 0, -0.8f}));
    T_Vector3D zero = {0, 0, 0};
    NormVector(&zero);
    SetVectorLength(&zero, 3);
    EXPECT_TRUE(Vector_Near(zero, {0, 0, 0}, 0)) << "a zero vector stays zero, not NaN";
}

TEST(Math3D, PowNAndDeg2Rad)
{
    struct { float base; int n; float expected; } powers[] = {
        {2, 0, 1}, {2, 1, 2}, {2, 10, 1024}, {2, -2, 0.25f}, {3, 5, 243}, {-2, 3, -8}, {0.5f, 3, 0.125f}, {7, 0, 1},
    };
    for (const auto& c : powers)
        EXPECT_FLOAT_EQ(PowN(c.base, c.n), c.expected) << c.base << "^" << c.n;
    EXPECT_FLOAT_EQ(PowN(2, -2147483647 - 1), 0.0f) << "the most negative exponent must not overflow";

    struct { float degrees, radians; } angles[] = {{0, 0}, {90, kHalfPi}, {180, 3.14159265f}, {-45, -0.785398163f}, {720, 12.5663706f}};
    for (const auto& c : angles)
        EXPECT_NEAR(Deg2Rad(c.degrees), c.radians, 1e-5f) << c.degrees;
}

TEST(Math3D, MatrixProductAppliesFirstThenSecond)
{
    T_Vector3D origin = {0, 0, 0}, shift = {1, 0, 0}, none = {0, 0, 0}, turn = {0, kHalfPi, 0};
    T_Matrix4x4 rotate = Matrix_Placement(&origin, &turn);
    T_Matrix4x4 move = Matrix_Placement(&shift, &none);
    // (0,0,1) turned to (1,0,0), then moved to (2,0,0); the other order gives (1,0,-1).
    EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(rotate * move, {0, 0, 1}), {2, 0, 0}));
    EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(move * rotate, {0, 0, 1}), {1, 0, -1}));

    T_Matrix4x4 identity;
    Matrix_SetIdentity(&identity);
    T_Matrix4x4 product = identity * rotate;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(product.m[i], rotate.m[i]) << i;
}

TEST(Math3D, PlanesAndBackFaces)
{
    const float r = 1.0f / std::sqrt(2.0f);
    struct { T_Vector3D a, b, c; T_Plane expected; } cases[] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1, 0}},   // clockwise seen from -z: faces -z
        {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 0, 1, -5}},   // the other winding faces +z
        {{0, 2, 0}, {0, 2, 3}, {4, 2, 0}, {0, 1, 0, -2}},   // floor at y = 2, long edges: unit normal
        {{1, 0, 0}, {0, 1, 0}, {1, 0, 7}, {r, r, 0, -r}},   // tilted
        {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 0, 0, 0}},    // collinear
    };
    for (auto& c : cases) {
        T_Plane plane;
        CalcPlane(&plane, &c.a, &c.b, &c.c);
        EXPECT_NEAR(plane.a, c.expected.a, 1e-6f);
        EXPECT_NEAR(plane.b, c.expected.b, 1e-6f);
        EXPECT_NEAR(plane.c, c.expected.c, 1e-6f);
        EXPECT_NEAR(plane.d, c.expected.d, 1e-6f);
    }

    T_Plane floor = {0, 1, 0, -2};
    struct { T_Vector3D p; bool back; } points[] = {{{5, 1, 5}, true}, {{5, 3, 5}, false}, {{5, 2, 5}, false}};
    for (auto& c : points)
        EXPECT_EQ(BackFace(&c.p, &floor), c.back) << c.p.y;
}

TEST(Math3D, LineMeetsPlane)
{
    T_Plane floor = {0, 1, 0, -2};
    struct { T_Vector3D origin, direction, point; float t; } cases[] = {
        {{1, 0, 3}, {0, 1, 0}, {1, 2, 3}, 2},
        {{1, 0, 3}, {0, 2, 0}, {1, 2, 3}, 1},     // t counts in direction lengths
        {{1, 0, 3}, {0, -1, 0}, {1, 2, 3}, -2},   // the line, not the ray
        {{0, 4, 0}, {1, -1, 1}, {2, 2, 2}, 2},    // oblique
        {{1, 0, 3}, {1, 0, 0}, {1, 0, 3}, 0},     // parallel: origin and t 0
    };
    for (auto& c : cases) {
        float t = -99;
        EXPECT_TRUE(Vector_Near(IP_Vector_Plane(&c.origin, &c.direction, &floor, &t), c.point));
        EXPECT_FLOAT_EQ(t, c.t);
        EXPECT_TRUE(Vector_Near(IP_Vector_Plane(&c.origin, &c.direction, &floor), c.point));
    }
}

TEST(Math3D, PointInConvexPolygon)
{
    T_Vector3D square[4] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    T_Vector3D reversed[4] = {square[3], square[2], square[1], square[0]};
    T_Vector3D pentagon[5] = {{0, 0, 0}, {0, 2, 0}, {1, 3, 0}, {2, 2, 0}, {2, 0, 0}};
    // A triangle in the tilted plane x + y = 1.
    T_Vector3D tilted[3] = {{1, 0, 0}, {0, 1, 0}, {1, 0, 2}};
    struct { T_Vector3D* corners; unsigned count; T_Vector3D p; bool inside; } cases[] = {
        {square, 4, {0.5f, 0, 0.5f}, true},
        {square, 4, {1, 0, 0.5f}, true},        // on an edge
        {square, 4, {1, 0, 1}, true},           // on a corner
        {square, 4, {1.001f, 0, 0.5f}, false},
        {square, 4, {0.5f, 0, -0.01f}, false},
        {square, 4, {2, 0, 2}, false},
        {reversed, 4, {0.5f, 0, 0.5f}, true},
        {reversed, 4, {0, 0, 0.3f}, true},
        {reversed, 4, {-0.2f, 0, 0.5f}, false},
        {pentagon, 5, {1, 2.9f, 0}, true},
        {pentagon, 5, {0.2f, 2.9f, 0}, false},  // inside the bounding box, outside the slanted edge
        {tilted, 3, {0.8f, 0.2f, 0.5f}, true},
        {tilted, 3, {0.2f, 0.8f, 1.5f}, false},
        {square, 2, {0.5f, 0, 0}, false},       // fewer than three corners
    };
    for (auto& c : cases)
        EXPECT_EQ(PointInPoly(c.p, c.count, c.corners), c.inside) << c.p.x << ", " << c.p.y << ", " << c.p.z;
}

TEST(Math3D, ClosestPointInTriangleEachRegion)
{
    const T_Vector3D a = {0, 0, 0}, b = {4, 0, 0}, c = {0, 0, 4};
    struct { const char* region; T_Vector3D p, expected; } cases[] = {
        {"vertex a", {-1, 0, -1}, a},
        {"vertex b", {6, 0, -1}, b},
        {"vertex c", {-1, 0, 6}, c},
        {"edge ab", {2, 0, -3}, {2, 0, 0}},
        {"edge ac", {-3, 0, 2}, {0, 0, 2}},
        {"edge bc", {4, 0, 4}, {2, 0, 2}},
        {"face", {1, 0, 1.5f}, {1, 0, 1.5f}},
        {"on edge bc", {3, 0, 1}, {3, 0, 1}},
    };
    for (auto& k : cases)
        EXPECT_TRUE(Vector_Near(ClosestPointInPoly(a, b, c, k.p), k.expected)) << k.region;
    // A triangle folded onto a line has no face; its segment is still found.
    T_Vector3D flat = ClosestPointInPoly({0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {3, 0, 1});
    EXPECT_TRUE(Vector_Near(flat, {3, 0, 0}));
}

TEST(Math3D, RayToSphereDistance)
{
    T_Vector3D origin = {0, 0, 0}, ahead = {0, 0, 1};
    struct { const char* name; T_Vector3D centre; float radius, expected; } cases[] = {
        {"hit", {0, 0, 10}, 2, 8},
        {"off-centre hit", {0, 1, 10}, 2, 10 - std::sqrt(3.0f)},
        {"grazing", {2, 0, 10}, 2, 10},
        {"miss", {5, 0, 10}, 2, -1},
        {"behind", {0, 0, -10}, 2, -1},
        {"inside", {0, 0, 1}, 2, 0},
    };
    for (auto& c : cases)
        EXPECT_NEAR(Dist_IP_Vector_Sphere(&origin, &ahead, &c.centre, c.radius), c.expected, 1e-4f) << c.name;
}

TEST(Math3D, PointToLineAndSphere)
{
    T_Vector3D origin = {1, 1, 1};
    struct { T_Vector3D p, direction; float distance; } lines[] = {
        {{1, 4, 6}, {0, 0, 2}, 3},   // direction length does not matter
        {{1, 1, -9}, {0, 0, 1}, 0},  // on the line, behind the origin
        {{4, 5, 1}, {1, 0, 0}, 4},
        {{4, 5, 1}, {0, 0, 0}, 5},   // no direction: distance to the origin
    };
    for (auto& c : lines)
        EXPECT_NEAR(Dist_Point_Vector(&c.p, &origin, &c.direction), c.distance, 1e-5f);

    T_Vector3D centre = {1, 2, 3};
    struct { T_Vector3D p; bool inside; } spheres[] = {{{1, 2, 3}, true}, {{1, 3.9f, 3}, true}, {{1, 4, 3}, false}, {{3, 2, 3}, false}};
    for (auto& c : spheres)
        EXPECT_EQ(PointInSphere(&c.p, &centre, 2.0), c.inside) << c.p.x << ", " << c.p.y;
}

TEST(Math3D, CalcVertexRotatesXThenYThenZThenMoves)
{
    struct { T_Vector3D angles, p, expected; } cases[] = {
        {{kHalfPi, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // +x tilts +z down
        {{kHalfPi, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, kHalfPi, 0}, {0, 0, 1}, {1, 0, 0}},    // +y turns +z to +x
        {{0, kHalfPi, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, kHalfPi}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, kHalfPi}, {0, 1, 0}, {-1, 0, 0}},
        {{kHalfPi, kHalfPi, 0}, {0, 1, 0}, {1, 0, 0}},
        {{kHalfPi, kHalfPi, kHalfPi}, {0, 1, 0}, {0, 1, 0}},  // z, y, x order would give (0, -1, 0)
        {{kHalfPi, kHalfPi, kHalfPi}, {0, 0, 1}, {1, 0, 0}},
    };
    T_Vector3D origin = {0, 0, 0}, position = {10, 20, 30};
    for (auto& c : cases) {
        EXPECT_TRUE(Vector_Near(CalcVertex(&c.p, &origin, &c.angles), c.expected));
        EXPECT_TRUE(Vector_Near(CalcVertex(&c.p, &position, &c.angles), c.expected + position));
    }
}

TEST(Math3D, PlacementMatrixAgreesWithCalcVertex)
{
    T_Vector3D angles[] = {{0.3f, -1.2f, 2.5f}, {-2.0f, 0.7f, 0.1f}, {1.0f, 1.0f, 1.0f}};
    T_Vector3D points[] = {{1, 2, 3}, {-4, 0.5f, 7}, {0, 0, 0}};
    T_Vector3D position = {-3, 8, 0.25f};
    for (auto& a : angles) {
        T_Matrix4x4 m = Matrix_Placement(&position, &a);
        for (auto& p : points)
            EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(m, p), CalcVertex(&p, &position, &a)));
    }
}

TEST(Math3D, BoxFacePointsCoverThePlacedBoxFacingOut)
{
    T_Vector3D min = {-1, -2, -3}, max = {1, 2, 3}, position = {5, 0, -5}, angles = {0.4f, 1.1f, -0.3f};
    T_Vector3D out[36];
    EXPECT_TRUE(BBoxToFacePoints(&min, &max, &position, &angles, out));
    T_Vector3D centre = {0, 0, 0};
    centre = CalcVertex(&centre, &position, &angles);
    const float halfExtents[3] = {1, 2, 3};
    int facesPerExtent[3] = {0, 0, 0};
    for (int t = 0; t < 12; ++t) {
        T_Plane plane;
        CalcPlane(&plane, &out[t * 3], &out[t * 3 + 1], &out[t * 3 + 2]);
        float behind = -(plane.a * centre.x + plane.b * centre.y + plane.c * centre.z + plane.d);
        for (int k = 0; k < 3; ++k)
            facesPerExtent[k] += std::abs(behind - halfExtents[k]) < 1e-4f;
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(facesPerExtent[k], 4) << "two faces of two triangles, facing out, at each extent " << halfExtents[k];
    for (auto& p : out) {
        bool isCorner = false;
        for (int i = 0; i < 8; ++i) {
            T_Vector3D corner = {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
            isCorner |= static_cast<bool>(Vector_Near(p, CalcVertex(&corner, &position, &angles)));
        }
        EXPECT_TRUE(isCorner);
    }
}

// The cube from -1 to 1 as a frustum: six outward planes.
T_ViewFrustum Cube_Frustum(float scale = 1.0f)
{
    T_ViewFrustum f = {{{scale, 0, 0, -scale}, {-scale, 0, 0, -scale}, {0, scale, 0, -scale},
                        {0, -scale, 0, -scale}, {0, 0, scale, -scale}, {0, 0, -scale, -scale}}};
    return f;
}

TEST(Math3D, BoxInFrustum)
{
    T_ViewFrustum cube = Cube_Frustum();
    struct { const char* name; T_Vector3D min, max; bool in; } boxes[] = {
        {"inside", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"around", {-5, -5, -5}, {5, 5, 5}, true},
        {"straddling", {0.5f, -0.2f, -0.2f}, {1.5f, 0.2f, 0.2f}, true},
        {"touching", {1, 0, 0}, {2, 1, 1}, true},
        {"outside +x", {2, -0.5f, -0.5f}, {3, 0.5f, 0.5f}, false},
        {"outside -z", {-0.5f, -0.5f, -3}, {0.5f, 0.5f, -1.1f}, false},
    };
    for (auto& c : boxes) {
        T_BoundingData box = {c.min, c.max, {0, 0, 0}, 0};
        EXPECT_EQ(IsBoxInFrustum(&cube, &box), c.in) << c.name;
    }
}

TEST(Math3D, PlacedBoxAndSphereInFrustum)
{
    const float quarter = kHalfPi / 2;
    struct { const char* name; T_Vector3D position, angles; bool in; } boxes[] = {
        {"placed inside", {0.2f, 0.2f, 0}, {0, 0, 0}, true},
        {"placed outside", {3, 0, 0}, {0, 0, 0}, false},
        {"outside unturned", {1.6f, 0, 0}, {0, 0, 0}, false},
        {"turned corner reaches in", {1.6f, 0, 0}, {0, quarter, 0}, true},
        {"tilted corner reaches in", {0, -1.6f, 0}, {quarter, 0, 0}, true},
        {"turned still outside", {1.8f, 0, 0}, {0, quarter, 0}, false},
    };
    for (float scale : {1.0f, 3.0f}) {
        T_ViewFrustum cube = Cube_Frustum(scale);
        for (auto& c : boxes) {
            T_BoundingData box = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 0.8f};
            EXPECT_EQ(IsBoxInFrustum(&cube, &box, &c.position, &c.angles), c.in) << c.name;
        }
    }

    // The sphere's centre is off the model origin, so placing it must rotate it.
    struct { const char* name; T_Vector3D position, angles; float radius; bool in; } spheres[] = {
        {"centre placed inside", {1, 0, 0}, {0, 2 * kHalfPi, 0}, 0.3f, true},
        {"centre placed outside", {1, 0, 0}, {0, 0, 0}, 0.3f, false},
        {"overlapping one side", {0.75f, 0, 0}, {0, 0, 0}, 0.3f, true},
        {"near an edge, conservative", {1.1f, 0, 1.6f}, {0, 0, 0}, 0.8f, true},
    };
    for (float scale : {1.0f, 3.0f}) {
        T_ViewFrustum cube = Cube_Frustum(scale);
        for (auto& c : spheres) {
            T_BoundingData bounding = {{0, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}, c.radius};
            EXPECT_EQ(IsBoundingInFrustum(&cube, &bounding, &c.position, &c.angles), c.in) << c.name << " scale " << scale;
        }
    }
}

} // namespace
