// CGras: a patch of upright textured grass quads scattered over a rectangle and set onto the terrain.
#pragma once

#include <cstdint>

#include "core/Renderer.h"
#include "core/Types.h"

class COutdoor;

// The terrain leaf whose sector every grass vertex is set onto.
constexpr unsigned GRAS_TERRAIN_NODE = 271;
// 16-bit indices address at most 65536 vertices, four per quad.
constexpr unsigned GRAS_MAX_QUADS = 16384;

class CGras {
public:
    T_Vector3D Anchor;                        // reference point given to Create, world units
    uint32_t QuadCount;                       // quads in the buffers; 0 while nothing is built
    IDirect3DVertexBuffer9* Buffer;           // owned; four 20-byte vertices (x, y, z, u, v) per quad
    IDirect3DIndexBuffer9* IndexBuffer;       // owned; six 16-bit indices per quad
    COutdoor* Terrain;                        // not owned; set by the owner before Create

    CGras();
    ~CGras(); // releases both buffers
    CGras(const CGras&) = delete;
    CGras& operator=(const CGras&) = delete;

    // Builds count quads of width x height, each standing in the x-y plane with its lower corners at
    // x0 and x0 + width, x0 = anchor.x - (rand() % floor(areaX)) - areaX / 2 (z likewise), after
    // srand(seed): a seed always gives the same patch. Every vertex is raised by the terrain's height
    // of node 271 at its x and z, so the patch must lie over that leaf's sector (elsewhere the query
    // gives -1 or 0). Replaces an earlier patch. Builds nothing, with a log line on the renderer's log,
    // without a terrain, with areaX or areaZ below 1, with more than GRAS_MAX_QUADS quads, or when the
    // device refuses the buffers; nothing without a renderer and device or for a count of 0.
    void Create(CRenderer* renderer, float width, float height, unsigned count, unsigned seed, T_Vector3D anchor,
                float areaX, float areaZ);
    // Both faces of every quad in one indexed triangle-list draw with the stage textures the caller set;
    // leaves culling off and does not add to the renderer's PolyCount. Nothing while no patch is built or
    // without a device.
    void Render(CRenderer* renderer);

private:
    void Buffers_Release();
};
