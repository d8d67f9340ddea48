// Test font atlas from a TrueType face through stb_truetype.
#include "FontAtlas.h"

#include <cstdio>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace {

constexpr int ATLAS = 256, CELL = 16;

bool File_Read(const char* path, std::vector<unsigned char>* bytes)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    unsigned char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + n);
    fclose(f);
    return !bytes->empty();
}

} // namespace

bool FontAtlas_Write(const char* ttfPath, const std::string& tgaPath)
{
    std::vector<unsigned char> ttf;
    stbtt_fontinfo face;
    if (!ttfPath || !File_Read(ttfPath, &ttf) || !stbtt_InitFont(&face, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        return false;
    const float scale = stbtt_ScaleForPixelHeight(&face, float(CELL));
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&face, &ascent, &descent, &gap);
    const int baseline = int(ascent * scale + 0.5f);

    std::vector<unsigned char> coverage(ATLAS * ATLAS, 0);
    for (int c = 32; c < 256; ++c) {
        if (stbtt_FindGlyphIndex(&face, c) == 0)
            continue; // control codes 127-159: an empty cell rather than the missing-glyph box
        const int cellX = (c % 16) * CELL, cellY = (c / 16) * CELL;
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&face, c, scale, scale, &x0, &y0, &x1, &y1);
        const int left = cellX + 1 + (x0 > 0 ? x0 : 0), top = cellY + baseline + y0;
        const int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0)
            continue;
        std::vector<unsigned char> glyph(size_t(w) * h);
        stbtt_MakeCodepointBitmap(&face, glyph.data(), w, h, w, scale, scale, c);
        for (int y = 0; y < h; ++y) // clipped to the glyph's cell
            for (int x = 0; x < w; ++x) {
                const int px = left + x, py = top + y;
                if (px >= cellX && px < cellX + CELL && py >= cellY && py < cellY + CELL)
                    coverage[size_t(py) * ATLAS + px] = glyph[size_t(y) * w + x];
            }
    }

    FILE* f = fopen(tgaPath.c_str(), "wb");
    if (!f)
        return false;
    // Uncompressed true colour, 32 bits, 8 alpha bits, top-left origin.
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, ATLAS & 0xFF, ATLAS >> 8,
                                      ATLAS & 0xFF, ATLAS >> 8, 32, 0x28};
    bool ok = fwrite(header, 1, sizeof(header), f) == sizeof(header);
    for (size_t i = 0; i < coverage.size() && ok; ++i) {
        const unsigned char bgra[4] = {255, 255, 255, coverage[i]};
        ok = fwrite(bgra, 1, 4, f) == 4;
    }
    return fclose(f) == 0 && ok;
}
