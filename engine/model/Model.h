// CModel, the model base class with its joint animation, and the model and joint records.
// Every model has materials, meshes, bounds and a renderer; joints are posed from keyframed rotations.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/Types.h"
#include "d3d9/d3d9.h"

class CRenderer;

struct T_ModelMaterial {
    D3DMATERIAL9 Material; // handed to Material_Set
    uint32_t Texture;      // id from Texture_AddToList, 64001 for no texture
};

struct T_ModelMesh {
    uint32_t MaterialID;        // index into Materials; loaders guarantee it is below MaterialCount
    uint32_t VertexCount;       // vertices in Vertices and VertexExtra
    T_Vertex_PNT1* Vertices;    // model space
    uint32_t* VertexExtra;      // one per vertex, as read; not used by the engine
    uint32_t FaceCount;         // triangles
    uint16_t* Indices;          // three per triangle; loaders guarantee each is below VertexCount
    uint8_t* FaceExtra;         // one per triangle, as read; not used by the engine
    uint16_t* CollideIndices;   // copy of Indices for collision
    uint32_t CollideFaceCount;  // equals FaceCount
};

struct T_JointKey {
    uint32_t Reserved; // not read by the animation
    float Time;        // animation milliseconds
    T_Vector3D Value;  // rotation keys: angles about x, y, z in radians
};
static_assert(sizeof(T_JointKey) == 20, "joint keys are 20 bytes");

struct T_Joint {
    int32_t KeyCount1;          // keys in Keys1
    int32_t RotationKeyCount;   // keys in RotationKeys
    T_JointKey* Keys1;          // only its index follows the time; its values are not applied
    T_JointKey* RotationKeys;   // ascending in time
    int32_t Parent;             // index of the parent joint, -1 (or any index outside Joints) for a root
    T_Matrix4x4 BindMatrix;     // the joint's matrix when not posed
    T_Matrix4x4 RelativeMatrix; // relative to the parent
    T_Matrix4x4 FinalMatrix;    // result of the last posing
    int32_t KeyIndex1;          // current position in Keys1
    int32_t RotationKeyIndex;   // current position in RotationKeys
};

struct T_ModelStorage;

// Ownership: the arrays a loader allocates (Materials, Meshes and every mesh's arrays) belong to a
// reference-counted storage that all copies of the model share; the last copy to go releases them.
// Copies made with the copy constructor or assignment therefore share the arrays, as the public
// pointers do. Joints and their key lists are the application's own, unless the loader read a
// skeleton section: then they belong to the storage too (copies share the pose) and go with it.
class CModel {
public:
    uint32_t MaterialCount = 0;          // entries in Materials
    T_ModelMaterial* Materials = nullptr;
    uint32_t MeshCount = 0;              // entries in Meshes
    T_ModelMesh* Meshes = nullptr;
    uint32_t InfoWord = 0;               // from the model data, not used
    T_BoundingData Bounds = {};          // model space
    int32_t JointCount = 0;              // entries in Joints
    T_Joint* Joints = nullptr;           // the skeleton; parents before their children
    bool Animated = false;               // SetAnimationPos works only when set
    CRenderer* Renderer = nullptr;       // set by the owner before loading; textures, log lines, drawing
    float AnimTime = 0.0f;               // current animation time, milliseconds
    float AnimStart = 0.0f;              // tick count at the last ResetAnimation, milliseconds
    float ReverseBase = 0.0f;            // reference time of reverse play, milliseconds
    bool Loop = false;                   // the sequence restarts at its end
    float SeqStart = 0.0f;               // sequence window, animation milliseconds
    float SeqEnd = 0.0f;
    bool Reverse = false;                // the sequence runs backwards (SeqStart > SeqEnd)
    T_Vector3D CenterBox[3] = {};        // minimum, maximum, centre; only CenterObject uses it

    CModel();

    // In CModel: nothing; true.
    virtual bool LoadModel(char* unused, char* path, float scale, IDirect3DDevice9* device);
    // In CModel: reads nothing; true.
    virtual bool LoadDataPart(FILE* stream);
    // In CModel: draws nothing; true.
    virtual bool RenderModel();
    virtual ~CModel();

    // Restarts the clock (GetTickCount) and the key search; every FinalMatrix becomes its BindMatrix.
    void ResetAnimation(float unused);
    void SetAnimationSequenz(float start, float end); // window in animation milliseconds
    bool ReverseSequenz();                            // swaps the window; returns the new Reverse
    // Poses every joint for the current tick count; false (and nothing changes) unless Animated.
    bool SetAnimationPos();
    void CenterObject(); // moves CenterBox so that its centre is the origin
    void CalcSmoothingNormals(int unused);
    void CalcJoints();

    // True when Joints are the ones the loader read with the model (its skeleton section).
    bool JointsLoaded() const;
    // Writes mesh's VertexCount vertices posed by the current FinalMatrix of the loaded joints into
    // out: a vertex whose extra value names a joint follows FinalMatrix x inverse(BindMatrix), with
    // the matrices acting on column vectors and the bind matrix rigid; the others are copied as
    // stored. False (out untouched) without loaded joints or for a mesh index outside Meshes.
    bool SkinMesh(uint32_t mesh, T_Vertex_PNT1* out) const;

protected:
    // Makes the model empty: no materials, meshes or bounds; releases this copy's share of the arrays.
    void Model_Clear();
    // Replaces the model's arrays with those of storage (counts and pointers follow).
    void Model_Adopt(const std::shared_ptr<T_ModelStorage>& storage);

    std::shared_ptr<T_ModelStorage> Storage; // owner of the loader's arrays; null when nothing is loaded
};
