// The font atlas over stb_truetype.
#include "FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <stb_truetype.h>

namespace {

// Windows-1252 code points of bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
const int Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int Byte_CodePoint(unsigned code)
{
    if (code >= 0x80 && code < 0xA0)
        return Cp1252High[code - 0x80];
    if (code == 0x7F || code == 0xA0)
        return 0; // delete and the no-break space draw nothing
    return int(code);
}

bool File_ReadAll(const std::string& path, std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok && !bytes.empty();
}

} // namespace

bool Font_PaintAtlas(const std::string& fontPath, CImage& atlas, std::string* error)
{
    std::vector<unsigned char> data;
    if (!File_ReadAll(fontPath, data)) {
        *error = "cannot read the font " + fontPath;
        return false;
    }
    stbtt_fontinfo font;
    int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font, data.data(), offset)) {
        *error = "not a TrueType font: " + fontPath;
        return false;
    }
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    if (ascent <= 0) {
        *error = "font without an ascent: " + fontPath;
        return false;
    }
    const float scale = float(FONT_BASELINE) / float(ascent); // capitals and ascenders reach the cell top

    std::vector<unsigned char> coverage(size_t(FONT_ATLAS_SIZE) * FONT_ATLAS_SIZE, 0);
    for (unsigned code = 32; code < 256; ++code) {
        int codePoint = Byte_CodePoint(code);
        if (!codePoint || !stbtt_FindGlyphIndex(&font, codePoint))
            continue;
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&font, codePoint, scale, scale, &x0, &y0, &x1, &y1);
        int top = int(FONT_BASELINE) + y0; // y0 is negative above the baseline
        int skip = top < 0 ? -top : 0;     // rows above the cell are cut off
        int width = std::min(x1 - x0, int(FONT_CELL_SIZE - FONT_INK_LEFT));
        int height = std::min(y1 - y0 - skip, int(FONT_CELL_SIZE) - (top + skip));
        if (width <= 0 || height <= 0)
            continue;
        // Render the whole glyph, then copy the part that fits its cell.
        std::vector<unsigned char> glyph(size_t(x1 - x0) * (y1 - y0));
        stbtt_MakeCodepointBitmap(&font, glyph.data(), x1 - x0, y1 - y0, x1 - x0, scale, scale, codePoint);
        unsigned cellX = (code % 16) * FONT_CELL_SIZE + FONT_INK_LEFT, cellY = (code / 16) * FONT_CELL_SIZE;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                coverage[size_t(cellY + top + skip + y) * FONT_ATLAS_SIZE + cellX + x] =
                    glyph[size_t(skip + y) * (x1 - x0) + x];
    }

    atlas = CImage(FONT_ATLAS_SIZE, FONT_ATLAS_SIZE, {255, 255, 255, 0});
    for (size_t i = 0; i < coverage.size(); ++i)
        atlas.Pixels[i].a = coverage[i];
    return true;
}
