// COutdoor: ground height under a point, from the finest level of the sector below it.
#include "core/Math3D.h"
#include "outdoor/Outdoor.h"

namespace {

constexpr unsigned GRID_SIDE = 17;

float Distance2_XZ(const T_Vector3D& a, const T_Vector3D& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

float COutdoor::Terrain_GetHeight(T_Vector3D point)
{
    FoundNode = 0;
    Terrain_Check3DPoint(0, point);
    return Terrain_GetHeight(FoundNode, point);
}

void COutdoor::Terrain_Check3DPoint(unsigned node, T_Vector3D point)
{
    if (!Nodes || node >= NodeCount)
        return;
    const T_QuadNode& quad = Nodes[node];
    const T_BoundingData& box = quad.Box;
    if (point.x > box.Max.x || point.x < box.Min.x || point.z > box.Max.z || point.z < box.Min.z)
        return;
    if (!quad.HasChildren) {
        FoundNode = node;
        return;
    }
    for (unsigned c = 0; c < 4; ++c)
        Terrain_Check3DPoint(quad.Child[c], point);
}

float COutdoor::Terrain_GetHeight(unsigned node, T_Vector3D point)
{
    if (!Nodes || node >= NodeCount || Nodes[node].HasChildren)
        return 0.0f;
    const T_Vertex_PNT1* grid = Nodes[node].Vertices[0];
    if (!grid)
        return -1.0f;
    auto at = [grid](unsigned r, unsigned c) -> const T_Vector3D& { return grid[r * GRID_SIDE + c].Position; };

    unsigned r = 0;
    while (r < GRID_SIDE && !(at(r, 0).z >= point.z))
        ++r;
    if (r == GRID_SIDE)
        return -1.0f;
    unsigned c = 0;
    while (c < GRID_SIDE && !(at(r, c).x >= point.x))
        ++c;
    if (c == GRID_SIDE)
        return -1.0f;
    if (r == 0)
        r = 1;
    if (c == 0)
        c = 1;

    T_Vector3D a = at(r, c), b = at(r - 1, c - 1);
    const T_Vector3D& left = at(r, c - 1);
    const T_Vector3D& below = at(r - 1, c);
    T_Vector3D third = Distance2_XZ(left, point) < Distance2_XZ(below, point) ? left : below;
    T_Plane plane;
    CalcPlane(&plane, &a, &b, &third);
    T_Vector3D down = Vector_Set(0.0f, -1.0f, 0.0f);
    return IP_Vector_Plane(&point, &down, &plane).y;
}
