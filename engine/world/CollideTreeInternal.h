// CCollideTree: a bounding-volume tree over one list of indexed triangles, so that a collision query
// tests only the triangles whose boxes meet the moving sphere's swept box.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Types.h"

// What a query looks for, in the vertices' own space: triangles whose boxes meet Min..Max and, when
// Near is set, lie within Reach of Centre measured in units of Scale (the distance along each axis
// multiplied by Scale before the lengths are compared).
struct T_CollideQuery {
    T_Vector3D Min, Max;
    bool Near;
    T_Vector3D Centre, Scale;
    float Reach;
};

// Built once from a list the collision reads (a sector's solid triangles, a model mesh's collision
// triangles) and valid for as long as that list and its vertices stay as they were: Matches tells
// whether the tree was built from the arrays given (never, for a list with a vertex that is not
// finite: those are tested in full). Boxes are in the vertices' own space.
class CCollideTree {
public:
    // Triangles with an index at or beyond vertexCount get no box and are never returned (the
    // loaders guarantee there are none). stride: bytes from one vertex's position to the next.
    void Build(const void* vertices, unsigned stride, unsigned vertexCount, const uint16_t* indices,
               unsigned triangleCount);
    bool Matches(const void* vertices, const uint16_t* indices, unsigned triangleCount) const;

    // Appends to out, in ascending order, every triangle whose box meets the query (touching counts).
    // A query with a NaN value meets nothing; callers that cannot rule NaN out test every triangle.
    void Query(const T_CollideQuery& query, std::vector<uint32_t>& out) const;
    // The same as entries of the tree, in the ascending order of their triangles: Entry_Triangle
    // tells the triangle, Entry_Min and Entry_Max its box, with which CollideQuery_Meets answers as
    // Query does.
    void Query_Entries(const T_CollideQuery& query, std::vector<uint32_t>& out) const;
    uint32_t Entry_Triangle(uint32_t entry) const { return Order[entry]; }
    const T_Vector3D& Entry_Min(uint32_t entry) const { return Boxes[2 * size_t(entry)]; }
    const T_Vector3D& Entry_Max(uint32_t entry) const { return Boxes[2 * size_t(entry) + 1]; }

    unsigned TriangleCount() const { return Count; }
    // Different for every Build of any tree, so that what was taken from one build is never
    // mistaken for another's; 0 before the first.
    uint64_t Serial() const { return BuildSerial; }

private:
    struct T_Node {
        T_Vector3D Min, Max; // bounds of every triangle below, widened by the build's margin
        uint32_t First;      // leaf: first entry in Order; inner: index of the second child
        uint32_t Count;      // leaf: entries in Order; inner: 0 (the first child follows the node)
    };
    struct T_Item {
        T_Vector3D Min, Max, Centre;
        uint32_t Triangle;
    };
    // Appends the entries of every leaf item that meets the query, in tree order.
    void Entries_Find(const T_CollideQuery& query, std::vector<uint32_t>& out) const;
    // Builds the node of items[begin, end) and those below it; returns its index.
    uint32_t Node_Build(std::vector<T_Item>& items, uint32_t begin, uint32_t end, unsigned depth);
    // Turns the node just added into the leaf of items[begin, end).
    void Node_Leaf(const std::vector<T_Item>& items, uint32_t begin, uint32_t end, const T_Vector3D& min,
                   const T_Vector3D& max);

    std::vector<T_Node> Nodes;
    std::vector<uint32_t> Order;   // triangle indices, grouped by leaf
    std::vector<T_Vector3D> Boxes; // per entry of Order: its triangle's widened Min and Max
    const void* Vertices = nullptr;
    const uint16_t* Indices = nullptr;
    unsigned Count = 0;
    uint64_t BuildSerial = 0;
};

inline bool CollideQuery_MeetsBox(const T_Vector3D& min, const T_Vector3D& max, const T_CollideQuery& query)
{
    return min.x <= query.Max.x && max.x >= query.Min.x && min.y <= query.Max.y && max.y >= query.Min.y &&
           min.z <= query.Max.z && max.z >= query.Min.z;
}

inline float CollideQuery_Gap(float min, float max, float at) { return at < min ? min - at : at > max ? at - max : 0.0f; }

// The box meets the query's box and, when the query asks, lies within its reach of its centre.
inline bool CollideQuery_Meets(const T_Vector3D& min, const T_Vector3D& max, const T_CollideQuery& query)
{
    if (!CollideQuery_MeetsBox(min, max, query))
        return false;
    if (!query.Near)
        return true;
    const T_Vector3D& c = query.Centre;
    const float dx = CollideQuery_Gap(min.x, max.x, c.x) * query.Scale.x;
    const float dy = CollideQuery_Gap(min.y, max.y, c.y) * query.Scale.y;
    const float dz = CollideQuery_Gap(min.z, max.z, c.z) * query.Scale.z;
    return dx * dx + dy * dy + dz * dz <= query.Reach * query.Reach;
}
