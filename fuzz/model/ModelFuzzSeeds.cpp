// Writes the seed inputs of one model fuzz target ("file" or "block") into the folder given.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/ModelJointWriter.h"
#include "formats/ModelWriter.h"

namespace {

T_ModelSource Seed_Model(unsigned meshes)
{
    T_ModelSource model;
    model.Materials.resize(2);
    model.Materials[0].Texture = "seed.tga";
    model.Materials[1].Texture = "ab";
    model.Materials[1].Diffuse = {1.0f, 0.5f, 0.0f, 0.5f};
    for (unsigned m = 0; m < meshes; ++m) {
        T_ModelSourceMesh mesh;
        mesh.MaterialID = m % 2;
        for (unsigned v = 0; v < 4; ++v)
            mesh.Vertices.push_back({{float(v & 1), float(v >> 1), float(m)}, {0, 0, -1}, float(v & 1), float(v >> 1)});
        mesh.Indices = {0, 1, 2, 2, 1, 3};
        model.Meshes.push_back(mesh);
    }
    model.Bounds = {{0, 0, 0}, {1, 1, float(meshes)}, {0.5f, 0.5f, meshes * 0.5f}, 1.0f};
    model.Animated = meshes > 1;
    return model;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string layout = argc == 3 ? argv[1] : "";
    if (layout != "file" && layout != "block") {
        std::fprintf(stderr, "usage: %s file|block <folder>\n", argv[0]);
        return 1;
    }
    const bool whole = layout == "file";
    const std::string folder = std::string(argv[2]) + "/";
    const char* extension = whole ? ".q3m" : ".bin";
    bool ok = true;
    for (unsigned meshes : {0u, 1u, 3u}) {
        std::vector<uint8_t> bytes;
        if (whole)
            ModelFile_Append(bytes, Seed_Model(meshes));
        else
            ModelBlock_Append(bytes, Seed_Model(meshes));
        ok = ModelBytes_Write((folder + layout + "_" + std::to_string(meshes) + extension).c_str(), bytes) && ok;
        if (whole && meshes == 1) {
            // With a skeleton section: a root and a child turning through two keys.
            T_ModelSource model = Seed_Model(meshes);
            model.Meshes[0].VertexExtra = {0, 1, 1, MODEL_JOINT_NO_JOINT};
            std::vector<T_ModelSourceJoint> joints(2);
            for (T_ModelSourceJoint& joint : joints)
                joint.Relative = joint.Bind = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
            joints[1].Parent = 0;
            joints[1].Rotations = {{0.0f, {}}, {100.0f, {0.5f, 0, 0}}};
            std::vector<uint8_t> skinned;
            ModelFile_Append(skinned, model);
            ModelJoints_Append(skinned, joints);
            ok = ModelBytes_Write((folder + "file_skeleton.q3m").c_str(), skinned) && ok;
        }
        if (meshes == 3) {
            bytes.resize(whole ? bytes.size() - 40 : bytes.size() / 2);
            ok = ModelBytes_Write((folder + layout + "_cut" + extension).c_str(), bytes) && ok;
        }
    }
    return ok ? 0 : 1;
}
