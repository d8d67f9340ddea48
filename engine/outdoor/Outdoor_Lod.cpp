// COutdoor: level of detail by distance and the stitching of edges towards coarser neighbours.
#include <cstring>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "outdoor/Outdoor.h"
#include "outdoor/OutdoorInternal.h"

namespace {

constexpr float STITCH_FACTOR = 0.5025125741958618f; // 100/199: a little above the plain average

int Level_OfDistance(float distance, float scale)
{
    int level = 0;
    if (distance > 96.0f * scale)
        level = 1;
    if (distance > 160.0f * scale)
        level = 2;
    if (distance > 352.0f * scale)
        level = 3;
    if (distance > 608.0f * scale)
        level = 4;
    return level;
}

} // namespace

int COutdoor::Sector_GetLOD(int node, bool* coarser)
{
    if (!Nodes || node < 0 || uint32_t(node) >= NodeCount || !coarser)
        return 0;
    const T_BoundingData& box = Nodes[node].Box;
    const T_Vector3D centre = Vector_Set((box.Min.x + box.Max.x) / 2.0f, 0.0f, (box.Min.z + box.Max.z) / 2.0f);
    const T_Vector3D probes[5] = {
        centre + Vector_Set(0, 0, 32), centre + Vector_Set(32, 0, 0), centre - Vector_Set(0, 0, 32),
        centre - Vector_Set(32, 0, 0), centre,
    };
    const T_Vector3D eye = Camera ? Camera->Position : Vector_Set(0, 0, 0);
    int levels[5];
    for (unsigned i = 0; i < 5; ++i) {
        T_Vector3D offset = probes[i] - eye;
        levels[i] = Level_OfDistance(GetVectorLength(&offset), DetailScale);
    }
    for (unsigned i = 0; i < 4; ++i)
        coarser[i] = levels[i] > levels[4];
    return levels[4];
}

void COutdoor::Sector_Update(int node, int level, bool* const flags)
{
    if (!Nodes || node < 0 || uint32_t(node) >= NodeCount || level < 0 || level >= int(OUTDOOR_LOD_COUNT) || !flags)
        return;
    T_QuadNode& sector = Nodes[node];
    bool* current = sector.EdgeFlags[level];
    if (std::memcmp(current, flags, 4 * sizeof(bool)) == 0)
        return;
    const T_Vertex_PNT1* source = sector.Vertices[level];
    T_Vertex_PNT1* stitched = StitchVertices[level];
    if (!source || !stitched)
        return;

    const unsigned n = 16u >> level, w = n + 1;
    std::memcpy(stitched, source, w * w * sizeof(T_Vertex_PNT1));
    auto y = [&](unsigned r, unsigned c) { return source[r * w + c].Position.y; };
    for (unsigned odd = 1; odd < n; odd += 2) {
        if (flags[0])
            stitched[n * w + odd].Position.y = (y(n, odd - 1) + y(n, odd + 1)) * STITCH_FACTOR;
        if (flags[1])
            stitched[odd * w + n].Position.y = (y(odd - 1, n) + y(odd + 1, n)) * STITCH_FACTOR;
        if (flags[2])
            stitched[odd].Position.y = (y(0, odd - 1) + y(0, odd + 1)) * STITCH_FACTOR;
        if (flags[3])
            stitched[odd * w].Position.y = (y(odd - 1, 0) + y(odd + 1, 0)) * STITCH_FACTOR;
    }

    const UINT bytes = w * w * sizeof(T_Vertex_PNT1);
    Buffer_Fill(sector.VertexBuffers[level], stitched, bytes, bytes, Sector_BufferOffset(unsigned(node), unsigned(level)));
    std::memcpy(current, flags, 4 * sizeof(bool));
}
