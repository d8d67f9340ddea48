// COutdoor: static objects on the quadtree: the node of a placed box, adding and removing objects.
#include "core/Math3D.h"
#include "outdoor/Outdoor.h"

namespace {

bool Points_InBox(const T_Vector3D* points, unsigned count, const T_BoundingData& box)
{
    for (unsigned i = 0; i < count; ++i) {
        const T_Vector3D& p = points[i];
        if (p.x < box.Min.x || p.x > box.Max.x || p.z < box.Min.z || p.z > box.Max.z)
            return false;
    }
    return true;
}

} // namespace

int COutdoor::Get_BoundingQuad(T_BoundingData* box, T_Vector3D* position, T_Vector3D* rotation)
{
    if (!box || !position || !rotation)
        return 0;
    const T_Vector3D d = box->Max - box->Min;
    T_Vector3D corners[8] = {
        box->Min,
        box->Max,
        box->Min + Vector_Set(d.x, 0, 0),
        box->Min + Vector_Set(0, d.y, 0),
        box->Min + Vector_Set(0, 0, d.z),
        box->Max - Vector_Set(d.x, 0, 0),
        box->Max - Vector_Set(0, d.y, 0),
        box->Max - Vector_Set(0, 0, d.z),
    };
    for (T_Vector3D& corner : corners)
        corner = CalcVertex(&corner, position, rotation);

    if (SectorCount == 0 || !Nodes)
        return 0;
    unsigned depth = 1;
    for (uint32_t n = SectorCount; n >= 4; n /= 4)
        ++depth;

    unsigned current = 0, result = 0;
    for (unsigned step = 0; step < depth + 1; ++step) {
        const T_QuadNode& node = Nodes[current];
        if (Points_InBox(corners, 8, node.Box)) {
            result = current;
            if (node.HasChildren)
                for (unsigned c = 0; c < 4; ++c)
                    if (Points_InBox(corners, 8, Nodes[node.Child[c]].Box))
                        result = node.Child[c];
        }
        current = result;
        if (!Nodes[result].HasChildren)
            break;
    }
    return int(result);
}

void COutdoor::Sector_sObj_Add(int node, CSkin* skin, T_Vector3D position, T_Vector3D rotation)
{
    if (!Nodes)
        return;
    if (node < 0 || uint32_t(node) >= NodeCount)
        node = 0;
    T_QuadNode& target = Nodes[node];
    target.Objects = new T_StaticObject{position, rotation, skin, target.Objects};
}

void COutdoor::Sector_sObj_RemoveAll(int node)
{
    if (!Nodes || node < 0 || uint32_t(node) >= NodeCount)
        return;
    T_StaticObject*& head = Nodes[node].Objects;
    while (head) {
        T_StaticObject* next = head->Next;
        delete head;
        head = next;
    }
}

void COutdoor::Terrain_sObj_RemoveAll(int node)
{
    if (!Nodes || node < 0 || uint32_t(node) >= NodeCount)
        return;
    Sector_sObj_RemoveAll(node);
    if (Nodes[node].HasChildren)
        for (unsigned c = 0; c < 4; ++c)
            Terrain_sObj_RemoveAll(int(Nodes[node].Child[c]));
}
