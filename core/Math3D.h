// Math3D: free functions on the shared records (vectors, planes, frustums, placement).
//
// Rotation order, shared by CalcVertex, the placed-box frustum tests and CRenderer::World_Set:
// a model-space point is rotated about x by angles.x, then about y by angles.y, then about z by
// angles.z, and then moved by the position. As a row-vector matrix: Rx * Ry * Rz * T. Each
// rotation is left-handed (Direct3D): about y by +90 degrees takes +z to +x.
#pragma once

#include <cmath>

#include "core/Types.h"

// The small vector functions are inline: collision and culling call them in their inner loops.
inline float DotProduct(T_Vector3D* a, T_Vector3D* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
inline float GetVectorLength(T_Vector3D* v) { return std::sqrt(DotProduct(v, v)); }
void SetVectorLength(T_Vector3D* v, float length); // a zero vector stays zero
void NormVector(T_Vector3D* v);                     // a zero vector stays zero
void NegVector(T_Vector3D* v);
inline T_Vector3D Vector_Set(float x, float y, float z) { return {x, y, z}; }
inline T_Vector3D CrossProduct(const T_Vector3D& a, const T_Vector3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline T_Vector3D operator+(const T_Vector3D& a, const T_Vector3D& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline T_Vector3D operator-(const T_Vector3D& a, const T_Vector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline T_Vector3D operator*(const T_Vector3D& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// component-wise
inline T_Vector3D operator*(const T_Vector3D& a, const T_Vector3D& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// component-wise
inline T_Vector3D operator/(const T_Vector3D& a, const T_Vector3D& b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
T_Matrix4x4 operator*(const T_Matrix4x4& a, const T_Matrix4x4& b); // a then b (row vectors)

void Matrix_SetIdentity(T_Matrix4x4* m);
// The placement matrix of CalcVertex: Rx * Ry * Rz * T (see the rotation order above).
T_Matrix4x4 Matrix_Placement(T_Vector3D* position, T_Vector3D* angles);
float Deg2Rad(float degrees);
float PowN(float base, int n); // n >= 0; n < 0 gives 1 / base^-n

// Unit normal (b - a) x (c - a), d = -normal . a. Collinear points give a zero normal and d 0.
void CalcPlane(T_Plane* out, T_Vector3D* a, T_Vector3D* b, T_Vector3D* c);
// plane value < 0
inline bool BackFace(T_Vector3D* p, T_Plane* plane)
{
    return plane->a * p->x + plane->b * p->y + plane->c * p->z + plane->d < 0.0f;
}
// Where origin + t * direction meets the plane (t in lengths of direction, negative behind the
// origin). A line parallel to the plane, or so nearly that t would overflow, gives origin and t 0.
T_Vector3D IP_Vector_Plane(T_Vector3D* origin, T_Vector3D* direction, T_Plane* plane);
T_Vector3D IP_Vector_Plane(T_Vector3D* origin, T_Vector3D* direction, T_Plane* plane, float* t);
// Newell's normal of the polygon: it follows the winding, which makes PointInPoly's edge test
// winding-free.
inline T_Vector3D Poly_Normal(unsigned count, const T_Vector3D* corners)
{
    T_Vector3D n = {0.0f, 0.0f, 0.0f};
    for (unsigned i = 0, j = count - 1; i < count; j = i++) {
        const T_Vector3D& u = corners[j];
        const T_Vector3D& v = corners[i];
        n.x += (u.y - v.y) * (u.z + v.z);
        n.y += (u.z - v.z) * (u.x + v.x);
        n.z += (u.x - v.x) * (u.y + v.y);
    }
    return n;
}
// PointInPoly's bound for the edge from one corner to the next: points a hair outside, within 1e-5
// of the edge's length, count as on the edge.
inline float PolyEdge_Limit(const T_Vector3D& edge, float normalLength)
{
    return -1e-5f * (edge.x * edge.x + edge.y * edge.y + edge.z * edge.z) * normalLength;
}
// p is not outside the edge that runs from from along edge, n being the polygon's Newell normal.
inline bool PolyEdge_Holds(const T_Vector3D& edge, const T_Vector3D& from, const T_Vector3D& p, const T_Vector3D& n,
                           float limit)
{
    // side = |edge| * |n| * signed distance of p from the edge (positive inside)
    const T_Vector3D across = CrossProduct(edge, p - from);
    const float side = across.x * n.x + across.y * n.y + across.z * n.z;
    return !(side < limit);
}
// p in the plane of the convex polygon; points on an edge count as inside. Either winding.
inline bool PointInPoly(T_Vector3D& p, unsigned count, T_Vector3D* corners)
{
    if (count < 3 || !corners)
        return false;
    T_Vector3D n = Poly_Normal(count, corners);
    const float normalLength = GetVectorLength(&n);
    if (normalLength <= 0.0f)
        return false;
    for (unsigned i = 0, j = count - 1; i < count; j = i++) {
        const T_Vector3D edge = corners[i] - corners[j];
        if (!PolyEdge_Holds(edge, corners[j], p, n, PolyEdge_Limit(edge, normalLength)))
            return false;
    }
    return true;
}
// PointInPoly(p, 3, corners) for many points p in the plane of one triangle: what depends on the
// corners alone is worked out once, with the same arithmetic, so the answers are the same.
struct T_TriangleInside {
    T_Vector3D Corner[3];
    T_Vector3D Edge[3];  // Corner[i] - Corner[i - 1] (Corner[0] - Corner[2] first)
    float EdgeLength2[3]; // of each Edge
    T_Vector3D Normal;   // Newell's
    float Limit[3];      // PolyEdge_Limit of each Edge
    bool Valid;          // false: PointInPoly is false everywhere (no area)
};
inline void TriangleInside_Prepare(T_TriangleInside* t, const T_Vector3D& a, const T_Vector3D& b, const T_Vector3D& c)
{
    t->Corner[0] = a;
    t->Corner[1] = b;
    t->Corner[2] = c;
    t->Normal = Poly_Normal(3, t->Corner);
    const float normalLength = GetVectorLength(&t->Normal);
    t->Valid = !(normalLength <= 0.0f);
    for (unsigned i = 0, j = 2; i < 3; j = i++) {
        const T_Vector3D& e = t->Edge[i] = t->Corner[i] - t->Corner[j];
        t->EdgeLength2[i] = e.x * e.x + e.y * e.y + e.z * e.z;
        t->Limit[i] = PolyEdge_Limit(e, normalLength);
    }
}
inline bool TriangleInside_Test(const T_TriangleInside& t, const T_Vector3D& p)
{
    return t.Valid && PolyEdge_Holds(t.Edge[0], t.Corner[2], p, t.Normal, t.Limit[0]) &&
           PolyEdge_Holds(t.Edge[1], t.Corner[0], p, t.Normal, t.Limit[1]) &&
           PolyEdge_Holds(t.Edge[2], t.Corner[1], p, t.Normal, t.Limit[2]);
}
// The point of triangle a, b, c (edges included) nearest to p; a collinear triangle gives the
// nearest point of its edges.
T_Vector3D ClosestPointInPoly(T_Vector3D a, T_Vector3D b, T_Vector3D c, T_Vector3D p);
// Distance along the unit direction to the first point of the sphere; 0 or below = no hit
// (-1 when the line misses or the sphere lies behind; 0 when origin is inside).
float Dist_IP_Vector_Sphere(T_Vector3D* origin, T_Vector3D* direction, T_Vector3D* centre, float radius);
float Dist_Point_Vector(T_Vector3D* p, T_Vector3D* origin, T_Vector3D* direction); // any nonzero length
// strictly inside
inline bool PointInSphere(T_Vector3D* p, T_Vector3D* centre, double radius)
{
    const double dx = double(p->x) - centre->x, dy = double(p->y) - centre->y, dz = double(p->z) - centre->z;
    return dx * dx + dy * dy + dz * dz < radius * radius;
}
T_Vector3D CalcVertex(T_Vector3D* p, T_Vector3D* position, T_Vector3D* angles);
// out receives 36 points: twelve triangles covering the six faces of the placed box, each wound
// clockwise seen from outside (its CalcPlane normal points out). Always true.
bool BBoxToFacePoints(T_Vector3D* min, T_Vector3D* max, T_Vector3D* position, T_Vector3D* angles, T_Vector3D* out);

// Exact for a box that lies wholly outside one plane (false; touching counts as inside);
// conservative otherwise:
// a box outside the frustum but not wholly outside any single plane is reported inside (true).
bool IsBoxInFrustum(T_ViewFrustum* frustum, T_BoundingData* box);
bool IsBoxInFrustum(T_ViewFrustum* frustum, T_BoundingData* box, T_Vector3D* position, T_Vector3D* angles);
// Tests the placed bounding sphere (Center, Radius) against each plane; conservative like the box.
// The planes need not be normalised.
bool IsBoundingInFrustum(T_ViewFrustum* frustum, T_BoundingData* bounding, T_Vector3D* position, T_Vector3D* angles);
