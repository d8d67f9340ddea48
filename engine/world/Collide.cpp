// CCollide: the ellipsoid player's iteration of stop, push-out and slide, and the swept-sphere
// triangle tests it runs on the sector's solid triangles and the meshes of nearby objects.
#include "world/Collide.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Math3D.h"
#include "model/QuentaModel.h"
#include "world/CollideTreeInternal.h"
#include "world/World.h"

namespace {

constexpr float COLLIDE_EPSILON = 0.00001f; // ellipsoid units
constexpr unsigned COLLIDE_ITERATIONS_MAX = 30;
// A contact counts only when the sphere moves into it at least this fast (the cosine between the
// movement and the line to the contact). Grazing contacts, such as the edges between the
// triangles of a floor under a sphere sliding over it, come out of the arithmetic at distances
// around 0 and would stop every slide along them; the penetration they would prevent is at most
// this fraction of the movement.
constexpr float COLLIDE_APPROACH_MIN = 0.0001f;
// Radii further apart than this are tested against every triangle (see Sweep_Bounds).
constexpr float COLLIDE_STRETCH_MAX = 100.0f;
// Sweeps taken from one fill of CCollide::NearTriangles may wander this far (in radii) beyond the
// first one's bounds.
constexpr float NEAR_ROOM = 0.5f;

float Vector_Length(T_Vector3D v) { return GetVectorLength(&v); }

bool Placing_IsIdentity(const T_Vector3D& position, const T_Vector3D& angles)
{
    return position.x == 0.0f && position.y == 0.0f && position.z == 0.0f && angles.x == 0.0f &&
           angles.y == 0.0f && angles.z == 0.0f;
}

bool Radius_IsValid(const T_Vector3D& radius)
{
    // Written so that NaN fails too.
    return radius.x > 0.0f && radius.y > 0.0f && radius.z > 0.0f;
}

float Vector_Dot(const T_Vector3D& a, const T_Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool Bits_Same(const T_Vector3D& a, const T_Vector3D& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// CCollide::RayPlaneDistance with the plane's normal . point given.
inline float Ray_PlaneDistance(const T_Vector3D& origin, const T_Vector3D& direction, float planeDot,
                               const T_Vector3D& planeNormal)
{
    const float along = Vector_Dot(planeNormal, direction);
    if (along == 0.0f)
        return -1.0f;
    return -(Vector_Dot(planeNormal, origin) - planeDot) / along;
}

// The sphere from source, moved by distance along the unit direction, heads into contact.
bool Contact_IsApproached(const T_Vector3D& contact, const T_Vector3D& source, const T_Vector3D& direction,
                          float distance)
{
    const T_Vector3D centre = {source.x + direction.x * distance, source.y + direction.y * distance,
                               source.z + direction.z * distance};
    const T_Vector3D toContact = {contact.x - centre.x, contact.y - centre.y, contact.z - centre.z};
    return Vector_Dot(direction, toContact) > COLLIDE_APPROACH_MIN;
}

// The unit sphere at source moving along the unit direction: the smallest distance, at most
// reach, at which it touches a corner or an edge of the triangle, and the point it touches.
bool Sweep_EdgesAndCorners(const T_TriangleInside& triangle, T_Vector3D source, T_Vector3D direction, float reach,
                           float* distance, T_Vector3D* point)
{
    const T_Vector3D* corners = triangle.Corner;
    bool found = false;
    float best = reach;
    for (int i = 0; i < 3; ++i) {
        // |source + d * direction - corner| = 1
        const T_Vector3D m = source - corners[i];
        const float half = Vector_Dot(direction, m);
        // Moving away from the corner: d = -half - root is below 0 whatever the root.
        if (half > 0.0f)
            continue;
        const float rest = Vector_Dot(m, m) - 1.0f;
        const float discriminant = half * half - rest;
        if (discriminant < 0.0f)
            continue;
        const float d = -half - std::sqrt(discriminant);
        if (d >= 0.0f && d <= best && Contact_IsApproached(corners[i], source, direction, d)) {
            best = d;
            *point = corners[i];
            found = true;
        }
    }
    for (int i = 0; i < 3; ++i) {
        // The centre one radius from the edge's line, at a point between its two corners.
        const int next = (i + 1) % 3;
        const T_Vector3D from = corners[i], edge = triangle.Edge[next], m = source - from;
        const float ee = triangle.EdgeLength2[next], ed = Vector_Dot(edge, direction), em = Vector_Dot(edge, m);
        const float qa = ee - ed * ed; // the direction has length 1
        if (!(qa > 1e-12f * ee))
            continue; // along the edge: its corners meet the sphere first
        const float qb = ee * Vector_Dot(m, direction) - em * ed;
        // Moving away from the edge's line: d = (-qb - root) / qa is below 0 whatever the root
        // (qb / qa is far above the smallest normal float, so the quotient cannot round to -0).
        if (qb > qa * 1e-30f)
            continue;
        const float qc = ee * (Vector_Dot(m, m) - 1.0f) - em * em;
        const float discriminant = qb * qb - qa * qc;
        if (discriminant < 0.0f)
            continue;
        const float d = (-qb - std::sqrt(discriminant)) / qa;
        const float along = (em + d * ed) / ee;
        const T_Vector3D contact = from + edge * along;
        if (d >= 0.0f && d <= best && along >= 0.0f && along <= 1.0f &&
            Contact_IsApproached(contact, source, direction, d)) {
            best = d;
            *point = contact;
            found = true;
        }
    }
    if (found)
        *distance = best;
    return found;
}

} // namespace

struct CCollide::T_Triangle {
    T_TriangleInside Inside; // the corners a, b, c and PointInPoly's data (Triangle_Plane)
    T_Vector3D Raw;          // (b - a) x (c - a)
    float Length2;           // of Raw
    T_Vector3D Normal;       // Raw made unit (Triangle_Plane)
    T_Plane Plane;           // CalcPlane(a, b, c) (Triangle_Plane)
    float NormalDotA;        // Normal . a (Triangle_Plane)
};

struct CCollide::T_NearTriangle {
    T_Triangle Triangle;
    T_Vector3D Min, Max; // the tree's box of the triangle
    bool PlaneReady;     // Triangle_Plane done
};

// What the triangle test needs before its first rejections.
void CCollide::Triangle_Corners(T_Triangle& t, const T_Vector3D& a, const T_Vector3D& b, const T_Vector3D& c)
{
    t.Inside.Corner[0] = a;
    t.Inside.Corner[1] = b;
    t.Inside.Corner[2] = c;
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    t.Raw = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    t.Length2 = t.Raw.x * t.Raw.x + t.Raw.y * t.Raw.y + t.Raw.z * t.Raw.z;
}

// The rest, for a triangle of Length2 above 0.
void CCollide::Triangle_Plane(T_Triangle& t)
{
    const T_Vector3D a = t.Inside.Corner[0], b = t.Inside.Corner[1], c = t.Inside.Corner[2];
    t.Normal = t.Raw * (1.0f / std::sqrt(t.Length2));
    t.NormalDotA = Vector_Dot(t.Normal, a);
    t.Plane = {t.Normal.x, t.Normal.y, t.Normal.z, -t.NormalDotA};
    TriangleInside_Prepare(&t.Inside, a, b, c);
}

CCollide::CCollide() = default;

CCollide::~CCollide() = default;

CCollide::CCollide(const CCollide& other) = default;

CCollide& CCollide::operator=(const CCollide& other) = default;

void CCollide::Set_Gravity(float x, float y, float z) { Gravity = {x, y, z}; }

float CCollide::RayPlaneDistance(T_Vector3D origin, T_Vector3D direction, T_Vector3D planePoint,
                                 T_Vector3D planeNormal)
{
    return Ray_PlaneDistance(origin, direction, Vector_Dot(planeNormal, planePoint), planeNormal);
}

bool CCollide::Triangle_Test(T_Triangle& t, bool& planeReady, const T_Vector3D& source, float reach,
                             const T_Vector3D& direction)
{
    // The plane of CalcPlane(a, b, c), with the cheap rejections made before its square root.
    // A triangle of zero area has no plane to block with.
    if (!(t.Length2 > 0.0f))
        return true;
    const T_Vector3D& a = t.Inside.Corner[0];
    // The centre's plane value times |n|.
    const float side = t.Raw.x * (source.x - a.x) + t.Raw.y * (source.y - a.y) + t.Raw.z * (source.z - a.z);
    // Seen from behind it never blocks.
    if (side < 0.0f)
        return true;
    // A plane farther from the centre than the sphere's radius plus the movement can be neither
    // overlapped nor reached, so the rest of the test could not record anything.
    const float reachable = 1.0f + reach + COLLIDE_EPSILON;
    if (side * side > reachable * reachable * t.Length2)
        return true;
    if (!planeReady) {
        Triangle_Plane(t);
        planeReady = true;
    }
    const T_Vector3D n = t.Normal;

    T_Vector3D sphereHit = source - n; // the sphere's point nearest to the plane
    T_Vector3D planeHit;
    float distance;
    const bool cut = BackFace(&sphereHit, &t.Plane);
    if (cut) {
        // The plane cuts the sphere: the foot of the perpendicular from the centre.
        distance = Ray_PlaneDistance(sphereHit, n, t.NormalDotA, n);
        planeHit = sphereHit + n * distance;
    } else {
        distance = Ray_PlaneDistance(sphereHit, direction, t.NormalDotA, n);
        // All but parallel to the plane counts as parallel rather than meeting it at infinity.
        if (!std::isfinite(distance))
            distance = -1.0f;
        planeHit = sphereHit + direction * distance;
    }

    T_Vector3D polyHit = planeHit;
    const bool inside = TriangleInside_Test(t.Inside, planeHit);
    if (!inside)
        polyHit = ClosestPointInPoly(a, t.Inside.Corner[1], t.Inside.Corner[2], planeHit);

    // Only a plane that cuts the sphere can hold an overlap, and then planeHit is the foot of the
    // perpendicular, so polyHit is the triangle's point nearest to the centre.
    T_Vector3D centre = source;
    if (PointInSphere(&polyHit, &centre, 1.0)) {
        Embedded = true;
        Found = true;
        EmbeddedNormal = n;
        EmbeddedDistance = Vector_Length(polyHit - source);
        // Out along the line from the nearest point to the centre: the plane's normal when that
        // point lies inside the triangle; at an edge or corner the normal would lift the sphere
        // only a little per iteration and leave it caught there.
        EmbeddedPush = n;
        if (EmbeddedDistance > 0.0f) {
            EmbeddedPush = source - polyHit;
            NormVector(&EmbeddedPush);
        }
        // With no swept hit in this iteration the slide runs on the plane through the overlap's
        // own nearest point, not on a point left over from an earlier iteration or call.
        if (NearestDistance < 0.0f) {
            NearestPolyHit = polyHit;
            NearestSphereHit = source - EmbeddedPush;
        }
        return false;
    }

    // Beside the triangle the point nearest to planeHit is not always where the sphere first
    // meets it (tracing back from that point alone misses edges the sphere clips): the first
    // contact with its edges and corners decides.
    // A sphere clear of the plane that does not move towards it cannot reach the triangle at all;
    // testing the edges anyway would find grazing contacts, such as those between the triangles
    // of a floor that the sphere slides over.
    if (!inside) {
        if (!cut && n.x * direction.x + n.y * direction.y + n.z * direction.z > -COLLIDE_APPROACH_MIN)
            distance = -1.0f;
        else if (Sweep_EdgesAndCorners(t.Inside, source, direction, reach, &distance, &polyHit))
            sphereHit = polyHit - direction * distance;
        else
            distance = -1.0f;
    }

    // A sphere that exactly touches the triangle meets it at distance 0: that stops it when it
    // moves towards the contact (it would pass through otherwise), not when it moves away.
    const bool touchingAhead = distance == 0.0f && Contact_IsApproached(polyHit, source, direction, 0.0f);
    if ((distance > 0.0f || touchingAhead) && distance <= reach && (!Found || distance < NearestDistance)) {
        NearestDistance = distance;
        Found = true;
        NearestSphereHit = sphereHit;
        NearestPolyHit = polyHit;
    }
    return true;
}

template <typename Vertex>
void CCollide::Triangles_Test(Vertex* vertices, uint16_t* indices, unsigned triangleCount, const uint32_t* order,
                              T_Vector3D source, T_Vector3D velocity, T_Vector3D position, T_Vector3D angles)
{
    if (!vertices || !indices)
        return;
    const bool placed = !Placing_IsIdentity(position, angles);
    T_Vector3D direction = velocity;
    NormVector(&direction);
    const float reach = GetVectorLength(&velocity);
    for (unsigned i = 0; i < triangleCount; ++i) {
        const unsigned k = order ? order[i] : i;
        ++TrianglesTested;
        T_Vector3D corner[3];
        for (unsigned c = 0; c < 3; ++c) {
            T_Vector3D p = vertices[indices[3 * k + c]].Position;
            if (placed)
                p = CalcVertex(&p, &position, &angles);
            corner[c] = {p.x / Radius.x, p.y / Radius.y, p.z / Radius.z};
        }
        T_Triangle triangle;
        Triangle_Corners(triangle, corner[0], corner[1], corner[2]);
        bool planeReady = false;
        if (!Triangle_Test(triangle, planeReady, source, reach, direction))
            return;
    }
}

template <typename Vertex>
void CCollide::Tree_Test(const CCollideTree* tree, Vertex* vertices, uint16_t* indices, unsigned triangleCount,
                         T_Vector3D source, T_Vector3D velocity, T_Vector3D position, T_Vector3D angles)
{
    T_CollideQuery query;
    if (!tree || !tree->Matches(vertices, indices, triangleCount) ||
        !Sweep_Bounds(source, velocity, position, angles, &query)) {
        Triangles_Test(vertices, indices, triangleCount, nullptr, source, velocity, position, angles);
        return;
    }
    Candidates.clear();
    tree->Query(query, Candidates);
    Triangles_Test(vertices, indices, unsigned(Candidates.size()), Candidates.data(), source, velocity, position,
                   angles);
}

void CCollide::Sector_Test(const CCollideTree* tree, T_Sector& sector, T_Vector3D source, T_Vector3D velocity)
{
    const T_Vector3D zero = {0.0f, 0.0f, 0.0f};
    T_CollideQuery query;
    if (!tree->Matches(sector.Vertices, sector.SolidTriangles, sector.SolidCount) ||
        !Sweep_Bounds(source, velocity, zero, zero, &query)) {
        Triangles_Test(sector.Vertices, sector.SolidTriangles, sector.SolidCount, nullptr, source, velocity, zero,
                       zero);
        return;
    }
    const bool held = NearTree == tree->Serial() && Bits_Same(NearRadius, Radius) && query.Min.x >= NearMin.x &&
                      query.Min.y >= NearMin.y && query.Min.z >= NearMin.z && query.Max.x <= NearMax.x &&
                      query.Max.y <= NearMax.y && query.Max.z <= NearMax.z;
    if (!held)
        Near_Fill(tree, sector, query);
    // Every triangle whose box meets the query also meets NearMin .. NearMax, which holds it: the
    // same triangles in the same order as the tree's answer.
    T_Vector3D direction = velocity;
    NormVector(&direction);
    const float reach = GetVectorLength(&velocity);
    for (T_NearTriangle& kept : NearTriangles) {
        if (!CollideQuery_Meets(kept.Min, kept.Max, query))
            continue;
        ++TrianglesTested;
        if (!Triangle_Test(kept.Triangle, kept.PlaneReady, source, reach, direction))
            return;
    }
}

void CCollide::Near_Fill(const CCollideTree* tree, T_Sector& sector, const T_CollideQuery& query)
{
    // Room for a few moves of a walking player around the sweep.
    const T_Vector3D room = Radius * NEAR_ROOM;
    T_CollideQuery wide = {};
    wide.Min = query.Min - room;
    wide.Max = query.Max + room;
    wide.Near = false;
    Candidates.clear();
    tree->Query_Entries(wide, Candidates);
    NearTriangles.resize(Candidates.size());
    for (size_t i = 0; i < Candidates.size(); ++i) {
        const uint32_t entry = Candidates[i];
        const uint16_t* index = sector.SolidTriangles + 3 * size_t(tree->Entry_Triangle(entry));
        T_Vector3D corner[3];
        for (unsigned c = 0; c < 3; ++c) {
            const T_Vector3D p = sector.Vertices[index[c]].Position;
            corner[c] = {p.x / Radius.x, p.y / Radius.y, p.z / Radius.z};
        }
        T_NearTriangle& kept = NearTriangles[i];
        Triangle_Corners(kept.Triangle, corner[0], corner[1], corner[2]);
        kept.PlaneReady = false; // until a sweep gets past the first rejections
        kept.Min = tree->Entry_Min(entry);
        kept.Max = tree->Entry_Max(entry);
    }
    NearTree = tree->Serial();
    NearRadius = Radius;
    NearMin = wide.Min;
    NearMax = wide.Max;
}

bool CCollide::Sweep_Bounds(T_Vector3D source, T_Vector3D velocity, T_Vector3D position, T_Vector3D angles,
                            T_CollideQuery* query) const
{
    // Far more stretched ellipsoids would stretch the triangles' edge tolerance past the margins
    // the tree's boxes allow for.
    const float radiusMin = std::min({Radius.x, Radius.y, Radius.z});
    const float radiusMax = std::max({Radius.x, Radius.y, Radius.z});
    if (!(radiusMax <= COLLIDE_STRETCH_MAX * radiusMin))
        return false;
    // Whatever a triangle records lies within 1 of the swept centre, so within 1 + half the movement
    // of the middle of the sweep; the rest is room for rounding.
    const T_Vector3D end = source + velocity;
    const float largest = std::max({std::fabs(source.x), std::fabs(source.y), std::fabs(source.z),
                                    std::fabs(end.x), std::fabs(end.y), std::fabs(end.z)});
    const float grow = 1.0f + 1e-3f + 1e-4f * largest;
    T_Vector3D low = {std::min(source.x, end.x) - grow, std::min(source.y, end.y) - grow,
                      std::min(source.z, end.z) - grow};
    T_Vector3D high = {std::max(source.x, end.x) + grow, std::max(source.y, end.y) + grow,
                       std::max(source.z, end.z) + grow};
    low = low * Radius;
    high = high * Radius;
    query->Near = Placing_IsIdentity(position, angles);
    if (query->Near) {
        // Ellipsoid units from world units: the division by Radius, with a margin for its rounding.
        query->Centre = (source + velocity * 0.5f) * Radius;
        query->Scale = {1.0f / Radius.x, 1.0f / Radius.y, 1.0f / Radius.z};
        query->Reach = (grow + 0.5f * std::sqrt(Vector_Dot(velocity, velocity))) * (1.0f + 1e-4f);
    } else {
        // Into the model's own space: the box around the rotated-back box.
        const T_Matrix4x4 place = Matrix_Placement(&position, &angles);
        const T_Vector3D centre = (low + high) * 0.5f - position, half = (high - low) * 0.5f;
        const float slack = 1e-4f * (1.0f + std::sqrt(Vector_Dot(position, position)) +
                                     std::sqrt(Vector_Dot(centre, centre)) + std::sqrt(Vector_Dot(half, half)));
        float c[3], h[3];
        for (int row = 0; row < 3; ++row) {
            const T_Vector3D axis = {place.m[row * 4], place.m[row * 4 + 1], place.m[row * 4 + 2]};
            c[row] = Vector_Dot(axis, centre);
            h[row] = std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z + slack;
        }
        low = {c[0] - h[0], c[1] - h[1], c[2] - h[2]};
        high = {c[0] + h[0], c[1] + h[1], c[2] + h[2]};
    }
    query->Min = low;
    query->Max = high;
    return std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(low.z) && std::isfinite(high.x) &&
           std::isfinite(high.y) && std::isfinite(high.z) && (!query->Near || std::isfinite(query->Reach));
}

void CCollide::GetCollideDatas(T_Vertex_PNT2* vertices, uint16_t* indices, unsigned triangleCount,
                               T_Vector3D source, T_Vector3D velocity, T_Vector3D position, T_Vector3D angles)
{
    Triangles_Test(vertices, indices, triangleCount, nullptr, source, velocity, position, angles);
}

void CCollide::GetCollideDatas2(T_Vertex_PNT1* vertices, uint16_t* indices, unsigned triangleCount,
                                T_Vector3D source, T_Vector3D velocity, T_Vector3D position, T_Vector3D angles)
{
    Triangles_Test(vertices, indices, triangleCount, nullptr, source, velocity, position, angles);
}

T_Vector3D CCollide::GetPlayerWorldCollision(CWorld* world, unsigned sector, T_Vector3D source,
                                             T_Vector3D destination, T_Vector3D radius)
{
    if (!world || !world->Sectors || sector >= world->SectorCount || !Radius_IsValid(radius))
        return source;

    Radius = radius;
    TrianglesTested = 0;
    destination = destination + Gravity;
    T_Vector3D s = source / Radius;
    T_Vector3D d = destination / Radius;
    // No movement: the destination with gravity, exactly as given, without any test.
    if (Vector_Length(d - s) < COLLIDE_EPSILON)
        return destination;

    const T_Vector3D zero = {0.0f, 0.0f, 0.0f};
    T_Sector& room = world->Sectors[sector];
    const CCollideTree* sectorTree = BroadPhase ? world->Collide_SectorTree(sector) : nullptr;
    T_Vector3D result;
    for (unsigned iteration = 1;; ++iteration) {
        T_Vector3D v = d - s;
        Found = false;
        NearestDistance = -1.0f;
        Embedded = false;

        if (sectorTree)
            Sector_Test(sectorTree, room, s, v);
        else
            GetCollideDatas(room.Vertices, room.SolidTriangles, room.SolidCount, s, v, zero, zero);
        const T_Vector3D player = s * Radius;
        for (unsigned o = 0; o < room.ObjectCount && world->Models; ++o) {
            T_WorldObject& object = room.Objects[o];
            if (object.Model >= world->ModelCount)
                continue;
            CQuentaModel& model = world->Models[object.Model];
            T_Vector3D centre = CalcVertex(&model.Bounds.Center, &object.Position, &object.Rotation);
            T_Vector3D at = player;
            if (!PointInSphere(&at, &centre, double(model.Bounds.Radius) + Radius.y))
                continue;
            for (unsigned m = 0; m < model.MeshCount; ++m) {
                T_ModelMesh& mesh = model.Meshes[m];
                const CCollideTree* meshTree = BroadPhase ? world->Collide_MeshTree(object.Model, m) : nullptr;
                if (meshTree)
                    Tree_Test(meshTree, mesh.Vertices, mesh.CollideIndices, mesh.CollideFaceCount, s, v,
                              object.Position, object.Rotation);
                else
                    GetCollideDatas2(mesh.Vertices, mesh.CollideIndices, mesh.CollideFaceCount, s, v,
                                     object.Position, object.Rotation);
            }
        }

        if (!Found) {
            SetVectorLength(&v, Vector_Length(v) - COLLIDE_EPSILON);
            result = s + v;
            break;
        }

        if (Embedded) {
            // Lift the sphere out of the triangle until it clears it by epsilon.
            T_Vector3D push = EmbeddedPush;
            SetVectorLength(&push, 1.0f - std::fabs(EmbeddedDistance) + COLLIDE_EPSILON);
            s = s + push;
            d = d + push;
        }
        T_Vector3D newS = s;
        if (NearestDistance >= COLLIDE_EPSILON) {
            T_Vector3D step = v;
            SetVectorLength(&step, NearestDistance - COLLIDE_EPSILON);
            newS = s + step;
        }

        // Slide: move the destination onto the plane through the contact with the normal towards
        // the sphere's centre, and keep what remains of the movement along that plane.
        const T_Vector3D contact = NearestPolyHit;
        const T_Vector3D normal = newS - contact;
        const float t = Ray_PlaneDistance(d, normal, Vector_Dot(normal, contact), normal);
        const T_Vector3D newD = std::isfinite(t) ? d + normal * t : d;
        const T_Vector3D newV = newD - contact;
        s = newS;
        d = newS + newV;
        if (Vector_Length(newV) < COLLIDE_EPSILON) {
            result = newS;
            break;
        }
        // Still blocked after the last slide: the player does not move at all.
        if (iteration + 1 > COLLIDE_ITERATIONS_MAX)
            return source;
    }
    return result * Radius;
}
