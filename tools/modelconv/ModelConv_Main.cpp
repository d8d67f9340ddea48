// Quenta3DModelConv: the engine's model file from the formats artists export (through assimp), and --dump.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "ModelDump.h"
#include "ModelImport.h"
#include "ModelTextures.h"
#include "FileBytes.h"
#include "StagedFiles.h"
#include "formats/ObjWriter.h"

namespace {

constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_OUTPUT = 1;

void Usage_Print(FILE* out)
{
    std::fprintf(out,
        "usage: Quenta3DModelConv INPUT --out MODEL.q3m|SKIN.obj [--scale S] [--texture-prefix P]\n"
        "       Quenta3DModelConv --dump MODEL.q3m\n"
        "Converts a model from glTF 2.0 (.gltf/.glb), FBX, Collada (.dae), Wavefront OBJ, MilkShape 3D\n"
        "(.ms3d), DirectX .x, Blitz3D, 3DS, PLY, STL and the other formats assimp reads into the engine's\n"
        "model file, which CQuentaModel::LoadModel loads, or, when --out ends in .obj, into an OBJ skin\n"
        "(with its .mtl) for the Skins library, as OutdoorDemo's objects are (see Quenta3DZoneGen --skins).\n"
        "\n"
        "  --out FILE           model file to write; its textures are written beside it as\n"
        "                       <name>_<n>.png (each source texture, file or embedded, re-encoded)\n"
        "  --scale S            multiply positions and joint translations by S, default 1\n"
        "  --texture-prefix P   text stored before each texture file name. The engine opens a texture\n"
        "                       by the name as stored, relative to the program's working folder;\n"
        "                       default: the folder part of --out as given\n"
        "  --dump FILE          print a model file's materials, meshes, bounds, joints and key counts\n"
        "  --help               this text\n"
        "\n"
        "What is converted: every triangle mesh placed by its node (y up, clockwise front faces, v down\n"
        "the texture as the engine draws), split at 65,535 vertices; materials (diffuse or base colour,\n"
        "ambient, specular, emissive, shininess, the diffuse or base-colour texture); the skeleton and\n"
        "its rotation keys, all animations one after the other (their windows in milliseconds are\n"
        "printed, for SetAnimationSequenz). Joints go into a skeleton section after the model file's\n"
        "last field, each vertex's joint into its extra value.\n"
        "Warned about, not converted: more than one joint per vertex (the strongest is kept), joint\n"
        "scale and scale keys, translation keys (kept in the file, not applied by the engine), morph\n"
        "targets, points and lines, textures that cannot be read.\n"
        "\n"
        "An unreadable or unsupported input, or one without triangles, is refused with the file and\n"
        "the reason, exit status 2, and nothing written. Exit status 1: the output could not be written.\n");
}

bool Name_EndsWith(const std::string& text, const char* end)
{
    const size_t n = std::strlen(end);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != end[i])
            return false;
    return true;
}

// The converted model as an OBJ skin: the same triangles counter-clockwise with v up the picture,
// as the OBJ files of the Skins library are written; textures are named relative to the OBJ.
T_ObjMesh Obj_FromModel(const T_ConvertedModel& model, const std::string& texturePrefix)
{
    T_ObjMesh obj;
    for (size_t m = 0; m < model.Model.Materials.size(); ++m) {
        const T_ModelSourceMaterial& source = model.Model.Materials[m];
        T_ObjMaterial material;
        material.Name = "m" + std::to_string(m) + "_" + source.Name;
        for (char& c : material.Name)
            if (c == ' ' || c == '\t')
                c = '_';
        const float diffuse[3] = {source.Diffuse.r, source.Diffuse.g, source.Diffuse.b};
        const float ambient[3] = {source.Ambient.r, source.Ambient.g, source.Ambient.b};
        const float specular[3] = {source.Specular.r, source.Specular.g, source.Specular.b};
        std::copy(diffuse, diffuse + 3, material.Diffuse);
        std::copy(ambient, ambient + 3, material.Ambient);
        std::copy(specular, specular + 3, material.Specular);
        material.Shininess = source.Power;
        material.Opacity = source.Diffuse.a;
        material.DiffuseMap = source.Texture.substr(std::min(texturePrefix.size(), source.Texture.size()));
        obj.Materials.push_back(material);
        obj.Groups.push_back({material.Name, {}});
    }
    for (const T_ModelSourceMesh& mesh : model.Model.Meshes) {
        const uint32_t base = uint32_t(obj.Vertices.size());
        for (const T_Vertex_PNT1& v : mesh.Vertices)
            obj.Vertices.push_back({v.Position, v.Normal, v.tu, 1.0f - v.tv});
        std::vector<uint32_t>& indices = obj.Groups[mesh.MaterialID].Indices;
        for (size_t t = 0; t + 2 < mesh.Indices.size(); t += 3) {
            indices.push_back(base + mesh.Indices[t]);
            indices.push_back(base + mesh.Indices[t + 2]);
            indices.push_back(base + mesh.Indices[t + 1]);
        }
    }
    return obj;
}

int Input_Refuse(const std::string& file, const std::string& reason)
{
    std::fprintf(stderr, "Quenta3DModelConv: %s: %s\n", file.c_str(), reason.c_str());
    return EXIT_BAD_INPUT;
}

int Model_Dump(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!File_ReadAll(path.c_str(), &bytes, &error))
        return Input_Refuse(path, error);
    T_ModelFileContents contents;
    if (!ModelFile_Parse(bytes.data(), bytes.size(), &contents, &error))
        return Input_Refuse(path, "not a valid model file: " + error);
    std::printf("%s", ModelFile_Describe(contents).c_str());
    return 0;
}

struct T_ModelConvArguments {
    std::string Input, Out, Dump;
    T_ModelConvOptions Options;
    bool PrefixGiven = false;
};

int Model_ConvertFile(T_ModelConvArguments& args)
{
    Assimp::Importer importer;
    // Points and lines are split off (and then dropped with a warning); the engine is left-handed.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, 0);
    const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                           aiProcess_SortByPType | aiProcess_ConvertToLeftHanded | aiProcess_ValidateDataStructure |
                           aiProcess_ImproveCacheLocality | aiProcess_FindInvalidData;
    const aiScene* scene = importer.ReadFile(args.Input, flags);
    if (!scene || !scene->mRootNode)
        return Input_Refuse(args.Input, std::string("cannot import: ") + importer.GetErrorString());

    const std::string& out = args.Out;
    const size_t slash = out.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    const std::string name = out.substr(folder.size());
    const size_t dot = name.rfind('.');
    args.Options.TextureStem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    if (!args.PrefixGiven)
        args.Options.TexturePrefix = folder;

    T_ConvertedModel model;
    std::string error;
    if (!Model_Convert(*scene, args.Input, args.Options, &model, &error))
        return Input_Refuse(args.Input, error);

    CStagedFiles files;
    for (size_t t = 0; t < model.Textures.size(); ++t) {
        std::vector<uint8_t> png;
        if (!ModelTexture_Encode(model.Textures[t], &png, &error)) {
            model.Warnings.push_back("texture " + std::to_string(t) + " (" + error + ") not written; its material "
                                     "names " + model.Textures[t].OutputName + ", which the engine will not find");
            continue;
        }
        files.Add(folder + model.Textures[t].OutputName, std::move(png));
    }
    if (Name_EndsWith(out, ".obj")) {
        if (!model.Joints.empty())
            model.Warnings.push_back("an OBJ skin holds no skeleton: " + std::to_string(model.Joints.size()) +
                                     " joints and their keys dropped");
        const T_ObjMesh obj = Obj_FromModel(model, args.Options.TexturePrefix);
        const std::string mtl = args.Options.TextureStem + ".mtl";
        const std::string objText = Obj_Format(obj, mtl), mtlText = Mtl_Format(obj);
        files.Add(out, std::vector<uint8_t>(objText.begin(), objText.end()));
        files.Add(folder + mtl, std::vector<uint8_t>(mtlText.begin(), mtlText.end()));
    } else {
        std::vector<uint8_t> bytes;
        ModelFile_Append(bytes, model.Model);
        if (!model.Joints.empty())
            ModelJoints_Append(bytes, model.Joints);
        files.Add(out, std::move(bytes));
    }

    for (const std::string& warning : model.Warnings)
        std::fprintf(stderr, "Quenta3DModelConv: %s: warning: %s\n", args.Input.c_str(), warning.c_str());
    if (!files.Commit(&error)) {
        std::fprintf(stderr, "Quenta3DModelConv: %s\n", error.c_str());
        return EXIT_OUTPUT;
    }
    size_t vertices = 0, triangles = 0;
    for (const T_ModelSourceMesh& mesh : model.Model.Meshes) {
        vertices += mesh.Vertices.size();
        triangles += mesh.Indices.size() / 3;
    }
    std::printf("Quenta3DModelConv: %s: %zu meshes, %zu vertices, %zu triangles, %zu materials, %zu textures, "
                "%zu joints\n",
                out.c_str(), model.Model.Meshes.size(), vertices, triangles, model.Model.Materials.size(),
                model.Textures.size(), model.Joints.size());
    for (const T_ModelAnimationWindow& window : model.Animations)
        std::printf("Quenta3DModelConv: animation \"%s\": %.1f to %.1f ms\n", window.Name.c_str(), window.Start,
                    window.End);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    T_ModelConvArguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage_Print(stdout);
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            const bool known = arg == "--out" || arg == "--dump" || arg == "--scale" || arg == "--texture-prefix";
            if (!known) {
                std::fprintf(stderr, "Quenta3DModelConv: unknown argument \"%s\" (see --help)\n", arg.c_str());
                return EXIT_BAD_INPUT;
            }
            if (i + 1 >= argc || (!*argv[i + 1] && arg != "--texture-prefix")) {
                std::fprintf(stderr, "Quenta3DModelConv: %s needs a value\n", arg.c_str());
                return EXIT_BAD_INPUT;
            }
            const char* value = argv[++i];
            if (arg == "--out") {
                args.Out = value;
            } else if (arg == "--dump") {
                args.Dump = value;
            } else if (arg == "--texture-prefix") {
                args.Options.TexturePrefix = value;
                args.PrefixGiven = true;
            } else {
                char* end = nullptr;
                errno = 0;
                const float scale = std::strtof(value, &end);
                if (errno != 0 || *end != '\0' || !std::isfinite(scale) || !(scale > 0.0f)) {
                    std::fprintf(stderr, "Quenta3DModelConv: --scale wants a number above 0, not \"%s\"\n", value);
                    return EXIT_BAD_INPUT;
                }
                args.Options.Scale = scale;
            }
        } else if (args.Input.empty()) {
            args.Input = arg;
        } else {
            std::fprintf(stderr, "Quenta3DModelConv: one input file only (\"%s\" and \"%s\")\n", args.Input.c_str(),
                         arg.c_str());
            return EXIT_BAD_INPUT;
        }
    }
    if (!args.Dump.empty())
        return Model_Dump(args.Dump);
    if (args.Input.empty() || args.Out.empty()) {
        std::fprintf(stderr, "Quenta3DModelConv: an INPUT file and --out FILE are required (see --help)\n");
        return EXIT_BAD_INPUT;
    }
    return Model_ConvertFile(args);
}
