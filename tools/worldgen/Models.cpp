// Box shapes and model import for the world builder.
#include "Models.h"

#include <cmath>

#include "core/Renderer.h"
#include "model/QuentaModel.h"

T_ModelSource Shape_Box(const T_DescShape& shape)
{
    T_ModelSource model;
    model.Materials.resize(1);
    T_ModelSourceMaterial& material = model.Materials[0];
    material.Ambient = {1, 1, 1, 1};
    material.Diffuse = {1, 1, 1, shape.Alpha};
    material.Texture = shape.Texture;
    material.Name = "box";
    model.Meshes.resize(1);
    T_ModelSourceMesh& mesh = model.Meshes[0];
    const T_Vector3D h = {shape.Size.x * 0.5f, shape.Size.y, shape.Size.z * 0.5f};
    // Per face: the outward normal and two edge directions whose cross product is that normal.
    const struct {
        T_Vector3D n, u, v;
    } faces[] = {
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& f : faces) {
        const uint16_t first = static_cast<uint16_t>(mesh.Vertices.size());
        for (const auto& c : corners) {
            // Box-space point in -1..1 per axis, then scaled to the shape with y from 0 to its height.
            const T_Vector3D unit = {f.n.x + f.u.x * c[0] + f.v.x * c[1], f.n.y + f.u.y * c[0] + f.v.y * c[1],
                                     f.n.z + f.u.z * c[0] + f.v.z * c[1]};
            const T_Vector3D p = {unit.x * h.x, (unit.y + 1.0f) * 0.5f * h.y, unit.z * h.z};
            mesh.Vertices.push_back({p, f.n, (c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
        }
        // (u x v) = n: corners 0, 1, 2 wind clockwise seen from outside.
        mesh.Indices.insert(mesh.Indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first,
                                                 uint16_t(first + 2), uint16_t(first + 3)});
    }
    const float radius = std::sqrt(h.x * h.x + 0.25f * h.y * h.y + h.z * h.z);
    model.Bounds = {{-h.x, 0, -h.z}, {h.x, h.y, h.z}, {0, 0.5f * h.y, 0}, radius};
    return model;
}

bool Model_Import(CRenderer& renderer, const std::string& path, T_ModelSource* out, std::string* error)
{
    CQuentaModel model;
    model.Renderer = &renderer;
    std::string name = path;
    if (!model.LoadModel(nullptr, &name[0], 1.0f, nullptr)) {
        *error = path + ": not a readable model file (see the log)";
        return false;
    }
    T_ModelSource source;
    for (uint32_t m = 0; m < model.MaterialCount; ++m) {
        const T_ModelMaterial& from = model.Materials[m];
        T_ModelSourceMaterial to;
        to.Ambient = from.Material.Ambient;
        to.Diffuse = from.Material.Diffuse;
        to.Emissive = from.Material.Emissive;
        to.Specular = from.Material.Specular;
        to.Power = from.Material.Power;
        if (from.Texture < renderer.Texture_GetCount())
            to.Texture = renderer.TextureList[from.Texture].Path;
        source.Materials.push_back(to);
    }
    for (uint32_t m = 0; m < model.MeshCount; ++m) {
        const T_ModelMesh& from = model.Meshes[m];
        T_ModelSourceMesh to;
        to.MaterialID = from.MaterialID;
        to.Vertices.assign(from.Vertices, from.Vertices + from.VertexCount);
        to.Indices.assign(from.Indices, from.Indices + static_cast<size_t>(from.FaceCount) * 3);
        source.Meshes.push_back(to);
    }
    source.InfoWord = model.InfoWord;
    source.Bounds = model.Bounds;
    *out = source;
    return true;
}
