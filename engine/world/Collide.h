// CCollide: moves an ellipsoid player through one sector of a loaded CWorld, with gravity,
// stopping in front of triangles and sliding along them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Types.h"

class CCollideTree;
class CWorld;
struct T_Sector;
struct T_CollideQuery;

// Every member from NearestDistance to EmbeddedNormal is in ellipsoid space: world coordinates
// divided component-wise by Radius, where the player is a sphere of radius 1. They are the scratch
// state of one call (kept until the next), so one CCollide serves one call at a time.
class CCollide {
public:
    T_Vector3D Radius = {1.0f, 1.0f, 1.0f};   // ellipsoid radii along x, y, z, world units; set by each call
    float NearestDistance = -1.0f;            // to the nearest swept hit of the iteration; -1 when none
    T_Vector3D NearestSphereHit = {};         // point of the sphere that touches that hit
    T_Vector3D NearestPolyHit = {};           // point of the triangle the sphere touches (or overlaps)
    bool Embedded = false;                    // the sphere overlaps a triangle in this iteration
    float EmbeddedDistance = 0.0f;            // centre to the overlapped triangle's nearest point
    T_Vector3D EmbeddedNormal = {};           // unit normal of the overlapped triangle
    bool Found = false;                       // a hit or an overlap was found in this iteration
    T_Vector3D Gravity = {0.0f, -0.05f, 0.0f}; // added once to every destination, world units
    uint32_t TrianglesTested = 0;             // by the last GetPlayerWorldCollision, all iterations
    // Test only the triangles the world's trees find near each iteration's sweep; false tests every
    // solid and mesh triangle. Both give the same results to the bit.
    bool BroadPhase = true;

    CCollide();
    ~CCollide();
    CCollide& operator=(const CCollide& other);
    CCollide(const CCollide& other);

    void Set_Gravity(float x, float y, float z);

    // Where the player gets moving from source to destination + Gravity inside the given sector,
    // tested against the sector's solid triangles and the meshes of the sector's objects near the
    // player (portals and other sectors take no part); with BroadPhase, only against those of them
    // whose boxes in the world's trees meet the sweep, in their list order. All three vectors in world units. The call
    // is refused (source is returned, nothing else changes) for a null or empty world, a sector
    // index at or beyond SectorCount, or a radius component that is not above 0. Objects whose
    // model index is out of range are skipped. The player stops epsilon (1e-5 of its radii) short
    // of what it meets and slides along it; an overlap is pushed out to epsilon beyond the
    // triangle. A movement still blocked after 30 slides returns source; no movement at all
    // returns destination + Gravity untested.
    T_Vector3D GetPlayerWorldCollision(CWorld* world, unsigned sector, T_Vector3D source, T_Vector3D destination,
                                       T_Vector3D radius);

    // The t at which origin + t * direction meets the plane through planePoint with planeNormal
    // (any length); -1 when the direction is parallel to the plane.
    float RayPlaneDistance(T_Vector3D origin, T_Vector3D direction, T_Vector3D planePoint, T_Vector3D planeNormal);

    // Swept-sphere test of a unit sphere at source moving by velocity (ellipsoid space) against
    // triangleCount indexed triangles (three uint16 indices each, all below the vertex count),
    // placed by position and angles as CalcVertex does (all six zero: the vertices are world
    // positions), then divided by Radius. Triangles block only from their front; triangles of zero
    // area are skipped. A sphere beside a triangle meets it where its sweep first touches an edge
    // or corner; contacts it only grazes do not count. The nearest hit accumulates into the
    // members; the first overlap found ends the list.
    void GetCollideDatas(T_Vertex_PNT2* vertices, uint16_t* indices, unsigned triangleCount, T_Vector3D source,
                         T_Vector3D velocity, T_Vector3D position, T_Vector3D angles);
    // The same for model meshes.
    void GetCollideDatas2(T_Vertex_PNT1* vertices, uint16_t* indices, unsigned triangleCount, T_Vector3D source,
                          T_Vector3D velocity, T_Vector3D position, T_Vector3D angles);

private:
    struct T_Triangle;     // one triangle in ellipsoid space and what the test derives from its corners
    struct T_NearTriangle; // a triangle of NearTriangles with its box in the tree
    // What the test needs of the corners a, b, c before its first rejections, and the rest of it,
    // for a triangle of Length2 above 0.
    static void Triangle_Corners(T_Triangle& t, const T_Vector3D& a, const T_Vector3D& b, const T_Vector3D& c);
    static void Triangle_Plane(T_Triangle& t);
    T_Vector3D EmbeddedPush = {}; // unit direction from the overlapped point to the centre
    // One triangle, with the length of the movement and its unit direction; false when an overlap
    // was found and the rest of the list is to be skipped. Triangle_Plane is done on the way when
    // needed and not planeReady, which then turns true.
    bool Triangle_Test(T_Triangle& triangle, bool& planeReady, const T_Vector3D& source, float reach,
                       const T_Vector3D& direction);
    // The triangles order[0 .. triangleCount - 1] of the list, or the first triangleCount when order
    // is null.
    template <typename Vertex>
    void Triangles_Test(Vertex* vertices, uint16_t* indices, unsigned triangleCount, const uint32_t* order,
                        T_Vector3D source, T_Vector3D velocity, T_Vector3D position, T_Vector3D angles);
    // The list's triangles that the tree finds near the sweep; every triangle when the tree was
    // built from other arrays or the sweep has no usable bounds.
    template <typename Vertex>
    void Tree_Test(const CCollideTree* tree, Vertex* vertices, uint16_t* indices, unsigned triangleCount,
                   T_Vector3D source, T_Vector3D velocity, T_Vector3D position, T_Vector3D angles);
    // Tree_Test for a sector's solid triangles (placed where they are), through NearTriangles.
    void Sector_Test(const CCollideTree* tree, T_Sector& sector, T_Vector3D source, T_Vector3D velocity);
    // Fills NearTriangles with the tree's triangles near the query and more around it.
    void Near_Fill(const CCollideTree* tree, T_Sector& sector, const T_CollideQuery& query);
    // The query, in the list's own space (placed by position and angles), that holds every triangle
    // point the sweep could record, with room for rounding; false when it cannot be bounded.
    bool Sweep_Bounds(T_Vector3D source, T_Vector3D velocity, T_Vector3D position, T_Vector3D angles,
                      T_CollideQuery* query) const;
    std::vector<uint32_t> Candidates; // scratch of Tree_Test
    // Successive sweeps of a walking player lie close together: NearTriangles holds, prepared in
    // ellipsoid space for NearRadius, every triangle of one tree (by Serial; 0 none) whose box meets
    // NearMin .. NearMax, in list order. A sweep whose query lies inside takes its triangles from here.
    std::vector<T_NearTriangle> NearTriangles;
    uint64_t NearTree = 0;
    T_Vector3D NearRadius = {}, NearMin = {}, NearMax = {};
};
