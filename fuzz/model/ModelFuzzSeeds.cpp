// Writes the seed inputs of the model fuzz targets into the folder given as the first argument.
#include <cstdio>
#include <string>
#include <vector>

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
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 1;
    }
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = true;
    for (unsigned meshes : {0u, 1u, 3u}) {
        std::vector<uint8_t> file, block;
        ModelFile_Append(file, Seed_Model(meshes));
        ModelBlock_Append(block, Seed_Model(meshes));
        ok = ModelBytes_Write((folder + "file_" + std::to_string(meshes) + ".q3m").c_str(), file) && ok;
        ok = ModelBytes_Write((folder + "block_" + std::to_string(meshes) + ".bin").c_str(), block) && ok;
        if (meshes == 3) {
            file.resize(file.size() - 40);
            block.resize(block.size() / 2);
            ok = ModelBytes_Write((folder + "file_cut.q3m").c_str(), file) && ok;
            ok = ModelBytes_Write((folder + "block_cut.bin").c_str(), block) && ok;
        }
    }
    return ok ? 0 : 1;
}
