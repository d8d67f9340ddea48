// The font atlas over stb_truetype.
#include "FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <stb_truetype.h>

namespace {

constexpr float kEmPixels = 14.0f; // capitals 10.2 pixels high, ascenders 10.7, descenders 3
constexpr float kMaxWiden = 1.35f; // narrower glyphs grow at most this much towards their box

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

// Where a glyph narrower than its box sits in it: -1 at the left, 0 centred, 1 at the right.
// Punctuation leans against the text it belongs to ("FPS:", "(200m)"); the full stop stays
// centred, as it mostly stands between digits ("1.0").
float Glyph_Lean(unsigned char c)
{
    switch (c) {
    case '(': case '[': case '{':
        return 1.0f;
    case ')': case ']': case '}': case ':': case ';': case ',': case '!': case '?':
        return -1.0f;
    default:
        return 0.0f;
    }
}

// A parsed face; Data stays alive as long as Info points into it.
struct T_Face {
    std::vector<unsigned char> Data;
    stbtt_fontinfo Info{};
};

bool Face_Load(const std::string& path, T_Face& face, std::string* error)
{
    if (!File_ReadAll(path, face.Data)) {
        *error = "cannot read the font " + path;
        return false;
    }
    int offset = stbtt_GetFontOffsetForIndex(face.Data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face.Info, face.Data.data(), offset)) {
        *error = "not a TrueType font: " + path;
        return false;
    }
    return true;
}

// Paints one glyph into the coverage of its cell; a glyph without ink (the space) leaves it blank.
void Glyph_Paint(const stbtt_fontinfo& face, int codePoint, float box, float lean, unsigned cellX, unsigned cellY,
                 std::vector<unsigned char>& coverage)
{
    int x0, y0, x1, y1; // ink box in font units, y up
    if (!stbtt_GetCodepointBox(&face, codePoint, &x0, &y0, &x1, &y1) || x1 <= x0 || y1 <= y0)
        return;
    float scaleY = stbtt_ScaleForMappingEmToPixels(&face, kEmPixels);
    if (y1 > 0)
        scaleY = std::min(scaleY, float(FONT_BASELINE - FONT_INK_TOP) / float(y1));
    if (y0 < 0)
        scaleY = std::min(scaleY, float(FONT_INK_BOTTOM - FONT_BASELINE) / float(-y0));
    const float natural = float(x1 - x0) * scaleY, target = box - FONT_GAP;
    const float width = natural > target ? target : std::min(target, natural * kMaxWiden);
    const float scaleX = width / float(x1 - x0);
    // Pixel x of the font's origin, split into whole and sub-pixel parts.
    const float inkLeft = FONT_GAP * 0.5f + (target - width) * (lean + 1.0f) * 0.5f;
    const float origin = inkLeft - float(x0) * scaleX;
    const float whole = std::floor(origin), shift = origin - whole;

    int bx0, by0, bx1, by1;
    stbtt_GetCodepointBitmapBoxSubpixel(&face, codePoint, scaleX, scaleY, shift, 0.0f, &bx0, &by0, &bx1, &by1);
    const int w = bx1 - bx0, h = by1 - by0;
    if (w <= 0 || h <= 0)
        return;
    std::vector<unsigned char> glyph(size_t(w) * size_t(h));
    stbtt_MakeCodepointBitmapSubpixel(&face, glyph.data(), w, h, w, scaleX, scaleY, shift, 0.0f, codePoint);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int column = int(whole) + bx0 + x, row = int(FONT_BASELINE) + by0 + y;
            if (column < 0 || column >= int(FONT_CELL_SIZE) || row < 0 || row >= int(FONT_CELL_SIZE))
                continue; // rounding at the edges of the cell
            coverage[size_t(cellY + unsigned(row)) * FONT_ATLAS_SIZE + cellX + unsigned(column)] =
                glyph[size_t(y) * size_t(w) + size_t(x)];
        }
}

} // namespace

bool Font_IsWide(unsigned char c)
{
    return c == 'D' || c == 'H' || c == 'M' || c == 'V' || c == 'W' || c == 'm';
}

bool Font_PaintAtlas(const T_FontFaces& faces, CImage& atlas, std::string* error)
{
    T_Face text, wide;
    if (!Face_Load(faces.Text, text, error) || !Face_Load(faces.Wide, wide, error))
        return false;

    std::vector<unsigned char> coverage(size_t(FONT_ATLAS_SIZE) * FONT_ATLAS_SIZE, 0);
    for (unsigned code = 32; code < 256; ++code) {
        const int codePoint = Byte_CodePoint(code);
        if (!codePoint)
            continue;
        const unsigned char c = static_cast<unsigned char>(code);
        const bool isWide = Font_IsWide(c);
        // A character the chosen face lacks comes from the other one.
        const stbtt_fontinfo* face = isWide ? &wide.Info : &text.Info;
        if (!stbtt_FindGlyphIndex(face, codePoint))
            face = face == &wide.Info ? &text.Info : &wide.Info;
        if (!stbtt_FindGlyphIndex(face, codePoint))
            continue;
        Glyph_Paint(*face, codePoint, isWide ? FONT_WIDE_BOX : FONT_BOX, Glyph_Lean(c), (code % 16) * FONT_CELL_SIZE,
                    (code / 16) * FONT_CELL_SIZE, coverage);
    }

    atlas = CImage(FONT_ATLAS_SIZE, FONT_ATLAS_SIZE, {255, 255, 255, 0});
    for (size_t i = 0; i < coverage.size(); ++i)
        atlas.Pixels[i].a = coverage[i];
    return true;
}
