// A converted model posed by the engine: the skeleton section turned into CModel joints, and the
// vertices moved by each one's joint (final x inverse(bind), column vectors) for drawing.
#pragma once

#include <vector>

#include "ModelDump.h"
#include "model/Model.h"

struct T_ModelPose {
    std::vector<T_Joint> Joints;
    std::vector<std::vector<T_JointKey>> Rotations, Translations;
    std::vector<std::vector<T_Vertex_PNT1>> Rest; // the loaded vertices, per mesh

    // Joints for model from the file's skeleton; the model keeps pointing into this object.
    void Attach(CModel& model, const T_ModelFileContents& file)
    {
        Joints.resize(file.Joints.size());
        Rotations.resize(file.Joints.size());
        Translations.resize(file.Joints.size());
        for (size_t j = 0; j < file.Joints.size(); ++j) {
            const T_ModelSourceJoint& source = file.Joints[j];
            for (const T_ModelSourceKey& key : source.Rotations)
                Rotations[j].push_back({0u, key.Time, key.Value});
            for (const T_ModelSourceKey& key : source.Translations)
                Translations[j].push_back({0u, key.Time, key.Value});
            T_Joint& joint = Joints[j];
            joint = {};
            joint.Parent = source.Parent;
            joint.RelativeMatrix = source.Relative;
            joint.BindMatrix = source.Bind;
            joint.FinalMatrix = source.Bind;
            joint.RotationKeyCount = int32_t(Rotations[j].size());
            joint.RotationKeys = Rotations[j].empty() ? nullptr : Rotations[j].data();
            joint.KeyCount1 = int32_t(Translations[j].size());
            joint.Keys1 = Translations[j].empty() ? nullptr : Translations[j].data();
        }
        model.Joints = Joints.data();
        model.JointCount = int32_t(Joints.size());
        model.Animated = true;
        Rest.clear();
        for (uint32_t m = 0; m < model.MeshCount; ++m)
            Rest.emplace_back(model.Meshes[m].Vertices, model.Meshes[m].Vertices + model.Meshes[m].VertexCount);
    }

    // Moves every mesh vertex that names a joint by that joint's final x inverse(bind).
    void Skin(CModel& model) const
    {
        for (uint32_t m = 0; m < model.MeshCount; ++m) {
            T_ModelMesh& mesh = model.Meshes[m];
            for (uint32_t v = 0; v < mesh.VertexCount; ++v) {
                const uint32_t j = mesh.VertexExtra[v];
                if (j >= Joints.size())
                    continue;
                const T_Matrix4x4 skin = Column_Multiply(Joints[j].FinalMatrix, Rigid_Inverse(Joints[j].BindMatrix));
                mesh.Vertices[v].Position = Column_Apply(skin, Rest[m][v].Position, 1.0f);
                mesh.Vertices[v].Normal = Column_Apply(skin, Rest[m][v].Normal, 0.0f);
            }
        }
    }

    static T_Matrix4x4 Column_Multiply(const T_Matrix4x4& a, const T_Matrix4x4& b)
    {
        T_Matrix4x4 out = {};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                for (int k = 0; k < 4; ++k)
                    out.m[r * 4 + c] += a.m[r * 4 + k] * b.m[k * 4 + c];
        return out;
    }
    static T_Vector3D Column_Apply(const T_Matrix4x4& m, const T_Vector3D& p, float w)
    {
        return {m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3] * w,
                m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7] * w,
                m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11] * w};
    }
    // Inverse of rotation + translation: transposed rotation, translation -R^T t.
    static T_Matrix4x4 Rigid_Inverse(const T_Matrix4x4& m)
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
};
