// CMeshBuilder: primitives for the procedural skins.
#include "MeshBuilder.h"

#include <cmath>

T_Vector3D Vec(float x, float y, float z) { return {x, y, z}; }
T_Vector3D Vec_Add(T_Vector3D a, T_Vector3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
T_Vector3D Vec_Sub(T_Vector3D a, T_Vector3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
T_Vector3D Vec_Scale(T_Vector3D a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Vec_Dot(T_Vector3D a, T_Vector3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

T_Vector3D Vec_Cross(T_Vector3D a, T_Vector3D b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

T_Vector3D Vec_Normalize(T_Vector3D a)
{
    float length = std::sqrt(Vec_Dot(a, a));
    return length > 0.0f ? Vec_Scale(a, 1.0f / length) : Vec(0.0f, 1.0f, 0.0f);
}

unsigned CMeshBuilder::Material_Add(const T_ObjMaterial& material)
{
    Mesh.Materials.push_back(material);
    Mesh.Groups.push_back({material.Name, {}});
    return unsigned(Mesh.Groups.size() - 1);
}

uint32_t CMeshBuilder::Vertex_Add(T_Vector3D position, T_Vector3D normal, float u, float v)
{
    Mesh.Vertices.push_back({position, Vec_Normalize(normal), u, 1.0f - v});
    return uint32_t(Mesh.Vertices.size() - 1);
}

void CMeshBuilder::Triangle_Add(unsigned group, uint32_t a, uint32_t b, uint32_t c, T_Vector3D facing)
{
    const T_Vector3D& pa = Mesh.Vertices[a].Position;
    T_Vector3D normal = Vec_Cross(Vec_Sub(Mesh.Vertices[b].Position, pa), Vec_Sub(Mesh.Vertices[c].Position, pa));
    std::vector<uint32_t>& indices = Mesh.Groups[group].Indices;
    if (Vec_Dot(normal, facing) >= 0.0f)
        indices.insert(indices.end(), {a, b, c});
    else
        indices.insert(indices.end(), {a, c, b});
}

void CMeshBuilder::Quad_Add(unsigned group, T_Vector3D centre, T_Vector3D right, T_Vector3D up, T_UvRect uv)
{
    Quad_Add(group, centre, right, up, uv, Vec_Cross(right, up));
}

void CMeshBuilder::Quad_Add(unsigned group, T_Vector3D centre, T_Vector3D right, T_Vector3D up, T_UvRect uv,
                            T_Vector3D normal)
{
    T_Vector3D facing = Vec_Cross(right, up);
    uint32_t bl = Vertex_Add(Vec_Sub(Vec_Sub(centre, right), up), normal, uv.u0, uv.v1);
    uint32_t br = Vertex_Add(Vec_Sub(Vec_Add(centre, right), up), normal, uv.u1, uv.v1);
    uint32_t tr = Vertex_Add(Vec_Add(Vec_Add(centre, right), up), normal, uv.u1, uv.v0);
    uint32_t tl = Vertex_Add(Vec_Add(Vec_Sub(centre, right), up), normal, uv.u0, uv.v0);
    Triangle_Add(group, bl, br, tr, facing);
    Triangle_Add(group, bl, tr, tl, facing);
}

void CMeshBuilder::Box_Add(unsigned group, T_Vector3D min, T_Vector3D max, float uvScale)
{
    T_Vector3D c = Vec_Scale(Vec_Add(min, max), 0.5f);
    T_Vector3D h = Vec_Scale(Vec_Sub(max, min), 0.5f);
    auto face = [&](T_Vector3D normal, T_Vector3D right, T_Vector3D up, float width, float height) {
        T_Vector3D centre = Vec_Add(c, Vec(normal.x * h.x, normal.y * h.y, normal.z * h.z));
        Quad_Add(group, centre, Vec_Scale(right, width), Vec_Scale(up, height),
                 {0.0f, 0.0f, 2.0f * width / uvScale, 2.0f * height / uvScale});
    };
    face(Vec(0, 0, -1), Vec(1, 0, 0), Vec(0, 1, 0), h.x, h.y);
    face(Vec(0, 0, 1), Vec(-1, 0, 0), Vec(0, 1, 0), h.x, h.y);
    face(Vec(1, 0, 0), Vec(0, 0, 1), Vec(0, 1, 0), h.z, h.y);
    face(Vec(-1, 0, 0), Vec(0, 0, -1), Vec(0, 1, 0), h.z, h.y);
    face(Vec(0, 1, 0), Vec(1, 0, 0), Vec(0, 0, 1), h.x, h.z);
    face(Vec(0, -1, 0), Vec(1, 0, 0), Vec(0, 0, -1), h.x, h.z);
}

void CMeshBuilder::Tube_Add(unsigned group, T_Vector3D a, T_Vector3D b, float ra, float rb, unsigned sides,
                            float uRepeat, float vRepeat)
{
    T_Vector3D axis = Vec_Normalize(Vec_Sub(b, a));
    T_Vector3D helper = std::fabs(axis.y) < 0.9f ? Vec(0, 1, 0) : Vec(1, 0, 0);
    T_Vector3D side = Vec_Normalize(Vec_Cross(helper, axis));
    T_Vector3D other = Vec_Cross(axis, side);
    uint32_t first = uint32_t(Mesh.Vertices.size());
    for (unsigned i = 0; i <= sides; ++i) {
        float angle = float(i) / float(sides) * 6.2831853f;
        T_Vector3D out = Vec_Add(Vec_Scale(side, std::cos(angle)), Vec_Scale(other, std::sin(angle)));
        float u = float(i) / float(sides) * uRepeat;
        Vertex_Add(Vec_Add(a, Vec_Scale(out, ra)), out, u, vRepeat);
        Vertex_Add(Vec_Add(b, Vec_Scale(out, rb)), out, u, 0.0f);
    }
    for (unsigned i = 0; i < sides; ++i) {
        uint32_t a0 = first + i * 2, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
        T_Vector3D out = Mesh.Vertices[a0].Normal;
        T_Vector3D out1 = Mesh.Vertices[a1].Normal;
        T_Vector3D facing = Vec_Add(out, out1);
        Triangle_Add(group, a0, a1, b1, facing);
        Triangle_Add(group, a0, b1, b0, facing);
    }
}
