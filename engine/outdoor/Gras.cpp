// CGras: building the grass patch on the terrain into static buffers, and its single indexed draw.
#include "outdoor/Gras.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/DeviceBuffer.h"
#include "core/Logfile.h"
#include "outdoor/Outdoor.h"

namespace {

struct T_GrasVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(T_GrasVertex) == 20, "grass vertices are 20 bytes");

constexpr DWORD GRAS_FVF = D3DFVF_XYZ | D3DFVF_TEX1;
constexpr unsigned GRAS_VERTICES_PER_QUAD = 4;
constexpr unsigned GRAS_INDICES_PER_QUAD = 6;

// An area usable as the modulo range of rand(): at least 1 and within int.
bool Gras_AreaUsable(float area) { return area >= 1.0f && area < 2147483520.0f; }

// The patch's vertices and indices; terrain heights added.
void Gras_Build(COutdoor* terrain, float width, float height, unsigned count, T_Vector3D anchor, float areaX,
                float areaZ, T_GrasVertex* vertices, uint16_t* indices)
{
    const int rangeX = static_cast<int>(std::floor(areaX));
    const int rangeZ = static_cast<int>(std::floor(areaZ));
    for (unsigned q = 0; q < count; q++) {
        const unsigned b = GRAS_VERTICES_PER_QUAD * q;
        const float x0 = anchor.x - static_cast<float>(rand() % rangeX) - areaX / 2.0f;
        const float z0 = anchor.z - static_cast<float>(rand() % rangeZ) - areaZ / 2.0f;
        T_GrasVertex* v = &vertices[b];
        v[0] = {x0, 0.0f, z0, 0.0f, 1.0f};
        v[1] = {x0, height, z0, 0.0f, 0.0f};
        v[2] = {x0 + width, height, z0, 1.0f, 0.0f};
        v[3] = {x0 + width, 0.0f, z0, 1.0f, 1.0f};
        const uint16_t quad[GRAS_INDICES_PER_QUAD] = {0, 1, 2, 2, 3, 0};
        for (unsigned k = 0; k < GRAS_INDICES_PER_QUAD; k++)
            indices[GRAS_INDICES_PER_QUAD * q + k] = static_cast<uint16_t>(b + quad[k]);
        for (unsigned k = 0; k < GRAS_VERTICES_PER_QUAD; k++)
            v[k].y += terrain->Terrain_GetHeight(GRAS_TERRAIN_NODE, T_Vector3D{v[k].x, v[k].y, v[k].z});
    }
}

// Writes one line to the renderer's log when there is one.
void Gras_Log(CRenderer* renderer, const char* line)
{
    if (renderer && renderer->Logfile)
        renderer->Logfile->Print("%s", line);
}

} // namespace

CGras::CGras() : Anchor{0.0f, 0.0f, 0.0f}, QuadCount(0), Buffer(nullptr), IndexBuffer(nullptr), Terrain(nullptr) {}

CGras::~CGras() { Buffers_Release(); }

void CGras::Buffers_Release()
{
    Device_Release(Buffer);
    Device_Release(IndexBuffer);
    QuadCount = 0;
}

void CGras::Create(CRenderer* renderer, float width, float height, unsigned count, unsigned seed, T_Vector3D anchor,
                   float areaX, float areaZ)
{
    Buffers_Release();
    Anchor = anchor;
    if (!renderer || !renderer->D3DDevice || count == 0)
        return;
    if (!Terrain) {
        Gras_Log(renderer, "Error!!! Create Gras: no terrain\n");
        return;
    }
    if (!Gras_AreaUsable(areaX) || !Gras_AreaUsable(areaZ)) {
        Gras_Log(renderer, "Error!!! Create Gras: area below 1 unit\n");
        return;
    }
    if (count > GRAS_MAX_QUADS) {
        Gras_Log(renderer, "Error!!! Create Gras: too many quads for 16-bit indices\n");
        return;
    }
    srand(seed);

    const unsigned vertexCount = GRAS_VERTICES_PER_QUAD * count;
    const unsigned indexCount = GRAS_INDICES_PER_QUAD * count;
    T_GrasVertex* vertices = new (std::nothrow) T_GrasVertex[vertexCount];
    uint16_t* indices = new (std::nothrow) uint16_t[indexCount];
    bool built = false;
    if (vertices && indices) {
        Gras_Build(Terrain, width, height, count, anchor, areaX, areaZ, vertices, indices);
        IDirect3DDevice9* device = renderer->D3DDevice;
        const UINT vertexBytes = vertexCount * sizeof(T_GrasVertex);
        const UINT indexBytes = indexCount * sizeof(uint16_t);
        built = SUCCEEDED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, GRAS_FVF, D3DPOOL_DEFAULT,
                                                     &Buffer, nullptr)) &&
                Buffer &&
                SUCCEEDED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                                    &IndexBuffer, nullptr)) &&
                IndexBuffer && Buffer_Fill(Buffer, vertices, vertexBytes, vertexBytes) &&
                Buffer_Fill(IndexBuffer, indices, indexBytes, indexBytes);
    }
    delete[] vertices;
    delete[] indices;
    if (!built) {
        Buffers_Release();
        Gras_Log(renderer, "Error!!! Create Gras Buffers\n");
        return;
    }
    QuadCount = count;
}

void CGras::Render(CRenderer* renderer)
{
    if (QuadCount == 0 || !Buffer || !IndexBuffer || !renderer || !renderer->D3DDevice)
        return;
    IDirect3DDevice9* device = renderer->D3DDevice;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The renderer's vertex formats have no id for position + one texture pair: the layout goes
    // straight to the device.
    device->SetFVF(GRAS_FVF);
    device->SetStreamSource(0, Buffer, 0, sizeof(T_GrasVertex));
    device->SetIndices(IndexBuffer);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, GRAS_VERTICES_PER_QUAD * QuadCount, 0, 2 * QuadCount);
}
