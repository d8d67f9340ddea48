// Flexible-vertex-format layouts and primitive vertex counts.
#include "d3d9/VertexFormat.h"

namespace {
constexpr DWORD FVF_POSITION_MASK = 0x00E;
// The top 16 bits hold the size codes of eight texture sets, two bits each. Bits left out, such as
// the 0x4000 in D3DFVF_XYZW, make the format unknown.
constexpr DWORD FVF_KNOWN_BITS = FVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                                 D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK | 0xFFFF0000u;
constexpr unsigned TEXCOORD_FLOATS[4] = {2, 3, 4, 1};
} // namespace

bool VertexLayout_FromFVF(DWORD fvf, T_VertexLayout* layout)
{
    if (!layout || (fvf & ~FVF_KNOWN_BITS) != 0)
        return false;
    // Filled locally and copied out only at the end, so a late failure leaves the caller's layout
    // alone.
    T_VertexLayout out;
    const DWORD position = fvf & FVF_POSITION_MASK;
    // Compared as a whole field, since the blend-weight format XYZB1 (0x006) contains the bits of
    // both XYZ and XYZRHW.
    if (position == D3DFVF_XYZ)
        out.Stride = 12;
    else if (position == D3DFVF_XYZRHW) {
        out.Stride = 16;
        out.Transformed = true;
    } else
        return false;
    // The order of these blocks is the fixed element order in memory. XYZ, normal, diffuse and one
    // two-float set give offsets 0, 12, 24 and 28, stride 36.
    if (fvf & D3DFVF_NORMAL) {
        out.Normal = static_cast<int>(out.Stride);
        out.Stride += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        out.PointSize = static_cast<int>(out.Stride);
        out.Stride += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        out.Diffuse = static_cast<int>(out.Stride);
        out.Stride += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        out.Specular = static_cast<int>(out.Stride);
        out.Stride += 4;
    }
    out.TexCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The four-bit field can hold up to 15, which would overrun the eight-entry arrays.
    if (out.TexCount > D3DFVF_MAX_TEXCOORDS)
        return false;
    for (unsigned set = 0; set < out.TexCount; ++set) {
        out.TexOffset[set] = out.Stride;
        out.TexSize[set] = TEXCOORD_FLOATS[(fvf >> (D3DFVF_TEXCOORDSIZE_SHIFT + 2 * set)) & 3];
        out.Stride += 4 * out.TexSize[set];
    }
    *layout = out;
    return true;
}

UINT Primitive_VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    // Without this, strips and fans would report 1 or 2 vertices for an empty draw.
    if (primitiveCount == 0)
        return 0;
    switch (type) {
    case D3DPT_POINTLIST: return primitiveCount;
    case D3DPT_LINELIST: return 2 * primitiveCount;
    case D3DPT_LINESTRIP: return primitiveCount + 1;
    case D3DPT_TRIANGLELIST: return 3 * primitiveCount;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitiveCount + 2;
    default: return 0; // the system's header has a FORCE_DWORD member
    }
}

UINT Indices_Max(const void* indices, UINT indexSize, UINT count)
{
    UINT max = 0;
    if (indexSize == 4) {
        const auto* p = static_cast<const uint32_t*>(indices);
        for (UINT i = 0; i < count; ++i)
            max = p[i] > max ? p[i] : max;
    } else {
        const auto* p = static_cast<const uint16_t*>(indices);
        for (UINT i = 0; i < count; ++i)
            max = p[i] > max ? p[i] : max;
    }
    return max;
}
