// Fuzz target: Quenta3DModelConv's conversion of whatever an importer makes of the bytes (the first
// byte picks the format), then the written model file through the converter's own reader.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "ModelDump.h"
#include "ModelImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No "ply": assimp 5.2's PLY reader spins for minutes on some damaged headers, inside the library.
    static const char* const hints[] = {"obj", "off", "stl", "gltf", "dae", "x", "smd"};
    if (size < 2)
        return 0;
    const char* hint = hints[data[0] % (sizeof(hints) / sizeof(hints[0]))];
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, 0);
    const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                           aiProcess_SortByPType | aiProcess_ConvertToLeftHanded | aiProcess_ValidateDataStructure |
                           aiProcess_FindInvalidData;
    const aiScene* scene = importer.ReadFileFromMemory(data + 1, size - 1, flags, hint);
    if (!scene || !scene->mRootNode)
        return 0;
    T_ModelConvOptions options;
    options.TextureStem = "fuzz";
    T_ConvertedModel model;
    std::string error;
    if (!Model_Convert(*scene, "fuzz/model", options, &model, &error))
        return 0;
    std::vector<uint8_t> bytes;
    ModelFile_Append(bytes, model.Model);
    if (!model.Joints.empty())
        ModelJoints_Append(bytes, model.Joints);
    T_ModelFileContents contents;
    if (!ModelFile_Parse(bytes.data(), bytes.size(), &contents, &error))
        std::abort(); // what the converter writes, its reader must take
    for (const T_ModelSourceMesh& mesh : contents.Model.Meshes)
        if (mesh.Vertices.size() > 65535)
            std::abort();
    return 0;
}
