// Writes the seeds of the model converter's fuzz targets: small models for the importers (first byte:
// the format) and model files with and without a skeleton section.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/ModelJointWriter.h"
#include "formats/ModelWriter.h"

namespace {

bool Seed_Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return ModelBytes_Write(path.c_str(), bytes);
}

std::vector<uint8_t> Import_Seed(uint8_t format, const std::string& text)
{
    const std::string bytes = std::string(1, char(format)) + text;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string dir = std::string(argv[1]) + "/";
    T_ModelSource model;
    model.Materials.resize(2);
    model.Materials[1].Texture = "skin.png";
    model.Meshes.resize(1);
    model.Meshes[0].MaterialID = 1;
    model.Meshes[0].Vertices = {{{0, 0, 0}, {0, 0, -1}, 0, 0}, {{1, 0, 0}, {0, 0, -1}, 1, 0}, {{0, 1, 0}, {0, 0, -1}, 0, 1}};
    model.Meshes[0].VertexExtra = {0, 1, 1};
    model.Meshes[0].Indices = {0, 2, 1};
    std::vector<T_ModelSourceJoint> joints(2);
    joints[1].Parent = 0;
    joints[1].Rotations = {{0.0f, {0, 0, 0}}, {500.0f, {0, 0, 1.5f}}};
    joints[1].Translations = {{0.0f, {0, 1, 0}}};
    std::vector<uint8_t> plain, skinned;
    ModelFile_Append(plain, model);
    skinned = plain;
    ModelJoints_Append(skinned, joints);
    const bool ok =
        Seed_Write(dir + "plain.q3m", plain) && Seed_Write(dir + "skinned.q3m", skinned) &&
        Seed_Write(dir + "triangle_obj.bin", Import_Seed(0, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                                                           "f 1/1 2/2 3/3\nl 1 2\n")) &&
        Seed_Write(dir + "quad_off.bin", Import_Seed(1, "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n")) &&
        Seed_Write(dir + "facet_stl.bin", Import_Seed(2, "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                                                         "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid s\n"));
    return ok ? 0 : 1;
}
