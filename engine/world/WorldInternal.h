// The storage behind a loaded CWorld's tables, shared by its copies.
#pragma once

#include <memory>
#include <vector>

#include "model/QuentaModel.h"
#include "world/CollideTreeInternal.h"
#include "world/World.h"

struct T_SectorArrays {
    std::vector<T_Vertex_PNT2> Vertices;
    std::vector<uint16_t> SolidTriangles;
    std::vector<T_Surface> Surfaces;
    std::vector<std::vector<uint16_t>> SurfaceIndices; // one list per surface
    std::vector<T_WorldLight> Lights;
    std::vector<T_Portal> Portals;
    std::vector<std::vector<int32_t>> PortalIndices;   // one list per portal
    std::vector<T_WorldObject> Objects;
};

struct T_WorldStorage {
    std::vector<T_WorldMaterial> Materials;
    std::unique_ptr<CQuentaModel[]> Models;
    uint32_t ModelCount = 0;
    std::vector<T_Sector> Sectors;
    std::vector<T_SectorArrays> SectorArrays; // the arrays the sector records point into
    std::vector<CCollideTree> SectorTrees;               // one per sector, over its solid triangles
    std::vector<std::vector<CCollideTree>> MeshTrees;    // per model, one per mesh
};
