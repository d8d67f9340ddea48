// World file writer: little-endian fields in the loader's order.
#include "WorldWriter.h"

#include "FormatBytes.h"

#include <cmath>
#include <cstdio>

namespace {

void World_PutCount(std::vector<uint8_t>& out, size_t count) { Bytes_Put(out, static_cast<uint32_t>(count)); }

void Material_Put(std::vector<uint8_t>& out, const T_WorldSourceMaterial& material)
{
    Bytes_Name(out, material.Name, 50);
    Bytes_Put(out, material.Ambient);
    Bytes_Put(out, material.Diffuse);
    Bytes_Put(out, material.Emissive);
    Bytes_Put(out, material.Specular);
    Bytes_Put(out, material.Power);
    Bytes_Name(out, material.Texture1, 260);
    Bytes_Name(out, material.Texture2, 260);
}

void Light_Put(std::vector<uint8_t>& out, const T_WorldSourceLight& light)
{
    Bytes_Put(out, light.UserValue);
    Bytes_Put(out, light.UserFlag);
    Bytes_Put(out, light.Type);
    Bytes_Put(out, light.Range);
    Bytes_Put(out, light.Ambient);
    Bytes_Put(out, light.Diffuse);
    Bytes_Put(out, light.Specular);
    Bytes_Put(out, light.Position);
    Bytes_Put(out, light.Direction);
    for (float attenuation : light.Attenuation)
        Bytes_Put(out, attenuation);
    Bytes_Put(out, light.Phi);
    Bytes_Put(out, light.Theta);
    Bytes_Put(out, light.Falloff);
}

void Sector_Put(std::vector<uint8_t>& out, const T_WorldSourceSector& sector)
{
    Bytes_Name(out, sector.Name, 50);
    World_PutCount(out, sector.Vertices.size());
    for (const T_WorldSourceVertex& vertex : sector.Vertices)
        Bytes_Put(out, vertex);
    size_t solid = 0;
    for (const T_WorldSourceSurface& surface : sector.Surfaces)
        for (const T_WorldSourceTriangle& triangle : surface.Triangles)
            solid += triangle.Solid ? 1 : 0;
    World_PutCount(out, sector.Surfaces.size());
    Bytes_Put(out, uint32_t(0));
    Bytes_Put(out, sector.SolidCount >= 0 ? static_cast<uint32_t>(sector.SolidCount) : static_cast<uint32_t>(solid));
    for (const T_WorldSourceSurface& surface : sector.Surfaces) {
        World_PutCount(out, surface.Triangles.size());
        Bytes_Put(out, surface.MaterialID);
        for (const T_WorldSourceTriangle& triangle : surface.Triangles) {
            Bytes_Put(out, triangle.a);
            Bytes_Put(out, triangle.b);
            Bytes_Put(out, triangle.c);
            Bytes_Put(out, static_cast<uint8_t>(triangle.Solid ? 1 : 0));
        }
    }
    World_PutCount(out, sector.Portals.size());
    for (const T_WorldSourcePortal& portal : sector.Portals) {
        Bytes_Put(out, static_cast<int32_t>(portal.Indices.size()));
        for (int32_t index : portal.Indices)
            Bytes_Put(out, index);
        Bytes_Put(out, int32_t(0));
        Bytes_Put(out, portal.Target);
        Bytes_Put(out, int32_t(0));
        Bytes_Put(out, uint8_t(0));
    }
    World_PutCount(out, sector.Objects.size());
    for (const T_WorldSourceObject& object : sector.Objects) {
        Bytes_Put(out, object.ID);
        Bytes_Put(out, object.Model);
        Bytes_Put(out, uint8_t(0));
        Bytes_Put(out, int32_t(0));
        Bytes_Put(out, object.Position);
        Bytes_Put(out, object.RotationDegrees);
        Bytes_Put(out, static_cast<uint8_t>(object.Visible ? 1 : 0));
        Bytes_Put(out, static_cast<uint8_t>(object.CastsShadow ? 1 : 0));
        Bytes_Zero(out, 12);
    }
    Bytes_Put(out, sector.Ambient);
    World_PutCount(out, sector.Lights.size());
    for (const T_WorldSourceLight& light : sector.Lights)
        Light_Put(out, light);
}

T_Vector3D Vector_Sub(const T_Vector3D& a, const T_Vector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Vector_Dot(const T_Vector3D& a, const T_Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
T_Vector3D Vector_Unit(const T_Vector3D& v)
{
    const float length = std::sqrt(Vector_Dot(v, v));
    return length > 0.0f ? T_Vector3D{v.x / length, v.y / length, v.z / length} : v;
}
T_Vector3D Vector_Cross(const T_Vector3D& a, const T_Vector3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The corners in the order whose plane normal (b - a) x (c - a) points along facing.
void Quad_Order(const T_Vector3D in[4], T_Vector3D facing, T_Vector3D out[4])
{
    const T_Vector3D normal = Vector_Cross(Vector_Sub(in[1], in[0]), Vector_Sub(in[2], in[0]));
    const bool keep = Vector_Dot(normal, facing) >= 0.0f;
    for (int k = 0; k < 4; ++k)
        out[k] = in[keep ? k : 3 - k];
}

// Appends the ordered corners as vertices; returns the index of the first. Texture coordinates are
// positions along the first and second edge's directions, so coplanar quads of one face line up.
uint32_t Quad_AddVertices(T_WorldSourceSector& sector, const T_Vector3D corners[4], T_Vector3D facing, float tile)
{
    const uint32_t first = static_cast<uint32_t>(sector.Vertices.size());
    const T_Vector3D axisU = Vector_Unit(Vector_Sub(corners[1], corners[0]));
    const T_Vector3D axisV = Vector_Unit(Vector_Sub(corners[3], corners[0]));
    const T_Vector3D normal = Vector_Unit(facing);
    for (int k = 0; k < 4; ++k)
        sector.Vertices.push_back(
            {corners[k], normal, Vector_Dot(corners[k], axisU) / tile, Vector_Dot(corners[k], axisV) / tile});
    return first;
}

} // namespace

void WorldSector_AddQuad(T_WorldSourceSector& sector, uint32_t material, const T_Vector3D corners[4],
                         T_Vector3D facing, bool solid, float tile)
{
    T_Vector3D ordered[4];
    Quad_Order(corners, facing, ordered);
    const uint32_t first = Quad_AddVertices(sector, ordered, facing, tile);
    T_WorldSourceSurface* surface = nullptr;
    for (T_WorldSourceSurface& existing : sector.Surfaces)
        if (existing.MaterialID == material)
            surface = &existing;
    if (!surface) {
        sector.Surfaces.push_back({});
        surface = &sector.Surfaces.back();
        surface->MaterialID = material;
    }
    surface->Triangles.push_back({first, first + 1, first + 2, solid});
    surface->Triangles.push_back({first, first + 2, first + 3, solid});
}

void WorldSector_AddPortal(T_WorldSourceSector& sector, const T_Vector3D corners[4], T_Vector3D facing,
                           uint32_t target)
{
    T_Vector3D ordered[4];
    Quad_Order(corners, facing, ordered);
    const uint32_t first = Quad_AddVertices(sector, ordered, facing, 1.0f);
    T_WorldSourcePortal portal;
    for (uint32_t k = 0; k < 4; ++k)
        portal.Indices.push_back(static_cast<int32_t>(first + k));
    portal.Target = target;
    sector.Portals.push_back(portal);
}

void WorldFile_Append(std::vector<uint8_t>& out, const T_WorldSource& world)
{
    World_PutCount(out, world.Materials.size());
    for (const T_WorldSourceMaterial& material : world.Materials)
        Material_Put(out, material);
    World_PutCount(out, world.Models.size());
    for (const T_ModelSource& model : world.Models)
        ModelBlock_Append(out, model);
    Bytes_Put(out, uint32_t(0));
    Bytes_Put(out, world.HeaderWord);
    for (const std::string& sky : world.SkyTextures)
        Bytes_Name(out, sky, 260);
    Bytes_Put(out, world.StartPosition);
    Bytes_Put(out, world.StartRotation);
    Bytes_Put(out, world.StartSector);
    World_PutCount(out, world.Sectors.size());
    for (const T_WorldSourceSector& sector : world.Sectors)
        Sector_Put(out, sector);
}

bool WorldFile_Write(const char* path, const T_WorldSource& world)
{
    std::vector<uint8_t> bytes;
    WorldFile_Append(bytes, world);
    return ModelBytes_Write(path, bytes);
}
