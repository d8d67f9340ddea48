// The CPU side of a skin: an OBJ file parsed, checked and flattened into vertices, indices and groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SkinManager.h"
#include "core/Types.h"
#include "d3d9/d3d9.h"

struct T_SkinMeshGroup {
    D3DMATERIAL9 Material;
    std::string DiffuseMap; // as the MTL names it, relative to the OBJ's folder; empty = none
    bool AlphaMap;          // the MTL gives map_d
    uint32_t StartIndex;
    uint32_t TriangleCount;
};

struct T_SkinMesh {
    std::vector<T_Vertex_PNT1> Vertices; // texture v flipped to the top-down convention of the device
    std::vector<uint32_t> Indices;       // triangle lists, OBJ winding kept
    std::vector<T_SkinMeshGroup> Groups; // in material order; groups without triangles left out
    T_BoundingData Bounds;
};

// Parses an OBJ (and the MTL files it names, looked up in folder; a name that leads out of folder
// is refused with a warning, as SkinPath_IsContained decides). Every face index is checked
// against the file's tables and every coordinate must be finite; faces are triangulated, missing
// normals are made smooth from the faces, missing texture coordinates are 0. False with the reason
// in *error for a file that is missing, not a regular file, larger than SKIN_MAX_OBJ_BYTES, cannot
// be read, is malformed or has no triangle. Warnings of the parser
// (a missing MTL file, say) land in *warning; the mesh still loads with default materials.
bool SkinMesh_Load(const std::string& path, const std::string& folder, T_SkinMesh* mesh, std::string* error,
                   std::string* warning);
// The same from text already in memory: mtlText stands for every MTL file the OBJ names.
bool SkinMesh_Parse(const std::string& objText, const std::string& mtlText, T_SkinMesh* mesh, std::string* error,
                    std::string* warning);

// Whether a file name from a skin's data (the object list, an MTL) stays below the folder it is
// joined to: not empty, not absolute, no ".." part (either separator counts).
bool SkinPath_IsContained(const std::string& name);
