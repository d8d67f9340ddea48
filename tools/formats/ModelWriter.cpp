// Model file and model block writers: little-endian fields in the loaders' order.
#include "ModelWriter.h"

#include "FormatBytes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void Bytes_ColorBytes(std::vector<uint8_t>& out, const D3DCOLORVALUE& c)
{
    out.push_back(ModelColor_ToByte(c.r));
    out.push_back(ModelColor_ToByte(c.g));
    out.push_back(ModelColor_ToByte(c.b));
    out.push_back(ModelColor_ToByte(c.a));
}

// Vertex count, vertices with their extra values, face count, faces with extra byte and padding.
void Bytes_MeshGeometry(std::vector<uint8_t>& out, const T_ModelSourceMesh& mesh, size_t facePadding)
{
    Bytes_Put(out, static_cast<uint32_t>(mesh.Vertices.size()));
    for (size_t v = 0; v < mesh.Vertices.size(); ++v) {
        Bytes_Put(out, mesh.Vertices[v]);
        Bytes_Put(out, v < mesh.VertexExtra.size() ? mesh.VertexExtra[v] : uint32_t(0));
    }
    const size_t faces = mesh.Indices.size() / 3;
    Bytes_Put(out, static_cast<uint32_t>(faces));
    for (size_t f = 0; f < faces; ++f) {
        for (int corner = 0; corner < 3; ++corner)
            Bytes_Put(out, mesh.Indices[f * 3 + static_cast<size_t>(corner)]);
        out.push_back(f < mesh.FaceExtra.size() ? mesh.FaceExtra[f] : 0);
        Bytes_Zero(out, facePadding);
    }
}

} // namespace

uint8_t ModelColor_ToByte(float value)
{
    const float scaled = std::round(value * 255.0f);
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

void ModelFile_Append(std::vector<uint8_t>& out, const T_ModelSource& model)
{
    Bytes_Zero(out, 208);
    Bytes_Put(out, static_cast<uint32_t>(model.Materials.size()));
    for (const T_ModelSourceMaterial& m : model.Materials) {
        Bytes_ColorBytes(out, m.Ambient);
        Bytes_ColorBytes(out, m.Diffuse);
        Bytes_ColorBytes(out, m.Emissive);
        Bytes_ColorBytes(out, m.Specular);
        Bytes_Put(out, m.Power);
        for (uint32_t v : m.Values)
            Bytes_Put(out, v);
        Bytes_Name(out, m.Texture, 260);
        Bytes_Name(out, m.Texture2, 260);
        Bytes_Name(out, m.Texture3, 260);
        out.insert(out.end(), m.Flags, m.Flags + 3);
        for (int32_t w : m.Words)
            Bytes_Put(out, w);
        Bytes_Name(out, m.Name, 52);
        Bytes_Zero(out, 1 + 4);
    }
    Bytes_Put(out, model.InfoWord);
    Bytes_Put(out, static_cast<uint32_t>(model.Meshes.size()));
    for (const T_ModelSourceMesh& mesh : model.Meshes) {
        Bytes_Put(out, mesh.MaterialID);
        out.push_back(0);
        for (float f : mesh.Floats)
            Bytes_Put(out, f);
        Bytes_MeshGeometry(out, mesh, 4);
    }
    Bytes_Put(out, model.Bounds.Min);
    Bytes_Put(out, model.Bounds.Max);
    Bytes_Put(out, model.Bounds.Center);
    Bytes_Put(out, uint32_t(0));
}

void ModelBlock_Append(std::vector<uint8_t>& out, const T_ModelSource& model)
{
    Bytes_Put(out, static_cast<uint32_t>(model.Materials.size()));
    for (const T_ModelSourceMaterial& m : model.Materials) {
        Bytes_Put(out, m.Ambient);
        Bytes_Put(out, m.Diffuse);
        Bytes_Put(out, m.Emissive);
        Bytes_Put(out, m.Specular);
        Bytes_Put(out, m.Power);
        Bytes_Name(out, m.Texture, 260);
    }
    Bytes_Put(out, model.InfoWord);
    Bytes_Put(out, model.Bounds);
    Bytes_Put(out, static_cast<uint32_t>(model.Meshes.size()));
    for (const T_ModelSourceMesh& mesh : model.Meshes) {
        Bytes_Put(out, mesh.MaterialID);
        Bytes_MeshGeometry(out, mesh, 0);
    }
    out.push_back(model.Animated ? 1 : 0);
}

bool ModelFile_Write(const char* path, const T_ModelSource& model)
{
    std::vector<uint8_t> bytes;
    ModelFile_Append(bytes, model);
    return ModelBytes_Write(path, bytes);
}

bool ModelBytes_Write(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
