// Math3D: vector, plane, polygon, sphere, placement and frustum functions on the shared records.
#include "core/Math3D.h"

#include <cmath>

namespace {

inline float Dot(const T_Vector3D& a, const T_Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline float Plane_Value(const T_Plane& plane, const T_Vector3D& p)
{
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

// The rotation part of the placement, Rx * Ry * Rz: row i is where model axis i points.
struct T_Rotation {
    T_Vector3D Row[3];
};

T_Rotation Rotation_Build(const T_Vector3D& angles)
{
    const float cx = std::cos(angles.x), sx = std::sin(angles.x);
    const float cy = std::cos(angles.y), sy = std::sin(angles.y);
    const float cz = std::cos(angles.z), sz = std::sin(angles.z);
    T_Rotation r;
    r.Row[0] = {cy * cz, cy * sz, -sy};
    r.Row[1] = {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy};
    r.Row[2] = {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy};
    return r;
}

inline T_Vector3D Rotation_Place(const T_Rotation& r, const T_Vector3D& p, const T_Vector3D& position)
{
    return {p.x * r.Row[0].x + p.y * r.Row[1].x + p.z * r.Row[2].x + position.x,
            p.x * r.Row[0].y + p.y * r.Row[1].y + p.z * r.Row[2].y + position.y,
            p.x * r.Row[0].z + p.y * r.Row[1].z + p.z * r.Row[2].z + position.z};
}

// Closest point to p on the segment a-b.
T_Vector3D Segment_Closest(const T_Vector3D& a, const T_Vector3D& b, const T_Vector3D& p)
{
    T_Vector3D ab = b - a;
    float length2 = Dot(ab, ab);
    if (length2 <= 0.0f)
        return a;
    float t = Dot(p - a, ab) / length2;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + ab * t;
}

inline float Distance2(const T_Vector3D& a, const T_Vector3D& b)
{
    T_Vector3D d = a - b;
    return Dot(d, d);
}

} // namespace

void SetVectorLength(T_Vector3D* v, float length)
{
    float current = std::sqrt(Dot(*v, *v));
    if (current <= 0.0f)
        return;
    float scale = length / current;
    v->x *= scale;
    v->y *= scale;
    v->z *= scale;
}

void NormVector(T_Vector3D* v) { SetVectorLength(v, 1.0f); }

void NegVector(T_Vector3D* v)
{
    v->x = -v->x;
    v->y = -v->y;
    v->z = -v->z;
}

T_Matrix4x4 operator*(const T_Matrix4x4& a, const T_Matrix4x4& b)
{
    T_Matrix4x4 out;
    for (int row = 0; row < 4; ++row) {
        const float* r = &a.m[row * 4];
        for (int col = 0; col < 4; ++col)
            out.m[row * 4 + col] = r[0] * b.m[col] + r[1] * b.m[4 + col] + r[2] * b.m[8 + col] + r[3] * b.m[12 + col];
    }
    return out;
}

void Matrix_SetIdentity(T_Matrix4x4* m)
{
    for (int i = 0; i < 16; ++i)
        m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

T_Matrix4x4 Matrix_Placement(T_Vector3D* position, T_Vector3D* angles)
{
    T_Rotation r = Rotation_Build(*angles);
    T_Matrix4x4 m;
    for (int row = 0; row < 3; ++row) {
        m.m[row * 4 + 0] = r.Row[row].x;
        m.m[row * 4 + 1] = r.Row[row].y;
        m.m[row * 4 + 2] = r.Row[row].z;
        m.m[row * 4 + 3] = 0.0f;
    }
    m.m[12] = position->x;
    m.m[13] = position->y;
    m.m[14] = position->z;
    m.m[15] = 1.0f;
    return m;
}

float Deg2Rad(float degrees) { return degrees * 0.017453292519943295f; }

float PowN(float base, int n)
{
    // Square-and-multiply; the magnitude is taken unsigned so that INT_MIN does not overflow.
    unsigned e = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    float result = 1.0f;
    float square = base;
    while (e) {
        if (e & 1u)
            result *= square;
        square *= square;
        e >>= 1;
    }
    return n < 0 ? 1.0f / result : result;
}

void CalcPlane(T_Plane* out, T_Vector3D* a, T_Vector3D* b, T_Vector3D* c)
{
    T_Vector3D n = CrossProduct(*b - *a, *c - *a);
    float length = std::sqrt(Dot(n, n));
    if (length <= 0.0f) {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    n = n * (1.0f / length);
    *out = {n.x, n.y, n.z, -Dot(n, *a)};
}

T_Vector3D IP_Vector_Plane(T_Vector3D* origin, T_Vector3D* direction, T_Plane* plane, float* t)
{
    const T_Vector3D n = {plane->a, plane->b, plane->c};
    float along = Dot(n, *direction);
    // Parallel, or so nearly that t would overflow: keep the origin.
    if (along * along <= 1e-14f * Dot(n, n) * Dot(*direction, *direction)) {
        if (t)
            *t = 0.0f;
        return *origin;
    }
    float param = -Plane_Value(*plane, *origin) / along;
    if (t)
        *t = param;
    return *origin + *direction * param;
}

T_Vector3D IP_Vector_Plane(T_Vector3D* origin, T_Vector3D* direction, T_Plane* plane)
{
    return IP_Vector_Plane(origin, direction, plane, nullptr);
}

T_Vector3D ClosestPointInPoly(T_Vector3D a, T_Vector3D b, T_Vector3D c, T_Vector3D p)
{
    // Voronoi regions of the triangle: three vertices, three edges, the face.
    const T_Vector3D ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const T_Vector3D bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f && d1 - d3 > 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const T_Vector3D cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f && d2 - d6 > 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f && (d4 - d3) + (d5 - d6) > 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float sum = va + vb + vc;
    if (sum > 0.0f) {
        const float v = vb / sum, w = vc / sum;
        return a + ab * v + ac * w;
    }
    // A degenerate (collinear) triangle has no face: take the nearest of its edges.
    T_Vector3D best = Segment_Closest(a, b, p);
    T_Vector3D other = Segment_Closest(b, c, p);
    if (Distance2(other, p) < Distance2(best, p))
        best = other;
    other = Segment_Closest(c, a, p);
    if (Distance2(other, p) < Distance2(best, p))
        best = other;
    return best;
}

float Dist_IP_Vector_Sphere(T_Vector3D* origin, T_Vector3D* direction, T_Vector3D* centre, float radius)
{
    const T_Vector3D toCentre = *centre - *origin;
    const float distance2 = Dot(toCentre, toCentre);
    const float radius2 = radius * radius;
    if (distance2 <= radius2)
        return 0.0f;
    const float along = Dot(toCentre, *direction);
    if (along < 0.0f)
        return -1.0f;
    const float miss2 = distance2 - along * along;
    if (miss2 > radius2)
        return -1.0f;
    return along - std::sqrt(radius2 - miss2);
}

float Dist_Point_Vector(T_Vector3D* p, T_Vector3D* origin, T_Vector3D* direction)
{
    const T_Vector3D offset = *p - *origin;
    const float length2 = Dot(*direction, *direction);
    if (length2 <= 0.0f)
        return std::sqrt(Dot(offset, offset));
    T_Vector3D cross = CrossProduct(offset, *direction);
    return std::sqrt(Dot(cross, cross) / length2);
}

T_Vector3D CalcVertex(T_Vector3D* p, T_Vector3D* position, T_Vector3D* angles)
{
    return Rotation_Place(Rotation_Build(*angles), *p, *position);
}

bool BBoxToFacePoints(T_Vector3D* min, T_Vector3D* max, T_Vector3D* position, T_Vector3D* angles, T_Vector3D* out)
{
    // Corner i takes max.x when bit 0 is set, max.y for bit 1, max.z for bit 2. Each face lists
    // its corners clockwise seen from outside, so CalcPlane of each triangle points outward.
    static const unsigned char faces[6][4] = {
        {0, 4, 6, 2}, {1, 3, 7, 5}, // -x, +x
        {0, 1, 5, 4}, {2, 6, 7, 3}, // -y, +y
        {0, 2, 3, 1}, {4, 5, 7, 6}, // -z, +z
    };
    const T_Rotation r = Rotation_Build(*angles);
    T_Vector3D corners[8];
    for (unsigned i = 0; i < 8; ++i) {
        T_Vector3D local = {(i & 1) ? max->x : min->x, (i & 2) ? max->y : min->y, (i & 4) ? max->z : min->z};
        corners[i] = Rotation_Place(r, local, *position);
    }
    for (const auto& face : faces) {
        *out++ = corners[face[0]];
        *out++ = corners[face[1]];
        *out++ = corners[face[2]];
        *out++ = corners[face[0]];
        *out++ = corners[face[2]];
        *out++ = corners[face[3]];
    }
    return true;
}

bool IsBoxInFrustum(T_ViewFrustum* frustum, T_BoundingData* box)
{
    for (const T_Plane& plane : frustum->Planes) {
        // The corner furthest behind the plane; if even it is in front, the whole box is.
        T_Vector3D nearest = {plane.a >= 0.0f ? box->Min.x : box->Max.x, plane.b >= 0.0f ? box->Min.y : box->Max.y,
                              plane.c >= 0.0f ? box->Min.z : box->Max.z};
        if (Plane_Value(plane, nearest) > 0.0f)
            return false;
    }
    return true;
}

bool IsBoxInFrustum(T_ViewFrustum* frustum, T_BoundingData* box, T_Vector3D* position, T_Vector3D* angles)
{
    // The placed box as centre and three half axes: the smallest plane value over its eight
    // corners is centre value - sum |n . half axis|, the same answer as testing every corner.
    const T_Rotation r = Rotation_Build(*angles);
    const T_Vector3D half = (box->Max - box->Min) * 0.5f;
    const T_Vector3D local = (box->Max + box->Min) * 0.5f;
    const T_Vector3D centre = Rotation_Place(r, local, *position);
    const T_Vector3D axis[3] = {r.Row[0] * half.x, r.Row[1] * half.y, r.Row[2] * half.z};
    for (const T_Plane& plane : frustum->Planes) {
        const T_Vector3D n = {plane.a, plane.b, plane.c};
        float reach = std::fabs(Dot(n, axis[0])) + std::fabs(Dot(n, axis[1])) + std::fabs(Dot(n, axis[2]));
        if (Plane_Value(plane, centre) > reach)
            return false;
    }
    return true;
}

bool IsBoundingInFrustum(T_ViewFrustum* frustum, T_BoundingData* bounding, T_Vector3D* position, T_Vector3D* angles)
{
    const T_Vector3D centre = CalcVertex(&bounding->Center, position, angles);
    const float radius2 = bounding->Radius * bounding->Radius;
    for (const T_Plane& plane : frustum->Planes) {
        // distance > radius with the plane value scaled by the normal's length, squared to skip
        // the root: planes need not be normalised.
        const float value = Plane_Value(plane, centre);
        const float normal2 = plane.a * plane.a + plane.b * plane.b + plane.c * plane.c;
        if (value > 0.0f && value * value > radius2 * normal2)
            return false;
    }
    return true;
}
