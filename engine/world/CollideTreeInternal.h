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

    unsigned TriangleCount() const { return Count; }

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
};
