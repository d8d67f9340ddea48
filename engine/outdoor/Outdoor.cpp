// COutdoor: construction, destruction, links and the quadtree build.
#include "outdoor/Outdoor.h"

#include <cmath>
#include <cstring>

#include "core/Renderer.h"
#include "outdoor/OutdoorInternal.h"

namespace {

// Light colour of each hour after construction, 0x00RRGGBB.
uint32_t LightColor_OfHour(unsigned hour)
{
    if (hour <= 6 || hour >= 22)
        return 0x505050;
    if (hour == 7 || hour == 21)
        return 0x686868;
    return 0xA0A0A0;
}

} // namespace

COutdoor::COutdoor()
    : TerrainTexture(TEXTURE_NONE), DetailTexture(TEXTURE_NONE), ViewDistance(200.0f), DetailScale(1.0f), SkyDome(),
      WorldTime{0, 0, 0}, DayInSec(3600), LightColors{}, LightColor(0), Logfile(nullptr), Renderer(nullptr),
      Camera(nullptr), LastSkin(nullptr), IndexBuffers{}, StitchVertices{}, Nodes(nullptr), FoundNode(0),
      SectorCount(0), Frustum{}, CurrentIndexLOD(OUTDOOR_NO_INDEX_LOD), TimeStartTick(0), TimeStart{0, 0, 0},
      NodeCount(0), QuadCounter(0), HeightGrids(nullptr), BoxesXZ(nullptr), LeafGrid(nullptr),
      LeafGridWidth(0), ZoneHeights(nullptr), SectorBuffers(nullptr), ZoneArrays(nullptr)
{
    for (unsigned hour = 0; hour < 24; ++hour)
        LightColors[hour] = LightColor_OfHour(hour);
}

COutdoor::~COutdoor() { Zone_Release(); }

void COutdoor::Zone_Release()
{
    if (Nodes) {
        Terrain_sObj_RemoveAll(0);
        // The vertex and index arrays belong to ZoneArrays.
        for (uint32_t i = 0; i < NodeCount; ++i)
            for (IDirect3DVertexBuffer9*& buffer : Nodes[i].VertexBuffers)
                Device_Release(buffer);
        delete[] Nodes;
    }
    delete[] HeightGrids;
    HeightGrids = nullptr;
    delete[] BoxesXZ;
    BoxesXZ = nullptr;
    delete[] LeafGrid;
    LeafGrid = nullptr;
    LeafGridWidth = 0;
    delete ZoneHeights;
    ZoneHeights = nullptr;
    delete ZoneArrays;
    ZoneArrays = nullptr;
    if (SectorBuffers) {
        Buffers_Unlock();
        for (unsigned level = 0; level < OUTDOOR_LOD_COUNT; ++level)
            for (IDirect3DVertexBuffer9*& buffer : SectorBuffers[level].Buffers)
                Device_Release(buffer);
        delete[] SectorBuffers;
        SectorBuffers = nullptr;
    }
    for (unsigned level = 0; level < OUTDOOR_LOD_COUNT; ++level) {
        Device_Release(IndexBuffers[level]);
        delete[] StitchVertices[level];
        StitchVertices[level] = nullptr;
    }
    Nodes = nullptr;
    NodeCount = 0;
    SectorCount = 0;
    FoundNode = 0;
}

bool COutdoor::Link_Renderer(CRenderer* renderer)
{
    Renderer = renderer;
    return renderer != nullptr;
}

bool COutdoor::Link_Logfile(CLogfile* logfile)
{
    Logfile = logfile;
    return logfile != nullptr;
}

void COutdoor::Quad_CreateNode(T_BoundingData box, unsigned parent, unsigned index)
{
    (void)parent;
    if (!Nodes || index >= NodeCount)
        return;
    T_QuadNode& node = Nodes[index];
    node.Box = box;
    node.Objects = nullptr;
    node.HasChildren = std::fabs(box.Max.x - box.Min.x) > 32.2f ? 1 : 0;
    if (BoxesXZ)
        BoxesXZ[index] = {box.Min.x, box.Min.z, box.Max.x, box.Max.z};
    if (!node.HasChildren)
        return;

    const float midX = box.Min.x + (box.Max.x - box.Min.x) / 2.0f;
    const float midZ = box.Min.z + (box.Max.z - box.Min.z) / 2.0f;
    const float xs[4][2] = {{box.Min.x, midX}, {midX, box.Max.x}, {box.Min.x, midX}, {midX, box.Max.x}};
    const float zs[4][2] = {{midZ, box.Max.z}, {midZ, box.Max.z}, {box.Min.z, midZ}, {box.Min.z, midZ}};
    for (unsigned c = 0; c < 4; ++c) {
        T_BoundingData child{};
        child.Min = {xs[c][0], -100.0f, zs[c][0]};
        child.Max = {xs[c][1], 100.0f, zs[c][1]};
        // A box too wide for the array (only a direct caller can pass one) ends as a leaf.
        if (++QuadCounter >= NodeCount) {
            node.HasChildren = 0;
            return;
        }
        node.Child[c] = QuadCounter;
        Quad_CreateNode(child, index, QuadCounter);
    }
}
