// Wavefront OBJ meshes with their MTL materials, as the Skins library loads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Types.h"

struct T_ObjVertex {
    T_Vector3D Position; // model units, y up
    T_Vector3D Normal;   // unit length
    float u, v;          // OBJ convention: v = 0 at the bottom row of the picture
};

struct T_ObjMaterial {
    std::string Name;
    float Diffuse[3] = {0.8f, 0.8f, 0.8f}; // Kd
    float Ambient[3] = {0.8f, 0.8f, 0.8f}; // Ka
    float Specular[3] = {0.0f, 0.0f, 0.0f}; // Ks
    float Shininess = 0.0f;                 // Ns
    float Opacity = 1.0f;                   // d
    std::string DiffuseMap;                 // map_Kd, relative to the OBJ's folder; empty = none
    std::string AlphaMap;                   // map_d, relative to the OBJ's folder; empty = none
};

// Triangles of one material: three indices into T_ObjMesh::Vertices each, counter-clockwise seen from
// the front as OBJ has it (the Skins library keeps the order).
struct T_ObjGroup {
    std::string Material;
    std::vector<uint32_t> Indices;
};

struct T_ObjMesh {
    std::vector<T_ObjVertex> Vertices;
    std::vector<T_ObjGroup> Groups;
    std::vector<T_ObjMaterial> Materials;
};

// The OBJ text: "mtllib", then every vertex as v / vt / vn with the same index, then per group
// "usemtl" and its faces. Groups without triangles are left out.
std::string Obj_Format(const T_ObjMesh& mesh, const std::string& mtlFile);
// The MTL text with every material of the mesh.
std::string Mtl_Format(const T_ObjMesh& mesh);
// Writes folder/name.obj and folder/name.mtl; false when either cannot be written.
bool Obj_Write(const std::string& folder, const std::string& name, const T_ObjMesh& mesh);
