// Model file parser with bounds checks on every field, and its printed summary.
#include "ModelDump.h"

#include <cstdio>
#include <cstring>

namespace {

class CByteReader {
public:
    CByteReader(const uint8_t* bytes, size_t size) : Bytes(bytes), Size(size) {}

    bool Read(void* out, size_t count, const char* field)
    {
        if (!Error.empty())
            return false;
        if (count > Size - At) {
            Error = std::string("file ends inside ") + field + " at offset " + std::to_string(At);
            return false;
        }
        std::memcpy(out, Bytes + At, count);
        At += count;
        return true;
    }
    template <class T>
    bool Value(T& out, const char* field) { return Read(&out, sizeof(T), field); }
    bool Skip(size_t count, const char* field)
    {
        if (!Error.empty())
            return false;
        if (count > Size - At) {
            Error = std::string("file ends inside ") + field + " at offset " + std::to_string(At);
            return false;
        }
        At += count;
        return true;
    }
    // A count of records of at least recordSize bytes that can fit in what is left.
    bool Count(uint32_t& out, size_t recordSize, const char* field)
    {
        if (!Value(out, field))
            return false;
        if (uint64_t(out) * recordSize > Size - At) {
            Error = std::string(field) + " " + std::to_string(out) + " at offset " + std::to_string(At - 4) +
                    " is more than the file holds";
            return false;
        }
        return true;
    }
    std::string Name(size_t size, const char* field)
    {
        std::vector<char> text(size + 1, '\0');
        Read(text.data(), size, field);
        return std::string(text.data());
    }
    bool Fail(const std::string& reason)
    {
        if (Error.empty())
            Error = reason;
        return false;
    }
    size_t Left() const { return Size - At; }

    std::string Error;

private:
    const uint8_t* Bytes;
    size_t Size;
    size_t At = 0;
};

float Color_FromByte(uint8_t value) { return value / 255.0f; }

bool Colour_Read(CByteReader& in, D3DCOLORVALUE& colour)
{
    uint8_t rgba[4];
    if (!in.Read(rgba, 4, "a material's colours"))
        return false;
    colour = {Color_FromByte(rgba[0]), Color_FromByte(rgba[1]), Color_FromByte(rgba[2]), Color_FromByte(rgba[3])};
    return true;
}

bool Keys_Read(CByteReader& in, std::vector<T_ModelSourceKey>& keys, const char* field)
{
    uint32_t count = 0;
    if (!in.Count(count, 20, field))
        return false;
    keys.resize(count);
    for (T_ModelSourceKey& key : keys)
        if (!in.Skip(4, "a key") || !in.Value(key.Time, "a key's time") || !in.Value(key.Value, "a key's value"))
            return false;
    return true;
}

bool Skeleton_Read(CByteReader& in, T_ModelFileContents* contents)
{
    char tag[4];
    if (!in.Read(tag, 4, "the skeleton tag"))
        return false;
    if (std::memcmp(tag, MODEL_JOINTS_TAG, 4) != 0)
        return in.Fail("bytes after the model are not a skeleton section");
    uint32_t count = 0;
    if (!in.Count(count, MODEL_JOINT_NAME_SIZE + 4 + 128 + 8, "joint count"))
        return false;
    contents->Joints.resize(count);
    for (uint32_t j = 0; j < count; ++j) {
        T_ModelSourceJoint& joint = contents->Joints[j];
        joint.Name = in.Name(MODEL_JOINT_NAME_SIZE, "a joint's name");
        if (!in.Value(joint.Parent, "a joint's parent") || !in.Value(joint.Relative, "a joint's relative matrix") ||
            !in.Value(joint.Bind, "a joint's bind matrix") ||
            !Keys_Read(in, joint.Translations, "translation key count") ||
            !Keys_Read(in, joint.Rotations, "rotation key count"))
            return false;
        if (joint.Parent >= int32_t(j) || joint.Parent < -1)
            return in.Fail("joint " + std::to_string(j) + " names parent " + std::to_string(joint.Parent) +
                           ", not an earlier joint");
        for (size_t k = 1; k < joint.Rotations.size(); ++k)
            if (!(joint.Rotations[k].Time > joint.Rotations[k - 1].Time))
                return in.Fail("joint " + std::to_string(j) + " rotation key " + std::to_string(k) +
                               " is not later than the one before");
    }
    contents->HasSkeleton = true;
    return true;
}

} // namespace

bool ModelFile_Parse(const uint8_t* bytes, size_t size, T_ModelFileContents* contents, std::string* error)
{
    CByteReader in(bytes, size);
    T_ModelSource& model = contents->Model;
    uint32_t materialCount = 0, meshCount = 0;
    bool ok = in.Skip(208, "the header") && in.Count(materialCount, 884, "material count");
    for (uint32_t m = 0; ok && m < materialCount; ++m) {
        T_ModelSourceMaterial& material = model.Materials.emplace_back();
        ok = Colour_Read(in, material.Ambient) && Colour_Read(in, material.Diffuse) &&
             Colour_Read(in, material.Emissive) && Colour_Read(in, material.Specular) &&
             in.Value(material.Power, "a material's power") && in.Read(material.Values, 12, "a material's values");
        material.Texture = in.Name(260, "a material's texture");
        material.Texture2 = in.Name(260, "a material's second texture");
        material.Texture3 = in.Name(260, "a material's third texture");
        ok = ok && in.Read(material.Flags, 3, "a material's flags") && in.Read(material.Words, 12, "a material's words");
        material.Name = in.Name(52, "a material's name");
        ok = ok && in.Skip(5, "a material's last fields");
    }
    ok = ok && in.Value(model.InfoWord, "the info word") && in.Count(meshCount, 53, "mesh count");
    for (uint32_t m = 0; ok && m < meshCount; ++m) {
        T_ModelSourceMesh& mesh = model.Meshes.emplace_back();
        uint32_t vertices = 0, faces = 0;
        ok = in.Value(mesh.MaterialID, "a mesh's material") && in.Skip(1, "a mesh's flag") &&
             in.Read(mesh.Floats, 40, "a mesh's floats") && in.Count(vertices, 36, "vertex count");
        mesh.Vertices.resize(ok ? vertices : 0);
        mesh.VertexExtra.resize(ok ? vertices : 0);
        for (uint32_t v = 0; ok && v < vertices; ++v)
            ok = in.Value(mesh.Vertices[v], "a vertex") && in.Value(mesh.VertexExtra[v], "a vertex's extra value");
        ok = ok && in.Count(faces, 11, "face count");
        mesh.Indices.resize(ok ? size_t(faces) * 3 : 0);
        mesh.FaceExtra.resize(ok ? faces : 0);
        for (uint32_t f = 0; ok && f < faces; ++f) {
            ok = in.Read(&mesh.Indices[size_t(f) * 3], 6, "a face") && in.Value(mesh.FaceExtra[f], "a face's extra") &&
                 in.Skip(4, "a face's padding");
            for (int c = 0; ok && c < 3; ++c)
                if (mesh.Indices[size_t(f) * 3 + size_t(c)] >= vertices)
                    ok = in.Fail("mesh " + std::to_string(m) + " face " + std::to_string(f) + " uses vertex " +
                                 std::to_string(mesh.Indices[size_t(f) * 3 + size_t(c)]) + " of " +
                                 std::to_string(vertices));
        }
        if (ok && mesh.MaterialID >= materialCount)
            ok = in.Fail("mesh " + std::to_string(m) + " uses material " + std::to_string(mesh.MaterialID) + " of " +
                         std::to_string(materialCount));
    }
    uint32_t trailing = 0;
    ok = ok && in.Value(model.Bounds.Min, "the minimum corner") && in.Value(model.Bounds.Max, "the maximum corner") &&
         in.Value(model.Bounds.Center, "the centre") && in.Value(trailing, "the last value");
    if (ok && in.Left() > 0)
        ok = Skeleton_Read(in, contents);
    if (ok && in.Left() > 0)
        ok = in.Fail(std::to_string(in.Left()) + " bytes follow the skeleton section");
    for (size_t m = 0; ok && contents->HasSkeleton && m < model.Meshes.size(); ++m)
        for (uint32_t extra : model.Meshes[m].VertexExtra)
            if (extra != MODEL_JOINT_NO_JOINT && extra >= contents->Joints.size()) {
                ok = in.Fail("a vertex of mesh " + std::to_string(m) + " names joint " + std::to_string(extra) +
                             " of " + std::to_string(contents->Joints.size()));
                break;
            }
    if (!ok && error)
        *error = in.Error;
    return ok;
}

std::string ModelFile_Describe(const T_ModelFileContents& contents)
{
    std::string text;
    char line[512];
    const T_ModelSource& model = contents.Model;
    std::snprintf(line, sizeof(line), "materials: %zu\n", model.Materials.size());
    text += line;
    for (size_t m = 0; m < model.Materials.size(); ++m) {
        const T_ModelSourceMaterial& mat = model.Materials[m];
        std::snprintf(line, sizeof(line),
                      "  %zu \"%s\" diffuse %.3f %.3f %.3f %.3f ambient %.3f %.3f %.3f power %.1f texture \"%s\"\n", m,
                      mat.Name.c_str(), mat.Diffuse.r, mat.Diffuse.g, mat.Diffuse.b, mat.Diffuse.a, mat.Ambient.r,
                      mat.Ambient.g, mat.Ambient.b, mat.Power, mat.Texture.c_str());
        text += line;
    }
    size_t vertices = 0, triangles = 0;
    for (const T_ModelSourceMesh& mesh : model.Meshes) {
        vertices += mesh.Vertices.size();
        triangles += mesh.Indices.size() / 3;
    }
    std::snprintf(line, sizeof(line), "meshes: %zu (%zu vertices, %zu triangles)\n", model.Meshes.size(), vertices,
                  triangles);
    text += line;
    for (size_t m = 0; m < model.Meshes.size(); ++m) {
        const T_ModelSourceMesh& mesh = model.Meshes[m];
        size_t jointed = 0;
        for (uint32_t extra : mesh.VertexExtra)
            jointed += extra != MODEL_JOINT_NO_JOINT && contents.HasSkeleton ? 1 : 0;
        std::snprintf(line, sizeof(line), "  %zu material %u: %zu vertices (%zu on joints), %zu triangles\n", m,
                      mesh.MaterialID, mesh.Vertices.size(), jointed, mesh.Indices.size() / 3);
        text += line;
    }
    const T_BoundingData& b = model.Bounds;
    std::snprintf(line, sizeof(line), "bounds: %.3f %.3f %.3f to %.3f %.3f %.3f, centre %.3f %.3f %.3f\n", b.Min.x,
                  b.Min.y, b.Min.z, b.Max.x, b.Max.y, b.Max.z, b.Center.x, b.Center.y, b.Center.z);
    text += line;
    size_t rotationKeys = 0, translationKeys = 0;
    float end = 0.0f;
    for (const T_ModelSourceJoint& joint : contents.Joints) {
        rotationKeys += joint.Rotations.size();
        translationKeys += joint.Translations.size();
        if (!joint.Rotations.empty() && joint.Rotations.back().Time > end)
            end = joint.Rotations.back().Time;
    }
    std::snprintf(line, sizeof(line), "joints: %zu (%zu rotation keys, %zu translation keys, last key at %.1f ms)\n",
                  contents.Joints.size(), rotationKeys, translationKeys, end);
    text += line;
    for (size_t j = 0; j < contents.Joints.size(); ++j) {
        const T_ModelSourceJoint& joint = contents.Joints[j];
        std::snprintf(line, sizeof(line), "  %zu \"%s\" parent %d: %zu rotation keys, %zu translation keys\n", j,
                      joint.Name.c_str(), joint.Parent, joint.Rotations.size(), joint.Translations.size());
        text += line;
    }
    return text;
}
