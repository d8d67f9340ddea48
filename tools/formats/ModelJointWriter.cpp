// Skeleton section writer: joints and keys in the layout the header gives.
#include "ModelJointWriter.h"

#include "FormatBytes.h"

namespace {

void Bytes_Keys(std::vector<uint8_t>& out, const std::vector<T_ModelSourceKey>& keys)
{
    Bytes_Put(out, static_cast<uint32_t>(keys.size()));
    for (const T_ModelSourceKey& key : keys) {
        Bytes_Put(out, uint32_t(0));
        Bytes_Put(out, key.Time);
        Bytes_Put(out, key.Value);
    }
}

} // namespace

void ModelJoints_Append(std::vector<uint8_t>& out, const std::vector<T_ModelSourceJoint>& joints)
{
    out.insert(out.end(), MODEL_JOINTS_TAG, MODEL_JOINTS_TAG + 4);
    Bytes_Put(out, static_cast<uint32_t>(joints.size()));
    for (const T_ModelSourceJoint& joint : joints) {
        Bytes_Name(out, joint.Name, MODEL_JOINT_NAME_SIZE);
        Bytes_Put(out, joint.Parent);
        Bytes_Put(out, joint.Relative);
        Bytes_Put(out, joint.Bind);
        Bytes_Keys(out, joint.Translations);
        Bytes_Keys(out, joint.Rotations);
    }
}
