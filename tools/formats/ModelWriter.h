// Writers of the engine's two model layouts: the stand-alone model file and the embedded model block.
// Used by tests, fuzz seeds and the world builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Types.h"
#include "d3d9/d3d9.h"

struct T_ModelSourceMaterial {
    // Colours 0..1; the model file stores them as bytes (rounded, clamped), the block as floats.
    D3DCOLORVALUE Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    D3DCOLORVALUE Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    D3DCOLORVALUE Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    D3DCOLORVALUE Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    float Power = 0.0f;
    std::string Texture;            // texture 1 file name (at most 259 characters kept)
    std::string Texture2, Texture3; // model file only
    uint32_t Values[3] = {};        // model file only
    uint8_t Flags[3] = {};          // model file only
    int32_t Words[3] = {};          // model file only
    std::string Name;               // model file only (at most 51 characters kept)
};

struct T_ModelSourceMesh {
    uint32_t MaterialID = 0;
    float Floats[10] = {};              // model file only
    std::vector<T_Vertex_PNT1> Vertices;
    std::vector<uint32_t> VertexExtra;  // one per vertex; missing entries are written as 0
    std::vector<uint16_t> Indices;      // three per triangle, written as they are (even when out of range)
    std::vector<uint8_t> FaceExtra;     // one per triangle; missing entries are written as 0
};

struct T_ModelSource {
    std::vector<T_ModelSourceMaterial> Materials;
    uint32_t InfoWord = 0;
    std::vector<T_ModelSourceMesh> Meshes;
    T_BoundingData Bounds = {}; // the model file keeps no radius
    bool Animated = false;      // model block only
};

// Appends the layout to out.
void ModelFile_Append(std::vector<uint8_t>& out, const T_ModelSource& model);
void ModelBlock_Append(std::vector<uint8_t>& out, const T_ModelSource& model);
// Writes a whole model file; false when it cannot be written.
bool ModelFile_Write(const char* path, const T_ModelSource& model);
// Writes bytes as the whole file at path (e.g. a model block for a fuzz seed); false on failure.
bool ModelBytes_Write(const char* path, const std::vector<uint8_t>& bytes);
// Colour bytes as the model file stores them: value * 255 rounded, clamped to 0..255.
uint8_t ModelColor_ToByte(float value);
