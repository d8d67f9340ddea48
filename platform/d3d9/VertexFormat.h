// Flexible-vertex-format layouts and primitive vertex counts, shared by both devices.
#pragma once

#include "d3d9/d3d9.h"

// D3DFVF_TEXCOORDSIZEn: two bits per set from bit 16 (0 = two floats, 1 = three, 2 = four, 3 = one).
constexpr unsigned D3DFVF_TEXCOORDSIZE_SHIFT = 16;
constexpr unsigned D3DFVF_MAX_TEXCOORDS = 8;

struct T_VertexLayout {
    unsigned Stride = 0;        // bytes per vertex the format describes
    bool Transformed = false;   // XYZRHW: x, y in pixels, z in depth 0..1, then 1/w
    int Normal = -1;            // byte offsets, -1 when the format has no such element
    int PointSize = -1;
    int Diffuse = -1;
    int Specular = -1;
    unsigned TexCount = 0;      // coordinate sets
    unsigned TexOffset[D3DFVF_MAX_TEXCOORDS] = {};
    unsigned TexSize[D3DFVF_MAX_TEXCOORDS] = {}; // floats per set, 1..4
};

// False (layout untouched) when the format has no XYZ or XYZRHW position or carries bits we do not know.
bool VertexLayout_FromFVF(DWORD fvf, T_VertexLayout* layout);

// Vertices a draw of primitiveCount primitives reads; 0 for an unknown primitive type.
UINT Primitive_VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

// Largest of count indices of indexSize (2 or 4) bytes each; 0 when count is 0.
UINT Indices_Max(const void* indices, UINT indexSize, UINT count);
