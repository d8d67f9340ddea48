// CModel: defaults, the keyframe animation of the joints and CenterObject.
#include "model/Model.h"

#include "core/Math3D.h"
#include "model/ModelStorageInternal.h"
#include "model/Quaternion.h"
#include "win32/Win32Core.h"

namespace {

// Moves index to the first key whose time is not below time: forward while keys lie before the
// time, back while the previous key already reaches it (reverse play runs the clock backwards).
int32_t JointKey_Seek(const T_JointKey* keys, int32_t count, int32_t index, float time)
{
    if (index < 0)
        index = 0;
    if (index > count)
        index = count;
    while (index < count && keys[index].Time < time)
        ++index;
    while (index > 0 && keys[index - 1].Time >= time)
        --index;
    return index;
}

// The rotation of the keys at time; k is the first key not before it. Before the first key the
// first key holds, after the last key the last one.
T_Quaternion JointKey_Rotation(const T_JointKey* keys, int32_t count, int32_t k, float time)
{
    if (k <= 0)
        return Quaternion_FromAngles(keys[0].Value);
    if (k >= count)
        return Quaternion_FromAngles(keys[count - 1].Value);
    const T_JointKey& before = keys[k - 1];
    const T_JointKey& after = keys[k];
    const float span = after.Time - before.Time;
    float t = span > 0.0f ? (time - before.Time) / span : 1.0f;
    if (!(t >= 0.0f))
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    return Quaternion_Slerp(Quaternion_FromAngles(before.Value), Quaternion_FromAngles(after.Value), t);
}

// Column-vector matrices (translation in m[3], m[7], m[11]), as the skeleton section stores them.
T_Matrix4x4 Column_Multiply(const T_Matrix4x4& a, const T_Matrix4x4& b)
{
    T_Matrix4x4 out = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out.m[r * 4 + c] += a.m[r * 4 + k] * b.m[k * 4 + c];
    return out;
}

T_Vector3D Column_Apply(const T_Matrix4x4& m, const T_Vector3D& p, float w)
{
    return {m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3] * w,
            m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7] * w,
            m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11] * w};
}

// Inverse of rotation + translation: transposed rotation, translation -R^T t.
T_Matrix4x4 Column_RigidInverse(const T_Matrix4x4& m)
{
    T_Matrix4x4 out = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r * 4 + c] = m.m[c * 4 + r];
    for (int r = 0; r < 3; ++r)
        out.m[r * 4 + 3] = -(out.m[r * 4 + 0] * m.m[3] + out.m[r * 4 + 1] * m.m[7] + out.m[r * 4 + 2] * m.m[11]);
    out.m[15] = 1.0f;
    return out;
}

} // namespace

CModel::CModel() = default;

CModel::~CModel() = default;

bool CModel::LoadModel(char*, char*, float, IDirect3DDevice9*) { return true; }

bool CModel::LoadDataPart(FILE*) { return true; }

bool CModel::RenderModel() { return true; }

bool CModel::JointsLoaded() const
{
    return Storage && !Storage->Joints.empty() && Joints == Storage->Joints.data() &&
           JointCount == static_cast<int32_t>(Storage->Joints.size());
}

bool CModel::SkinMesh(uint32_t mesh, T_Vertex_PNT1* out) const
{
    if (!JointsLoaded() || !out || !Meshes || mesh >= MeshCount)
        return false;
    const T_ModelMesh& source = Meshes[mesh];
    for (uint32_t v = 0; v < source.VertexCount; ++v) {
        out[v] = source.Vertices[v];
        const uint32_t j = source.VertexExtra[v];
        if (j >= static_cast<uint32_t>(JointCount))
            continue;
        const T_Matrix4x4 skin = Column_Multiply(Joints[j].FinalMatrix, Column_RigidInverse(Joints[j].BindMatrix));
        out[v].Position = Column_Apply(skin, source.Vertices[v].Position, 1.0f);
        out[v].Normal = Column_Apply(skin, source.Vertices[v].Normal, 0.0f);
    }
    return true;
}

void CModel::Model_Clear()
{
    if (JointsLoaded()) {
        Joints = nullptr;
        JointCount = 0;
        Animated = false;
    }
    MaterialCount = 0;
    Materials = nullptr;
    MeshCount = 0;
    Meshes = nullptr;
    InfoWord = 0;
    Bounds = {};
    Storage.reset();
}

void CModel::Model_Adopt(const std::shared_ptr<T_ModelStorage>& storage)
{
    Model_Clear();
    Storage = storage;
    if (!Storage)
        return;
    MaterialCount = static_cast<uint32_t>(Storage->Materials.size());
    Materials = Storage->Materials.empty() ? nullptr : Storage->Materials.data();
    MeshCount = static_cast<uint32_t>(Storage->Meshes.size());
    Meshes = Storage->Meshes.empty() ? nullptr : Storage->Meshes.data();
    if (!Storage->Joints.empty()) {
        Joints = Storage->Joints.data();
        JointCount = static_cast<int32_t>(Storage->Joints.size());
        Animated = true;
    }
}

void CModel::ResetAnimation(float)
{
    for (int32_t i = 0; Joints && i < JointCount; ++i) {
        Joints[i].KeyIndex1 = 0;
        Joints[i].RotationKeyIndex = 0;
        Joints[i].FinalMatrix = Joints[i].BindMatrix;
    }
    AnimStart = static_cast<float>(GetTickCount());
}

void CModel::SetAnimationSequenz(float start, float end)
{
    SeqStart = start;
    SeqEnd = end;
    Reverse = start > end;
}

bool CModel::ReverseSequenz()
{
    const float start = SeqStart;
    SeqStart = SeqEnd;
    SeqEnd = start;
    Reverse = !Reverse;
    return Reverse;
}

bool CModel::SetAnimationPos()
{
    if (!Animated)
        return false;

    const float now = static_cast<float>(GetTickCount());
    if (!Reverse)
        AnimTime = now - AnimStart + SeqStart;
    else
        AnimTime = ReverseBase - (now - AnimStart + SeqEnd);
    const bool atEnd = Reverse ? AnimTime <= SeqEnd : AnimTime >= SeqEnd;
    if (atEnd) {
        if (Loop) {
            ResetAnimation(0.0f);
            AnimTime = SeqStart;
        } else {
            AnimTime = SeqEnd;
        }
    }

    for (int32_t i = 0; Joints && i < JointCount; ++i) {
        T_Joint& joint = Joints[i];
        const bool hasKeys1 = joint.KeyCount1 > 0 && joint.Keys1;
        const bool hasRotations = joint.RotationKeyCount > 0 && joint.RotationKeys;
        if (hasKeys1)
            joint.KeyIndex1 = JointKey_Seek(joint.Keys1, joint.KeyCount1, joint.KeyIndex1, AnimTime);
        if (!hasRotations) {
            // Nothing rotates the joint: it keeps its bind matrix.
            joint.FinalMatrix = joint.BindMatrix;
            continue;
        }
        const int32_t k = JointKey_Seek(joint.RotationKeys, joint.RotationKeyCount, joint.RotationKeyIndex, AnimTime);
        joint.RotationKeyIndex = k;
        const T_Quaternion q = JointKey_Rotation(joint.RotationKeys, joint.RotationKeyCount, k, AnimTime);
        const T_Matrix4x4 posed = joint.RelativeMatrix * Quaternion_ToMatrix(q);
        const bool root = joint.Parent < 0 || joint.Parent >= JointCount;
        joint.FinalMatrix = root ? posed : Joints[joint.Parent].FinalMatrix * posed;
    }
    return true;
}

void CModel::CenterObject()
{
    const T_Vector3D centre = CenterBox[2];
    CenterBox[0] = CenterBox[0] - centre;
    CenterBox[1] = CenterBox[1] - centre;
    CenterBox[2] = {0.0f, 0.0f, 0.0f};
}

void CModel::CalcSmoothingNormals(int) {}

void CModel::CalcJoints() {}
