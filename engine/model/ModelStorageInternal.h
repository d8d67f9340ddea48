// T_ModelStorage: the arrays a model loader allocates, shared by all copies of the model.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "model/Model.h"

struct T_ModelMeshStorage {
    std::vector<T_Vertex_PNT1> Vertices;
    std::vector<uint32_t> VertexExtra;
    std::vector<uint16_t> Indices;
    std::vector<uint8_t> FaceExtra;
    std::vector<uint16_t> CollideIndices;
};

// Growing MeshArrays moves its entries, and a moved vector keeps its buffer, so the meshes' pointers
// stay valid while the loader appends mesh after mesh.
static_assert(std::is_nothrow_move_constructible<T_ModelMeshStorage>::value, "mesh arrays move without copying");

struct T_ModelStorage {
    std::vector<T_ModelMaterial> Materials;
    std::vector<T_ModelMesh> Meshes;            // point into MeshArrays
    std::vector<T_ModelMeshStorage> MeshArrays; // one per mesh
    // The skeleton section, when the file has one: joints pointing into their key lists.
    std::vector<T_Joint> Joints;
    std::vector<std::vector<T_JointKey>> Keys1, RotationKeys; // one per joint
    std::vector<T_Vertex_PNT1> Posed;                         // RenderModel's scratch for a skinned mesh
};
