// CStars: a field of star sprites and a moon sprite drawn around the viewer during the sky pass.
#pragma once

#include <cstdint>

#include "core/Renderer.h"
#include "core/Types.h"

class CStars {
public:
    CRenderer* Renderer = nullptr;            // not owned; set by Link_Renderer
    T_Vertex_PD* Vertices = nullptr;          // owned; StarCount stars, dome-centre space (origin = viewer)
    uint32_t StarCount = 0;                   // stars created by Init
    uint32_t VisibleCount = 0;                // the first VisibleCount stars are drawn
    uint32_t StarTexture = TEXTURE_NONE;      // texture id of the star sprite
    uint32_t MoonTexture = TEXTURE_NONE;      // texture id of the moon sprite
    uint8_t AlphaRef = 128;                   // alpha-test reference of the star sprites
    bool Visible = true;                      // stars and moon are drawn
    bool HasBuffer = false;                   // Buffer exists and holds Vertices
    IDirect3DVertexBuffer9* Buffer = nullptr; // owned; device copy of Vertices

    CStars();
    ~CStars(); // releases Vertices and Buffer, clears Renderer
    CStars(const CStars&) = delete;
    CStars& operator=(const CStars&) = delete;

    // Stores the renderer (not owned); true when it is non-null. Needed before Init and Draw.
    bool Link_Renderer(CRenderer* renderer);
    // Creates count stars on a 0.1 grid (x, z in -2 .. 1.9, y in 0 .. 1.9) from rand(). Always returns
    // false: success shows in HasBuffer. Without a buffer (logged) the stars are drawn from memory; a count of 0
    // leaves no buffer, a negative count or a failed allocation no stars (logged), and Draw then draws
    // nothing. Replaces earlier stars.
    bool Init(int count);
    unsigned Set_StarTexture(unsigned id); // returns id
    unsigned Set_MoonTexture(unsigned id); // returns id
    // VisibleCount = min(count, StarCount); returns the value stored. Pass an unsigned count: a plain int
    // converts equally well to either overload and does not compile.
    unsigned Set_Visible(unsigned count);
    void Set_Visible(bool visible);
    bool Get_Visible();
    uint8_t Set_AlphaRef(unsigned ref); // keeps the low 8 bits, returns them
    // Draws the visible stars and the moon (at star 0); false when nothing was drawn (invisible, no
    // visible star, or no renderer/device).
    bool Draw();
};
