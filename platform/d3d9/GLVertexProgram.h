// The OpenGL device's vertex stage: GLSL 1.20 programs generated from the Direct3D 9 state that changes them.
#pragma once

#include "d3d9/d3d9.h"

#include <cstdint>
#include <string>

constexpr unsigned GL_PROGRAM_LIGHTS = 8;
constexpr unsigned GL_PROGRAM_UNITS = 8;
constexpr unsigned GL_ATTRIBUTE_SPECULAR = 6; // generic attributes clear of the conventional ones' aliases
constexpr unsigned GL_ATTRIBUTE_POINTSIZE = 7;

// Where the fog value a fragment receives comes from.
enum T_FogSource : uint8_t {
    FOG_NONE,
    FOG_VERTEX,        // factor per vertex (FogMode) from the eye depth, or the eye distance with range fog
    FOG_SPECULAR,      // factor is the specular colour's alpha
    FOG_TABLE_W,       // per-pixel factor (GL fog with the table's equation) from the clip w
    FOG_TABLE_Z,       // the same from the projected z, for projections that are not perspective
};

// Every state bit the generated source depends on; compared and hashed as bytes (keep it free of padding).
struct T_VertexProgramKey {
    uint8_t Transformed = 0; // XYZRHW: x, y pixels of the render target, z depth, then 1/w
    uint8_t Normal = 0, Diffuse = 0, Specular = 0, PointSize = 0; // elements the vertex carries
    uint8_t Lighting = 0;
    uint8_t LightCount = 0;
    uint8_t LightType[GL_PROGRAM_LIGHTS] = {}; // D3DLIGHTTYPE of enabled light n (in index order)
    uint8_t MaterialSource[4] = {};            // diffuse, ambient, specular, emissive: D3DMCS_* resolved
    uint8_t SpecularLight = 0;                 // SPECULARENABLE: compute the specular term
    uint8_t LocalViewer = 0;
    uint8_t Normalize = 0;
    uint8_t Fog = FOG_NONE;
    uint8_t FogMode = 0;  // D3DFOG_* for FOG_VERTEX
    uint8_t RangeFog = 0; // FOG_VERTEX from the eye distance
    uint8_t Points = 0;   // point list: size per vertex, none for size 0
    uint8_t PointScale = 0;
    uint8_t Units = 0;                         // texture units fed
    uint8_t TexSet[GL_PROGRAM_UNITS] = {};     // coordinate set a unit reads, 0xFF none
    uint8_t TexSize[GL_PROGRAM_UNITS] = {};    // floats in that set
    uint8_t TexCount[GL_PROGRAM_UNITS] = {};   // D3DTTFF_COUNTn of the unit's transform, 0 none
    uint8_t TexProjected[GL_PROGRAM_UNITS] = {};
    uint8_t ClipControl = 0; // depth 0..1 natively; otherwise z is mapped to GL's -1..1
    uint8_t ClipPlanes = 0;  // user clip planes on: the program writes the eye position for them
    uint8_t SpecularOut = 0; // SPECULARENABLE: the specular colour is added after the stages
};

// Uniforms, in groups that change together; each program remembers the version of each group it holds.
enum T_UniformGroup : unsigned { GROUP_TRANSFORM, GROUP_MATERIAL, GROUP_LIGHTS, GROUP_FOG, GROUP_POINT, GROUP_TEXTURE, GROUP_COUNT };

// The values behind the uniforms, group by group (each group is compared as bytes to see whether it changed).
struct T_VertexUniforms {
    struct {
        float WorldView[16];  // Direct3D layout (row vectors), read by GLSL as its transpose
        float Projection[16];
        float WorldViewProjection[16];
        float Normal[9];      // column-major: inverse of the world-view's 3x3, as the normal matrix
        float Offset[4];      // xy: the half-pixel shift in NDC; transformed: scale xy, offset zw
    } Transform;
    struct {
        float Ambient[4];       // D3DRS_AMBIENT
        float Colour[4][4];     // diffuse, ambient, specular, emissive
        float Power[4];         // x
    } Material;
    struct {
        float Diffuse[GL_PROGRAM_LIGHTS][4], Specular[GL_PROGRAM_LIGHTS][4], Ambient[GL_PROGRAM_LIGHTS][4];
        float Attenuation[GL_PROGRAM_LIGHTS][4]; // Attenuation0..2, Range
        float Position[GL_PROGRAM_LIGHTS][3];    // view space
        float Direction[GL_PROGRAM_LIGHTS][3];   // view space, unit, towards the light
        float Spot[GL_PROGRAM_LIGHTS][3];        // cos(Theta / 2), cos(Phi / 2), Falloff
    } Lights;
    struct {
        float Params[4]; // start, end, density
    } Fog;
    struct {
        float Size[4];   // POINTSIZE, A, B, C
        float Limits[4]; // POINTSIZE_MIN, POINTSIZE_MAX (pixels), viewport height
    } Point;
    struct {
        float Matrix[GL_PROGRAM_UNITS][16]; // Direct3D layout
    } Texture;
};

// The GLSL 1.20 vertex shader for key: Direct3D 9's transform, lighting, fog, point size and texture
// coordinate formulas, writing what GL's fixed-function fragment stage reads.
std::string VertexProgram_Source(const T_VertexProgramKey& key);
