// Writer of the indoor world file: materials, model blocks, sky box, start view and sectors.
// Used by tests, fuzz seeds and the world builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Types.h"
#include "d3d9/d3d9.h"
#include "formats/ModelWriter.h"

struct T_WorldSourceMaterial {
    std::string Name;                                 // at most 49 characters kept
    D3DCOLORVALUE Ambient = {0.3f, 0.3f, 0.3f, 1.0f}; // colours 0..1, written as floats
    D3DCOLORVALUE Diffuse = {1.0f, 1.0f, 1.0f, 1.0f}; // its alpha chooses the opaque or transparent pass
    D3DCOLORVALUE Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    D3DCOLORVALUE Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    float Power = 0.0f;
    std::string Texture1, Texture2;                   // file names, at most 259 characters kept
};

struct T_WorldSourceVertex {
    T_Vector3D Position;
    T_Vector3D Normal;
    float tu, tv; // the loader derives the second pair
};

static_assert(sizeof(T_WorldSourceVertex) == 32, "world vertex records are 32 bytes");

struct T_WorldSourceTriangle {
    uint32_t a, b, c; // vertex indices, written as they are (even when out of range)
    bool Solid;       // the player collides with it
};

struct T_WorldSourceSurface {
    uint32_t MaterialID = 0;
    std::vector<T_WorldSourceTriangle> Triangles; // wound clockwise seen from the front
};

struct T_WorldSourcePortal {
    std::vector<int32_t> Indices; // corners, clockwise seen from inside the owning sector
    uint32_t Target = 0;          // the owning sector itself for a mirror
};

struct T_WorldSourceObject {
    uint32_t ID = 0;
    uint32_t Model = 0;
    T_Vector3D Position = {};
    T_Vector3D RotationDegrees = {};
    bool Visible = true;
    bool CastsShadow = false;
};

struct T_WorldSourceLight {
    uint32_t UserValue = 0;
    uint8_t UserFlag = 0;
    uint8_t Type = 1; // 1 point, 2 spot, anything else directional
    float Range = 10.0f;
    D3DCOLORVALUE Ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    D3DCOLORVALUE Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    D3DCOLORVALUE Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    T_Vector3D Position = {};
    T_Vector3D Direction = {0.0f, -1.0f, 0.0f};
    float Attenuation[3] = {1.0f, 0.0f, 0.0f}; // constant, linear, quadratic
    float Phi = 0.0f;                          // outer cone, radians
    float Theta = 0.0f;                        // inner cone, radians
    float Falloff = 1.0f;
};

struct T_WorldSourceSector {
    std::string Name; // at most 49 characters kept
    std::vector<T_WorldSourceVertex> Vertices;
    std::vector<T_WorldSourceSurface> Surfaces;
    int64_t SolidCount = -1; // written as given when >= 0, else the number of solid triangles
    std::vector<T_WorldSourcePortal> Portals;
    std::vector<T_WorldSourceObject> Objects;
    D3DCOLORVALUE Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    std::vector<T_WorldSourceLight> Lights;
};

struct T_WorldSource {
    std::vector<T_WorldSourceMaterial> Materials;
    std::vector<T_ModelSource> Models;
    uint32_t HeaderWord = 0;
    std::string SkyTextures[6];  // front, back, left, right, top, bottom; empty for none
    T_Vector3D StartPosition = {};
    T_Vector3D StartRotation = {}; // radians
    uint32_t StartSector = 0;
    std::vector<T_WorldSourceSector> Sectors;
};

// Builders for sectors. Corners go round the quad's edge in either order; they are stored so that
// the quad is wound clockwise seen from the side facing points to (its plane faces there).
// Adds 4 vertices with facing as normal and tu, tv = the position along the first and second edge's
// direction / tile (so coplanar quads line up), and two triangles to the sector's surface of that material (a new surface if it has none).
void WorldSector_AddQuad(T_WorldSourceSector& sector, uint32_t material, const T_Vector3D corners[4],
                         T_Vector3D facing, bool solid, float tile = 1.0f);
// Adds 4 vertices and a portal through them to target, its plane facing into the sector.
void WorldSector_AddPortal(T_WorldSourceSector& sector, const T_Vector3D corners[4], T_Vector3D facing,
                           uint32_t target);

// Appends the whole file's bytes to out.
void WorldFile_Append(std::vector<uint8_t>& out, const T_WorldSource& world);
// Writes the world file; false when it cannot be written.
bool WorldFile_Write(const char* path, const T_WorldSource& world);
