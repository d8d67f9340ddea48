// CWorld: an indoor world of sectors joined by portals and mirrors, read from one world file,
// drawn through portals in an opaque and a transparent pass, with camera-sector tracking and picking.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Renderer.h"
#include "core/Types.h"
#include "d3d9/d3d9.h"

class CCamera;
class CCollideTree;
class CModel;
class CQuentaModel;
struct T_WorldStorage;

constexpr unsigned WORLD_TRANS_MAX = 1000;       // entries of the transparent list; the next one wraps to 0
constexpr unsigned WORLD_SECTOR_DRAWS_MAX = 10;  // draws of one sector per pass
constexpr int WORLD_PORTAL_MIN_VERTICES = 4;     // the frustum narrowing uses four corners
constexpr int WORLD_PORTAL_MAX_VERTICES = 10;    // the crossing test copies at most ten
constexpr unsigned WORLD_TRAVERSAL_DEPTH_MAX = 1024; // portals followed in a row; bounds the recursion's stack
constexpr uint64_t WORLD_MAX_FILE_BYTES = 1ull << 30;  // larger world files are refused unread

struct T_WorldMaterial {
    D3DMATERIAL9 Material; // diffuse alpha >= 0.99: opaque pass, below: transparent pass
    uint32_t Texture1;     // texture id; 64000 and above: none
    uint32_t Texture2;     // light map over Texture1 through its alpha; 64000 and above: none
};

struct T_Surface {
    uint32_t MaterialID;    // index into Materials; the loader guarantees it is below MaterialCount
    uint32_t TriangleCount; // triangles in Indices
    uint16_t* Indices;      // three per triangle, into the sector's Vertices
    uint32_t VertexSpan;    // highest index used plus one (1 for a surface without triangles)
};

struct T_Portal {
    int32_t VertexCount; // 4 to 10 in a loaded world
    int32_t* Indices;    // the polygon's corners in order, into the owning sector's Vertices
    uint32_t Target;     // the sector seen through it; the owning sector itself for a mirror
    T_Plane Plane;       // through the first three corners, facing into the owning sector
};

struct T_WorldObject {
    uint32_t ID;          // caller-defined identifier
    uint32_t Model;       // index into Models
    T_Vector3D Position;  // world units
    T_Vector3D Rotation;  // radians about x, y, z (the file stores degrees)
    bool Visible;         // Render_SectorObjects draws it
    bool CastsShadow;     // hands it to PassShadow after drawing
    uint32_t LastFrame;   // FrameCount of the frame it was last drawn in; 0 after loading
};

struct T_TransEntry {
    bool IsObject;        // an object's mesh, else a surface of the sector
    uint32_t SectorIndex; // the sector it belongs to
    uint32_t Mesh;        // the model's mesh for an object entry, the surface index otherwise
    uint32_t ObjectIndex; // the object within the sector (object entries)
};

struct T_Sector {
    uint32_t VertexCount;
    T_Vertex_PNT2* Vertices;       // world space; every index of the sector points here
    uint32_t SolidCount;           // solid triangles
    uint16_t* SolidTriangles;      // three indices per solid triangle (collision)
    uint32_t SurfaceCount;
    T_Surface* Surfaces;
    uint32_t LightCount;
    T_WorldLight* Lights;          // null when there are none
    uint32_t PortalCount;
    T_Portal* Portals;
    uint32_t ObjectCount;
    T_WorldObject* Objects;
    uint32_t Ambient;              // 0xAARRGGBB
    D3DMATRIX DrawnMatrices[WORLD_SECTOR_DRAWS_MAX]; // world transforms drawn with in the current pass
    int32_t DrawCount;             // entries in use in DrawnMatrices
};

// Ownership: Load allocates every table into one shared storage; copies made with the copy
// constructor or operator= share it (the pointers are the same) and the last copy releases it.
// Renderer and camera are never owned.
class CWorld {
public:
    uint32_t HeaderWord = 0;                 // from the file; not used
    uint32_t SkyTextures[6] = {TEXTURE_CLEAR, TEXTURE_CLEAR, TEXTURE_CLEAR,
                               TEXTURE_CLEAR, TEXTURE_CLEAR, TEXTURE_CLEAR}; // sky box faces, file order
    uint32_t MaterialCount = 0;
    T_WorldMaterial* Materials = nullptr;
    uint32_t SectorCount = 0;
    T_Sector* Sectors = nullptr;
    uint32_t ModelCount = 0;
    CQuentaModel* Models = nullptr;
    char TextureFolder[260] = {};            // second base folder for textures; filled by the caller
    T_Vector3D CamPos = {};                  // camera position at the last camera-sector update
    uint32_t SectorsDrawn = 0;               // this frame
    uint32_t PortalsPassed = 0;              // this frame: portals that passed the facing and frustum tests
    uint32_t TrianglesDrawn = 0;             // this frame: surfaces and object meshes
    uint32_t ObjectsDrawn = 0;               // this frame
    bool UseMirrors = true;                  // follow mirror portals
    bool UseTextures = true;                 // texture the surfaces
    uint32_t CamSector = 0;                  // the sector holding the camera
    CCamera* WorldCamera = nullptr;          // the camera the world is drawn for
    T_TransEntry TransList[WORLD_TRANS_MAX] = {}; // transparent list of the current frame
    int32_t TransCount = 0;                  // entries in use in TransList
    CRenderer* WorldRenderer = nullptr;      // drawing, texture loading and logging
    bool MirrorMode = false;                 // set while sectors are drawn through a mirror
    uint32_t FrameCount = 0;                 // incremented by every Render_World

    // Shared by every world of the process: which pass is being drawn, and the mirror drawn through.
    static bool TransparentPass;
    static T_Portal MirrorPortal;

    CWorld();
    ~CWorld();
    CWorld(const CWorld& other);
    CWorld& operator=(const CWorld& other);

    void SetRenderer(CRenderer* renderer); // required before Load
    void SetWorldCamera(CCamera* camera);  // required before the first Render_World

    // Reads file, taken relative to the directory part of folder, then as given; camera (may be
    // null) receives the start view. False when neither path names a regular file of at most
    // WORLD_MAX_FILE_BYTES (each attempt's log line ends with the reason), when the world is already
    // loaded, or when the file is damaged (ends early, a count beyond the remaining bytes, an
    // index outside its table, a portal of fewer than 4 or more than 10 corners, a solid count
    // that differs from the flagged triangles): then a log line names the file and the problem
    // and the world and the camera are unchanged. Without a log file it loads silently.
    // A material texture (a name of three characters or more) is looked for as stored, then by its
    // file name beside the world file, then in folder + "/GFX/" and TextureFolder + "/GFX/"; a sky
    // box face tries only the first two. Model textures are looked up by the model, as stored.
    bool Load(char* folder, char* file, CCamera* camera);
    void UnLoad(); // does nothing: the destructor releases the data

    // ---- portals and view frustums
    // Some corner lies behind each of the four side planes (conservative; near and far not tested).
    bool PortalInViewFrustum(T_ViewFrustum* frustum, T_Portal* portal, unsigned sector);
    // The pyramid from the world camera through the portal's first four corners; the near and far
    // planes come from frustum.
    T_ViewFrustum GetPortalViewFrustum(T_ViewFrustum* frustum, T_Portal* portal, unsigned sector);
    // User clip planes 0 to 3 around the pyramid from the camera through the portal, switched on.
    void SetPortalClipping(unsigned sector, unsigned portal);
    // p becomes its mirror image through MirrorPortal's plane.
    void MirrorPoint(T_Vector3D* p);

    // ---- rendering
    // Sky box, then both passes from CamSector; true (the sky alone before a world is loaded), false
    // without a renderer, device or camera.
    bool Render_World();
    // False when the sector was not drawn: refused by Render_Sector, or reached through more than
    // WORLD_TRAVERSAL_DEPTH_MAX - 1 portals in a row.
    bool Render_AllSectors(unsigned sector, T_ViewFrustum frustum);
    bool Render_Sector(unsigned sector, T_ViewFrustum frustum);     // false when refused for this pass
    unsigned Render_SectorObjects(T_ViewFrustum* frustum, unsigned sector); // returns 0
    bool Render_Object(T_ViewFrustum* frustum, unsigned sector, unsigned object); // once per frame
    void Render_TransList();
    void CastObjectShadow(CModel* model, T_Vector3D position); // does nothing
    void PassShadow(CModel* model, T_Vector3D position);       // does nothing

    // ---- camera sector and picking
    // Follows the camera from CamPos to its Position through at most one portal of CamSector.
    unsigned Get_CamSektor(CCamera camera);
    // The first object of CamSector whose placed box the ray through screen pixel (x, y) meets
    // within maxDistance of the camera; outputs untouched (and false) otherwise.
    bool Tool_PickObjectByScreenPos(int x, int y, unsigned* sector, unsigned* object, unsigned* id,
                                    float maxDistance);
    unsigned GetObjectCountByID(unsigned id); // objects of every sector with that ID

    // ---- collision
    // Load builds one tree over each sector's solid triangles and one over each model mesh's
    // collision triangles, for CCollide's broad phase. Null for an index out of range or an empty world.
    const CCollideTree* Collide_SectorTree(unsigned sector) const;
    const CCollideTree* Collide_MeshTree(unsigned model, unsigned mesh) const;

private:
    void Sector_Draw(T_Sector& sector, T_Surface& surface); // the indexed draw of one surface
    std::shared_ptr<T_WorldStorage> Storage; // owner of everything Load allocated; null while empty
    unsigned TraversalDepth = 0;             // Render_AllSectors calls in progress
};
