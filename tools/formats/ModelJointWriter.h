// The skeleton section a model file may carry after its last field: joints with their keys, as the
// engine's joint records hold them. Loaders that stop after the model file's last value read past it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Types.h"

constexpr char MODEL_JOINTS_TAG[4] = {'Q', 'J', 'N', 'T'};
constexpr size_t MODEL_JOINT_NAME_SIZE = 32;
constexpr uint32_t MODEL_JOINT_NO_JOINT = 0xFFFFFFFFu; // a vertex's extra value when no joint moves it

struct T_ModelSourceKey {
    float Time;       // animation milliseconds
    T_Vector3D Value; // translation keys: position; rotation keys: angles about x, y, z (radians)
};

// One joint. Matrices act on column vectors (translation in m[3], m[7], m[11]): the posing computes
// final = parent final x relative x rotation of the key, which composes this way round. A vertex whose
// extra value is the joint's index follows final x inverse(bind).
struct T_ModelSourceJoint {
    std::string Name;                            // at most 31 characters kept
    int32_t Parent = -1;                         // index of an earlier joint, -1 for a root
    T_Matrix4x4 Relative = {};                   // bind pose relative to the parent
    T_Matrix4x4 Bind = {};                       // bind pose in model space
    std::vector<T_ModelSourceKey> Translations;  // the first key list: kept, not applied by the engine
    std::vector<T_ModelSourceKey> Rotations;     // ascending in time
};

// Section layout, little-endian: "QJNT", uint32 joint count J, then per joint: name (32 bytes,
// zero-terminated), int32 parent, float[16] relative, float[16] bind, uint32 translation key count
// T, T keys, uint32 rotation key count R, R keys; a key is 20 bytes: uint32 0, float time, float[3] value.
void ModelJoints_Append(std::vector<uint8_t>& out, const std::vector<T_ModelSourceJoint>& joints);
