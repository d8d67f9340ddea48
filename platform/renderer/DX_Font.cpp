// CDX: the bitmap font, a grid of character cells on one texture, and text written with it.
#include "core/Renderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Logfile.h"
#include "renderer/DXInternal.h"

namespace {

constexpr unsigned kInkThreshold = 16;  // coverage from which a texel counts as part of a glyph
constexpr float kSpaceShare = 0.375f;   // advance of an empty cell, share of the cell width
constexpr int kGapTexels = 2;           // blank texels between neighbours' ink: one would blur shut when filtered
constexpr unsigned kBatchGlyphs = 64;   // glyphs per draw call of Font_Write

// The advance CText uses, for fonts whose texels cannot be read.
float Advance_Fallback(int c, float width)
{
    return std::strchr("DHMVWm", c) && c ? width * 0.8f : width * 0.6f;
}

struct T_Ink {
    int Left = -1;  // first column with ink, from the cell's left edge; -1 for an empty cell
    int Right = -1; // last column with ink
};

T_Ink Cell_Ink(const uint8_t* bits, int pitch, unsigned x0, unsigned x1, unsigned y0, unsigned y1, bool byAlpha)
{
    T_Ink ink;
    for (unsigned y = y0; y < y1; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(bits + size_t(y) * size_t(pitch));
        for (unsigned x = x0; x < x1; ++x) {
            const uint32_t p = row[x];
            const unsigned coverage =
                byAlpha ? p >> 24 : std::max({(p >> 16) & 0xffu, (p >> 8) & 0xffu, p & 0xffu});
            if (coverage < kInkThreshold)
                continue;
            const int column = int(x - x0);
            if (ink.Left < 0 || column < ink.Left)
                ink.Left = column;
            ink.Right = std::max(ink.Right, column);
        }
    }
    return ink;
}

} // namespace

void CDX::Font_Create(T_Font* font, int firstChar, int lastChar, int cellsX, int cellsY, int glyphHeight,
                      int textureWidth, int textureHeight)
{
    if (!font)
        return;
    std::memset(font->Glyph, 0, sizeof(font->Glyph));
    if (cellsX <= 0 || cellsY <= 0 || glyphHeight <= 0 || textureWidth <= 0 || textureHeight <= 0) {
        if (Logfile)
            Logfile->Print("Font_Create: a %dx%d grid, glyph height %d on %dx%d texels makes no font\n", cellsX,
                           cellsY, glyphHeight, textureWidth, textureHeight);
        return;
    }
    const int first = std::max(firstChar, 0);
    const int last = std::min({lastChar, 255, cellsX * cellsY - 1});
    const float cellWidth = float(textureWidth) / float(cellsX), cellHeight = float(textureHeight) / float(cellsY);
    const float glyphWidth = float(glyphHeight) * cellWidth / cellHeight; // keeps the cell's aspect
    for (int c = first; c <= last; ++c) {
        T_Glyph& g = font->Glyph[c];
        const int column = c % cellsX, row = c / cellsX;
        g.U0 = float(column) / float(cellsX);
        g.V0 = float(row) / float(cellsY);
        g.U1 = float(column + 1) / float(cellsX);
        g.V1 = float(row + 1) / float(cellsY);
        g.Width = glyphWidth;
        g.Height = float(glyphHeight);
    }

    // Spacing for Font_Write, from the ink of each cell in the texture.
    CDX_Impl::T_FontSpacing spacing;
    for (int c = first; c <= last; ++c)
        spacing.Advance[size_t(c)] = Advance_Fallback(c, glyphWidth);
    IDirect3DTexture9* texture = font->Texture < TextureCount ? TextureList[font->Texture].Texture : nullptr;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)) &&
        SUCCEEDED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        const uint8_t* bits = static_cast<const uint8_t*>(locked.pBits);
        bool byAlpha = false; // an atlas without transparency carries its glyphs as brightness
        for (unsigned y = 0; y < desc.Height && !byAlpha; ++y) {
            const uint32_t* texels = reinterpret_cast<const uint32_t*>(bits + size_t(y) * size_t(locked.Pitch));
            for (unsigned x = 0; x < desc.Width && !byAlpha; ++x)
                byAlpha = (texels[x] >> 24) != 0xff;
        }
        std::array<T_Ink, 256> inks{};
        int margin = -1; // the fewest blank columns left of a glyph's ink in the atlas
        for (int c = first; c <= last; ++c) {
            const int column = c % cellsX, row = c / cellsX;
            inks[size_t(c)] = Cell_Ink(bits, locked.Pitch, unsigned(uint64_t(column) * desc.Width / unsigned(cellsX)),
                                       unsigned(uint64_t(column + 1) * desc.Width / unsigned(cellsX)),
                                       unsigned(uint64_t(row) * desc.Height / unsigned(cellsY)),
                                       unsigned(uint64_t(row + 1) * desc.Height / unsigned(cellsY)), byAlpha);
            if (inks[size_t(c)].Left >= 0 && (margin < 0 || inks[size_t(c)].Left < margin))
                margin = inks[size_t(c)].Left;
        }
        // The atlas keeps level 0 only: smaller levels mix neighbouring cells into every glyph
        // (CText draws from this texture as well). The id and the path stay.
        std::vector<uint32_t> texels;
        if (texture->GetLevelCount() > 1)
            for (unsigned y = 0; y < desc.Height; ++y) {
                const uint32_t* row = reinterpret_cast<const uint32_t*>(bits + size_t(y) * size_t(locked.Pitch));
                texels.insert(texels.end(), row, row + desc.Width);
            }
        texture->UnlockRect(0);
        IDirect3DTexture9* single = texels.empty() ? nullptr : Texture_Create(texels.data(), desc.Width, desc.Height, false);
        if (single) {
            texture->Release();
            TextureList[font->Texture].Texture = single;
        }
        // Every glyph's ink starts margin texels right of the pen, wherever it sits in its cell, and
        // kGapTexels part it from the next; an empty cell (the space) advances a fixed share.
        const float unitsPerTexel = float(glyphHeight) * float(cellsY) / float(desc.Height);
        const float cellTexels = float(desc.Width) / float(cellsX);
        for (int c = first; c <= last; ++c) {
            const T_Ink& ink = inks[size_t(c)];
            const bool empty = ink.Right < 0;
            spacing.Advance[size_t(c)] = (empty ? kSpaceShare * cellTexels : float(ink.Right - ink.Left + 1 + kGapTexels)) * unitsPerTexel;
            spacing.Shift[size_t(c)] = empty ? 0.0f : float(ink.Left - margin) * unitsPerTexel;
        }
    } else if (Logfile) {
        Logfile->Print("Font_Create: texture %u cannot be read; the font gets fixed advances\n", font->Texture);
    }
    Impl->FontSpacing[font->Texture] = spacing;
}

void CDX::Font_Write(T_Font font, float x, float y, char* text, uint32_t a, uint32_t b, float scaleX, float scaleY)
{
    if (!D3DDevice || !text || !*text)
        return;
    const auto found = Impl->FontSpacing.find(font.Texture);
    const CDX_Impl::T_FontSpacing* spacing = found != Impl->FontSpacing.end() ? &found->second : nullptr;
    float lineHeight = 0.0f;
    for (const T_Glyph& g : font.Glyph)
        lineHeight = std::max(lineHeight, g.Height);

    const D3DRENDERSTATETYPE blendStates[3] = {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND};
    const DWORD blendValues[3] = {TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
    DWORD saved[3];
    for (int i = 0; i < 3; ++i) {
        D3DDevice->GetRenderState(blendStates[i], &saved[i]);
        D3DDevice->SetRenderState(blendStates[i], blendValues[i]);
    }
    IDirect3DBaseTexture9* bound = nullptr; // referenced by GetTexture until restored
    DWORD fvf = 0;
    D3DDevice->GetTexture(0, &bound);
    D3DDevice->GetFVF(&fvf);
    Texture_Set(0, font.Texture);
    D3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);

    T_Vertex_PDT1 batch[kBatchGlyphs * 6];
    unsigned used = 0;
    auto flush = [&]() {
        if (used == 0)
            return;
        D3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, used / 3, batch, sizeof(T_Vertex_PDT1));
        PolyCount += used / 3;
        used = 0;
    };
    float penX = x, penY = y;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned c = *p;
        if (c == '\n') {
            penX = x;
            penY += lineHeight * scaleY;
            continue;
        }
        const T_Glyph& g = font.Glyph[c];
        if (!(g.Width > 0.0f) || !(g.Height > 0.0f))
            continue; // outside the font's characters
        const float left = penX - (spacing ? spacing->Shift[c] * scaleX : 0.0f), right = left + g.Width * scaleX;
        const float top = -penY, bottom = -(penY + g.Height * scaleY);
        const T_Vertex_PDT1 tl{left, top, 1.0f, a, g.U0, g.V0}, tr{right, top, 1.0f, a, g.U1, g.V0};
        const T_Vertex_PDT1 bl{left, bottom, 1.0f, b, g.U0, g.V1}, br{right, bottom, 1.0f, b, g.U1, g.V1};
        const T_Vertex_PDT1 quad[6] = {tl, tr, bl, bl, tr, br}; // clockwise, as front faces are
        std::memcpy(batch + used, quad, sizeof(quad));
        used += 6;
        if (used == kBatchGlyphs * 6)
            flush();
        penX += (spacing ? spacing->Advance[c] : Advance_Fallback(int(c), g.Width)) * scaleX;
    }
    flush();

    D3DDevice->SetTexture(0, bound);
    if (bound)
        bound->Release();
    D3DDevice->SetFVF(fvf);
    for (int i = 0; i < 3; ++i)
        D3DDevice->SetRenderState(blendStates[i], saved[i]);
}
