// CQuentaModel loaders: the stand-alone model file (with its progress log) and the model block.
#include "model/QuentaModel.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "core/FileRead.h"
#include "core/Logfile.h"
#include "core/Math3D.h"
#include "core/Renderer.h"
#include "model/ModelReader.h"
#include "model/ModelStorageInternal.h"

namespace {

constexpr size_t FILE_HEADER_SIZE = 208;
constexpr size_t FILE_MATERIAL_SIZE = 884;
constexpr size_t FILE_MESH_MIN_SIZE = 4 + 1 + 40 + 4 + 4; // a mesh without vertices and faces
constexpr size_t FILE_FACE_SIZE = 11;
constexpr size_t BLOCK_MATERIAL_SIZE = 328;
constexpr size_t BLOCK_MESH_MIN_SIZE = 4 + 4 + 4;
constexpr size_t BLOCK_FACE_SIZE = 7;
constexpr size_t VERTEX_RECORD_SIZE = 36; // T_Vertex_PNT1 and its extra value
constexpr size_t NAME_SIZE = 260;
constexpr float COLOR_BYTE_FACTOR = 1.0f / 255.0f;

void Model_Log(CRenderer* renderer, const char* format, ...) QUENTA_PRINTF_FORMAT(2, 3);
void Model_Log(CRenderer* renderer, const char* format, ...)
{
    if (!renderer || !renderer->Logfile)
        return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length >= 0) {
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(length));
        renderer->Logfile->Print("%s", text.c_str());
    }
    va_end(again);
}

// A fixed name field as a terminated string (a field without a zero ends at its size).
struct T_NameField {
    char Text[NAME_SIZE + 1] = {};
    bool Read(CModelReader& reader, size_t size, const char* field)
    {
        return reader.Bytes(Text, size, field);
    }
};

// At most two characters: no texture; otherwise the renderer's id for the name as stored. Without
// a renderer nothing can be loaded, which the renderer itself would report as TEXTURE_NONE.
uint32_t Model_TextureFor(CRenderer* renderer, char* name)
{
    if (std::strlen(name) <= 2)
        return TEXTURE_CLEAR;
    return renderer ? renderer->Texture_AddToList(name) : TEXTURE_NONE;
}

D3DCOLORVALUE Color_FromBytes(const uint8_t rgba[4])
{
    return {rgba[0] * COLOR_BYTE_FACTOR, rgba[1] * COLOR_BYTE_FACTOR, rgba[2] * COLOR_BYTE_FACTOR,
            rgba[3] * COLOR_BYTE_FACTOR};
}

// Splits vertex records (32-byte vertex, uint32 extra) and face records (three uint16 indices, one
// extra byte, then faceSize - 7 unused bytes) into the mesh's arrays; refuses indices that do not
// name a vertex.
bool Mesh_Fill(CModelReader& reader, T_ModelMeshStorage& arrays, T_ModelMesh& mesh, uint32_t meshIndex,
               const std::vector<uint8_t>& vertexRecords, const std::vector<uint8_t>& faceRecords, size_t faceSize)
{
    arrays.Vertices.resize(mesh.VertexCount);
    arrays.VertexExtra.resize(mesh.VertexCount);
    for (uint32_t v = 0; v < mesh.VertexCount; ++v) {
        const uint8_t* record = vertexRecords.data() + static_cast<size_t>(v) * VERTEX_RECORD_SIZE;
        std::memcpy(&arrays.Vertices[v], record, sizeof(T_Vertex_PNT1));
        std::memcpy(&arrays.VertexExtra[v], record + sizeof(T_Vertex_PNT1), sizeof(uint32_t));
    }
    arrays.Indices.resize(static_cast<size_t>(mesh.FaceCount) * 3);
    arrays.FaceExtra.resize(mesh.FaceCount);
    for (uint32_t f = 0; f < mesh.FaceCount; ++f) {
        const uint8_t* record = faceRecords.data() + static_cast<size_t>(f) * faceSize;
        uint16_t* triangle = &arrays.Indices[static_cast<size_t>(f) * 3];
        std::memcpy(triangle, record, 3 * sizeof(uint16_t));
        arrays.FaceExtra[f] = record[6];
        for (int corner = 0; corner < 3; ++corner)
            if (triangle[corner] >= mesh.VertexCount)
                return reader.Fail("mesh %u triangle %u uses vertex %u of %u", meshIndex, f, triangle[corner],
                                   mesh.VertexCount);
    }
    arrays.CollideIndices = arrays.Indices;

    mesh.Vertices = arrays.Vertices.empty() ? nullptr : arrays.Vertices.data();
    mesh.VertexExtra = arrays.VertexExtra.empty() ? nullptr : arrays.VertexExtra.data();
    mesh.Indices = arrays.Indices.empty() ? nullptr : arrays.Indices.data();
    mesh.FaceExtra = arrays.FaceExtra.empty() ? nullptr : arrays.FaceExtra.data();
    mesh.CollideIndices = arrays.CollideIndices.empty() ? nullptr : arrays.CollideIndices.data();
    mesh.CollideFaceCount = mesh.FaceCount;
    return true;
}

bool Meshes_CheckMaterials(CModelReader& reader, const T_ModelStorage& storage)
{
    for (size_t m = 0; m < storage.Meshes.size(); ++m)
        if (storage.Meshes[m].MaterialID >= storage.Materials.size())
            return reader.Fail("mesh %zu uses material %u of %zu", m, storage.Meshes[m].MaterialID,
                               storage.Materials.size());
    return true;
}

// The stand-alone file after its header, logging each field as it is read.
bool ModelFile_Read(CModelReader& in, CRenderer* renderer, T_ModelStorage& storage, uint32_t& infoWord,
                    T_BoundingData& bounds)
{
    uint32_t materialCount = 0;
    if (!in.Value(materialCount, "the material count"))
        return false;
    Model_Log(renderer, " Obj -> Mat Count = %u \n", materialCount);
    if (!in.CountFits(materialCount, FILE_MATERIAL_SIZE, "material count"))
        return false;

    // Tables grow record by record: a stream that cannot seek has no size to check a count against.
    for (uint32_t i = 0; i < materialCount; ++i) {
        T_ModelMaterial& material = storage.Materials.emplace_back();
        uint8_t ambient[4], diffuse[4], emissive[4], specular[4];
        float power = 0.0f;
        uint32_t values[3];
        T_NameField texture1, texture2, texture3, name;
        uint8_t flags[3];
        int32_t words[3];
        const struct {
            const char* label; // as in the log line
            uint8_t* rgba;
        } colours[] = {{"Ambient", ambient}, {"Diffuse", diffuse}, {"Emissive", emissive}, {"Specular", specular}};
        for (const auto& colour : colours) {
            if (!in.Bytes(colour.rgba, 4, "a material's colours"))
                return false;
            Model_Log(renderer, " Obj -> %s %i %i %i %i \n", colour.label, colour.rgba[0], colour.rgba[1],
                      colour.rgba[2], colour.rgba[3]);
        }
        if (!in.Value(power, "a material's specular power"))
            return false;
        Model_Log(renderer, " Obj -> SpecPower %f \n", power);
        if (!in.Bytes(values, sizeof(values), "a material's three values"))
            return false;
        Model_Log(renderer, " Obj -> ui %u %u %u \n", values[0], values[1], values[2]);
        if (!texture1.Read(in, NAME_SIZE, "a material's first texture name"))
            return false;
        Model_Log(renderer, " Obj -> Tex1 File = %s \n", texture1.Text);
        material.Texture = Model_TextureFor(renderer, texture1.Text);
        if (!texture2.Read(in, NAME_SIZE, "a material's second texture name"))
            return false;
        Model_Log(renderer, " Obj -> Tex2 File = %s \n", texture2.Text);
        if (!texture3.Read(in, NAME_SIZE, "a material's third texture name"))
            return false;
        Model_Log(renderer, " Obj -> Tex3 File = %s \n", texture3.Text);
        if (!in.Bytes(flags, sizeof(flags), "a material's three flags"))
            return false;
        Model_Log(renderer, " Obj -> 3 Bool %d %d %d \n", flags[0] != 0, flags[1] != 0, flags[2] != 0);
        if (!in.Bytes(words, sizeof(words), "a material's three words"))
            return false;
        Model_Log(renderer, " Obj -> 3 dword %i %i %i \n", words[0], words[1], words[2]);
        if (!name.Read(in, 52, "a material's name"))
            return false;
        Model_Log(renderer, " Obj -> Name = %s \n", name.Text);
        if (!in.Skip(1 + 4, "a material's last fields"))
            return false;

        material.Material.Ambient = Color_FromBytes(ambient);
        material.Material.Diffuse = Color_FromBytes(diffuse);
        material.Material.Emissive = Color_FromBytes(emissive);
        material.Material.Specular = Color_FromBytes(specular);
        material.Material.Power = power;
    }

    uint32_t meshCount = 0;
    if (!in.Value(infoWord, "the info word") || !in.Value(meshCount, "the mesh count"))
        return false;
    if (!in.CountFits(meshCount, FILE_MESH_MIN_SIZE, "mesh count"))
        return false;
    Model_Log(renderer, " Obj -> Mesh Count = %u \n", meshCount);

    std::vector<uint8_t> vertexRecords, faceRecords;
    for (uint32_t m = 0; m < meshCount; ++m) {
        T_ModelMesh& mesh = storage.Meshes.emplace_back();
        T_ModelMeshStorage& arrays = storage.MeshArrays.emplace_back();
        float floats[10];
        if (!in.Value(mesh.MaterialID, "a mesh's material id"))
            return false;
        Model_Log(renderer, " Obj -> Mesh MatID  = %u \n", mesh.MaterialID);
        if (!in.Skip(1, "a mesh's flag byte") || !in.Bytes(floats, sizeof(floats), "a mesh's ten floats"))
            return false;
        Model_Log(renderer, " Obj -> 10 Float %f %f %f %f %f %f %f %f %f %f\n", floats[0], floats[1], floats[2],
                  floats[3], floats[4], floats[5], floats[6], floats[7], floats[8], floats[9]);
        if (!in.Value(mesh.VertexCount, "a mesh's vertex count"))
            return false;
        Model_Log(renderer, " Obj -> Vertex Count = %u \n", mesh.VertexCount);
        if (!in.Records(vertexRecords, mesh.VertexCount, VERTEX_RECORD_SIZE, "vertex count"))
            return false;
        if (!in.Value(mesh.FaceCount, "a mesh's face count"))
            return false;
        Model_Log(renderer, " Obj -> Vertex Face %u \n", mesh.FaceCount);
        if (!in.Records(faceRecords, mesh.FaceCount, FILE_FACE_SIZE, "face count"))
            return false;
        if (!Mesh_Fill(in, arrays, mesh, m, vertexRecords, faceRecords, FILE_FACE_SIZE))
            return false;
    }

    uint32_t trailing = 0;
    if (!in.Value(bounds.Min, "the minimum corner") || !in.Value(bounds.Max, "the maximum corner") ||
        !in.Value(bounds.Center, "the centre") || !in.Value(trailing, "the last value"))
        return false;
    T_Vector3D reach = bounds.Max - bounds.Center;
    bounds.Radius = GetVectorLength(&reach);
    return Meshes_CheckMaterials(in, storage);
}

constexpr size_t JOINT_NAME_SIZE = 32;
constexpr size_t JOINT_MIN_SIZE = JOINT_NAME_SIZE + 4 + 64 + 64 + 4 + 4; // a joint without keys
constexpr uint32_t VERTEX_NO_JOINT = 0xFFFFFFFFu;

// One joint's key list: a count checked against what remains, then its 20-byte keys.
bool JointKeys_Read(CModelReader& in, std::vector<T_JointKey>& keys, uint32_t joint, const char* field)
{
    uint32_t count = 0;
    if (!in.Value(count, field) || !in.CountFits(count, sizeof(T_JointKey), field))
        return false;
    keys.resize(count);
    if (count && !in.Bytes(keys.data(), static_cast<size_t>(count) * sizeof(T_JointKey), field))
        return false;
    for (uint32_t k = 1; k < count; ++k)
        if (!(keys[k].Time >= keys[k - 1].Time))
            return in.Fail("joint %u %s: key %u is not after key %u", joint, field, k, k - 1);
    return true;
}

// The optional skeleton section after the file's last field. Fewer than four bytes, or bytes that do
// not start with its tag, are not a section and stay unread, as before there was one.
bool Skeleton_Read(CModelReader& in, T_ModelStorage& storage)
{
    char tag[4] = {};
    if (in.Left() < sizeof(tag))
        return true;
    if (!in.Bytes(tag, sizeof(tag), "the skeleton tag"))
        return false;
    if (std::memcmp(tag, "QJNT", sizeof(tag)) != 0)
        return true;
    uint32_t jointCount = 0;
    if (!in.Value(jointCount, "the joint count") || !in.CountFits(jointCount, JOINT_MIN_SIZE, "joint count"))
        return false;
    if (jointCount == 0)
        return in.Fail("skeleton section without joints");
    storage.Joints.resize(jointCount);
    storage.Keys1.resize(jointCount);
    storage.RotationKeys.resize(jointCount);
    for (uint32_t j = 0; j < jointCount; ++j) {
        T_Joint& joint = storage.Joints[j];
        joint = {};
        if (!in.Skip(JOINT_NAME_SIZE, "a joint's name") || !in.Value(joint.Parent, "a joint's parent") ||
            !in.Value(joint.RelativeMatrix, "a joint's relative matrix") ||
            !in.Value(joint.BindMatrix, "a joint's bind matrix"))
            return false;
        if (joint.Parent < -1 || joint.Parent >= static_cast<int32_t>(j))
            return in.Fail("joint %u has parent %d, not an earlier joint or -1", j, joint.Parent);
        if (!JointKeys_Read(in, storage.Keys1[j], j, "translation key count") ||
            !JointKeys_Read(in, storage.RotationKeys[j], j, "rotation key count"))
            return false;
        joint.FinalMatrix = joint.BindMatrix;
        joint.KeyCount1 = static_cast<int32_t>(storage.Keys1[j].size());
        joint.Keys1 = storage.Keys1[j].empty() ? nullptr : storage.Keys1[j].data();
        joint.RotationKeyCount = static_cast<int32_t>(storage.RotationKeys[j].size());
        joint.RotationKeys = storage.RotationKeys[j].empty() ? nullptr : storage.RotationKeys[j].data();
    }
    for (size_t m = 0; m < storage.Meshes.size(); ++m) {
        const T_ModelMesh& mesh = storage.Meshes[m];
        for (uint32_t v = 0; v < mesh.VertexCount; ++v)
            if (mesh.VertexExtra[v] != VERTEX_NO_JOINT && mesh.VertexExtra[v] >= jointCount)
                return in.Fail("mesh %zu vertex %u names joint %u of %u", m, v, mesh.VertexExtra[v], jointCount);
    }
    if (in.Left() > 0)
        return in.Fail("%llu bytes follow the skeleton section", static_cast<unsigned long long>(in.Left()));
    return true;
}

bool ModelBlock_Read(CModelReader& in, CRenderer* renderer, T_ModelStorage& storage, uint32_t& infoWord,
                     T_BoundingData& bounds, bool& animated)
{
    uint32_t materialCount = 0;
    if (!in.Value(materialCount, "the material count") ||
        !in.CountFits(materialCount, BLOCK_MATERIAL_SIZE, "material count"))
        return false;
    for (uint32_t i = 0; i < materialCount; ++i) {
        T_ModelMaterial& material = storage.Materials.emplace_back();
        T_NameField texture;
        D3DMATERIAL9& d3d = material.Material;
        if (!in.Value(d3d.Ambient, "a material's ambient colour") ||
            !in.Value(d3d.Diffuse, "a material's diffuse colour") ||
            !in.Value(d3d.Emissive, "a material's emissive colour") ||
            !in.Value(d3d.Specular, "a material's specular colour") ||
            !in.Value(d3d.Power, "a material's specular power") ||
            !texture.Read(in, NAME_SIZE, "a material's texture name"))
            return false;
        material.Texture = Model_TextureFor(renderer, texture.Text);
    }

    uint32_t meshCount = 0;
    if (!in.Value(infoWord, "the info word") || !in.Value(bounds, "the bounds") ||
        !in.Value(meshCount, "the mesh count") || !in.CountFits(meshCount, BLOCK_MESH_MIN_SIZE, "mesh count"))
        return false;

    std::vector<uint8_t> vertexRecords, faceRecords;
    for (uint32_t m = 0; m < meshCount; ++m) {
        T_ModelMesh& mesh = storage.Meshes.emplace_back();
        T_ModelMeshStorage& arrays = storage.MeshArrays.emplace_back();
        if (!in.Value(mesh.MaterialID, "a mesh's material id") ||
            !in.Value(mesh.VertexCount, "a mesh's vertex count") ||
            !in.Records(vertexRecords, mesh.VertexCount, VERTEX_RECORD_SIZE, "vertex count") ||
            !in.Value(mesh.FaceCount, "a mesh's face count") ||
            !in.Records(faceRecords, mesh.FaceCount, BLOCK_FACE_SIZE, "face count") ||
            !Mesh_Fill(in, arrays, mesh, m, vertexRecords, faceRecords, BLOCK_FACE_SIZE))
            return false;
    }

    uint8_t animatedByte = 0;
    if (!in.Value(animatedByte, "the animation flag"))
        return false;
    animated = animatedByte != 0;
    return Meshes_CheckMaterials(in, storage);
}

} // namespace

bool CQuentaModel::LoadModel(char*, char* path, float, IDirect3DDevice9*)
{
    const char* fault = nullptr;
    FILE* file = File_OpenBounded(path, MODEL_MAX_FILE_BYTES, &fault);
    if (!file) {
        if (path && std::strcmp(fault, "no such file") != 0)
            Model_Log(Renderer, "Model \"%s\" not loaded: %s\n", path, fault);
        return false;
    }

    auto storage = std::make_shared<T_ModelStorage>();
    uint32_t infoWord = 0;
    T_BoundingData bounds = {};
    CModelReader in(file);
    const bool ok = in.Skip(FILE_HEADER_SIZE, "the header") &&
                    ModelFile_Read(in, Renderer, *storage, infoWord, bounds) && Skeleton_Read(in, *storage);
    std::fclose(file);
    if (!ok) {
        Model_Log(Renderer, "Model \"%s\" is damaged: %s\n", path, in.Error);
        Model_Clear();
        return false;
    }

    Model_Adopt(storage);
    InfoWord = infoWord;
    Bounds = bounds;
    return true;
}

bool CQuentaModel::LoadDataPart(FILE* stream)
{
    auto storage = std::make_shared<T_ModelStorage>();
    uint32_t infoWord = 0;
    T_BoundingData bounds = {};
    bool animated = false;
    const long start = stream ? std::ftell(stream) : -1;
    CModelReader in(stream);
    if (!ModelBlock_Read(in, Renderer, *storage, infoWord, bounds, animated)) {
        Model_Log(Renderer, "Model block at offset %ld is damaged: %s\n", start, in.Error);
        Model_Clear();
        Animated = false;
        return false;
    }

    Model_Adopt(storage);
    InfoWord = infoWord;
    Bounds = bounds;
    Animated = animated;
    return true;
}
