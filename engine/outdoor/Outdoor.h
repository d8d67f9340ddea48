// COutdoor: the terrain of one zone: quadtree of 32 x 32 sectors, static objects, level of detail,
// height queries, sky, light of the hour and the world clock.
#pragma once

#include <cstdint>

#include "core/Types.h"
#include "core/WorldTime.h"
#include "d3d9/d3d9.h"
#include "sky/SkyDome.h"

class CCamera;
class CLogfile;
class CRenderer;
class CSkin;
struct T_HeightGrid;
struct T_ZoneHeights;
struct T_BoxXZ;
struct T_SectorBuffers;
struct T_ZoneArrays;

constexpr unsigned OUTDOOR_LOD_COUNT = 5;        // levels of detail per sector, 0 the finest
constexpr unsigned OUTDOOR_SECTOR_VERTICES = 289; // 17 x 17 grid of a sector in the zone file
constexpr float OUTDOOR_SECTOR_SIZE = 32.0f;      // world units per sector side
constexpr int OUTDOOR_NO_INDEX_LOD = 1000;        // CurrentIndexLOD: no index buffer bound

// One static object hung on a quadtree node; the terrain owns the record, not the skin.
struct T_StaticObject {
    T_Vector3D Position; // world position of the object's origin
    T_Vector3D Rotation; // radians, the order of CalcVertex
    CSkin* Skin;         // mesh drawn for the object; owned by the skin manager
    T_StaticObject* Next; // next object of the same node, or null
};

// One node of the quadtree. Leaves are 32 units wide; a leaf that received a sector holds its five
// levels: (n+1)^2 vertices and n^2 * 6 indices with n = 16 >> level, row-major, rows along z.
struct T_QuadNode {
    uint32_t HasChildren; // 1 inner node, 0 leaf
    uint32_t Visible;     // 1 when the node passed the view test of the current frame
    T_BoundingData Box;   // only Min and Max are used; a leaf's y range is its sector's
    uint32_t Child[4];    // node indices of the children (inner nodes only)
    T_Vertex_PNT1* Vertices[OUTDOOR_LOD_COUNT];              // null for a leaf without a sector; the zone's
    uint16_t* Indices[OUTDOOR_LOD_COUNT];                    // triangle lists into Vertices, shared by the zone
    IDirect3DVertexBuffer9* VertexBuffers[OUTDOOR_LOD_COUNT]; // device copies; null without a device
    bool EdgeFlags[OUTDOOR_LOD_COUNT][4]; // stitching now in each buffer: +z, +x, -z, -x
    T_StaticObject* Objects;              // head of the node's object list, newest first
};

class COutdoor {
public:
    uint32_t TerrainTexture;  // texture id of the base texture (stage 0); 64000 and above none
    uint32_t DetailTexture;   // texture id of the detail texture (stage 1)
    float ViewDistance;       // world units: fog end; fog starts 20 units nearer
    float DetailScale;        // factor on the level-of-detail distance thresholds
    CSkyDome SkyDome;         // sky with sun, clouds and stars
    T_World_Time WorldTime;   // current time of day, as of the last World_Time_Update
    int32_t DayInSec;         // real seconds per simulated day; 0 or below stops the clock
    uint32_t LightColors[24]; // light colour of each hour, 0x00RRGGBB
    uint32_t LightColor;      // current light colour, 0x00RRGGBB
    CLogfile* Logfile;        // not owned; may stay null
    CRenderer* Renderer;      // not owned; needed for device buffers and drawing
    CCamera* Camera;          // not owned; the camera of the frame being drawn
    CSkin* LastSkin;          // skin drawn last in the object pass
    IDirect3DIndexBuffer9* IndexBuffers[OUTDOOR_LOD_COUNT]; // shared by all sectors, one per level
    T_Vertex_PNT1* StitchVertices[OUTDOOR_LOD_COUNT];       // scratch arrays for edge stitching
    T_QuadNode* Nodes;        // the quadtree in node-index order; null while no zone is loaded
    uint32_t FoundNode;       // leaf found by the last point search
    uint32_t SectorCount;     // sectors announced by the zone file; 0 while no zone is loaded
    T_ViewFrustum Frustum;    // view frustum of the frame being drawn, world space
    int32_t CurrentIndexLOD;  // level whose index buffer is bound; OUTDOOR_NO_INDEX_LOD none
    uint32_t TimeStartTick;   // GetTickCount milliseconds when the clock was last set
    T_World_Time TimeStart;   // clock reading at TimeStartTick
    uint32_t NodeCount;       // nodes in Nodes; every node index is checked against it
    uint32_t QuadCounter;     // node counter of the tree build

    COutdoor();
    ~COutdoor();
    COutdoor(const COutdoor&) = delete;
    COutdoor& operator=(const COutdoor&) = delete;

    bool Link_Renderer(CRenderer* renderer); // true when renderer is non-null
    bool Link_Logfile(CLogfile* logfile);    // true when logfile is non-null

    // Builds node index and its subtree from box, numbering children depth-first in pre-order
    // through QuadCounter. Nodes beyond NodeCount are not written.
    void Quad_CreateNode(T_BoundingData box, unsigned parent, unsigned index);

    // Loads a zone file into an object that holds no zone. False with a log line naming the file and
    // the fault, the object left unchanged, when the file is missing, is not a regular file, is
    // larger than the largest zone, is damaged (short, bad sector count) or a zone is already loaded.
    // Sectors that fit no leaf are dropped silently; sectors with a vertex count other than 289,
    // non-finite values or a leaf already taken are skipped with a log line. Without a linked
    // device the sectors load without device buffers (height queries work, nothing is drawn).
    bool Zone_Load(char* path);

    // Static objects (the node index comes from Get_BoundingQuad; an index outside the tree is
    // taken as the root; with no zone loaded nothing is added).
    int Get_BoundingQuad(T_BoundingData* box, T_Vector3D* position, T_Vector3D* rotation);
    void Sector_sObj_Add(int node, CSkin* skin, T_Vector3D position, T_Vector3D rotation);
    void Sector_sObj_RemoveAll(int node);
    void Terrain_sObj_RemoveAll(int node);

    // Level of detail of a leaf's sector from the camera's distance, and in coarser[0..3] whether
    // the neighbour in each direction (+z, +x, -z, -x) is drawn coarser. Needs Camera.
    int Sector_GetLOD(int node, bool* coarser);
    // Bends the odd edge vertices of that level towards a coarser neighbour and uploads the buffer,
    // only when the flags differ from those already in it.
    void Sector_Update(int node, int level, bool* const flags);

    // Ground height under point (x and z only): 0.0 outside every leaf or for an inner node,
    // -1.0 when the point is not over the leaf's grid or the leaf has no sector. Reads the tree as
    // Zone_Load built it.
    float Terrain_GetHeight(T_Vector3D point);
    void Terrain_Check3DPoint(unsigned node, T_Vector3D point);
    float Terrain_GetHeight(unsigned node, T_Vector3D point);

    // Light of the hour into LightColor and the device's ambient colour (when a device is linked).
    // The hour is taken modulo 24 and the minute at most 59.
    void Set_SunLight();
    // The sky and terrain pass (with a stencil buffer the terrain first, then the sky where the terrain
    // left the stencil clear: the picture of the sky drawn under it), then the object pass of the nodes
    // it found in view; both return false (the result carries no information) and draw nothing without
    // a renderer, its device or, for the terrain pass, a camera. Sectors without device buffers are
    // skipped.
    bool Terrain_Render(CCamera* camera);
    void Sectors_Render(unsigned node);
    bool Terrain_Render_Objects(CCamera* camera);
    void Sectors_Render_Objects(unsigned node);

    // World clock: a day passes in DayInSec real seconds of GetTickCount.
    void World_Time_Set(T_World_Time* time);
    void World_Time_Get(T_World_Time* time);
    void World_Time_SetDayInSec(int seconds);
    void World_Time_Update();

private:
    T_HeightGrid* HeightGrids; // per node: compact height lookup of its sector
    T_BoxXZ* BoxesXZ;          // per node: x/z extent of Box as built, for the point search
    uint32_t* LeafGrid;        // leaf node of each sector square, row-major along z; W x W entries
    uint32_t LeafGridWidth;    // W, sectors per side of the zone
    T_ZoneHeights* ZoneHeights; // the regular squares' heights in one array, for the point query
    T_SectorBuffers* SectorBuffers; // per level: the vertex buffers the sectors share; null without a device
    T_ZoneArrays* ZoneArrays;       // the sectors' vertex arrays and the shared index lists

    void Zone_Release(); // frees the tree, its sectors, objects and the shared buffers
    // First leaf in node-index order below node whose x/z box holds min..max; -1 for none.
    int Leaf_Find(unsigned node, const T_Vector3D& min, const T_Vector3D& max);
    // Gives a leaf its five levels: levels holds the leaf's square's storage with the 17 x 17 grid
    // as level 0 (onSpacing: every vertex at its place 2 units apart); the coarser levels are taken
    // from it. Leaves the leaf empty when memory ran out.
    void Sector_Build(unsigned leaf, T_Vertex_PNT1* levels, bool onSpacing, float minY, float maxY);
    // The zone's vertex blocks and index lists; a refused index list is logged.
    void ZoneArrays_Create();
    // Storage of the square's five levels, or null when its block was refused.
    T_Vertex_PNT1* Sector_Storage(unsigned slot) const;
    // Creates the shared vertex buffers of every level for the zone's sector squares and keeps
    // them locked for Sector_Build; Buffers_Unlock uploads them in one piece each.
    void Buffers_Lock();
    void Buffers_Unlock();
    // The byte offset of a leaf's vertices of that level in the buffer it shares.
    UINT Sector_BufferOffset(unsigned leaf, unsigned level) const;
    unsigned Sector_Slot(unsigned leaf) const;
};
