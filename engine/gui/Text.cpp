// CText: glyph quads from the font record, with slash-n line breaks and skipped control bytes.
#include "gui/Text.h"

#include <cstring>

#include "gui/GUIBatch.h"

namespace {

// Glyphs whose pen advance is 0.8 of their scaled width; every other glyph advances 0.6.
bool Glyph_IsWide(unsigned char c)
{
    return c == 'D' || c == 'H' || c == 'M' || c == 'V' || c == 'W' || c == 'm';
}

} // namespace

bool CText::Write(const char* text, float x, float y, float /*width*/, float /*height*/, unsigned long colour,
                  float scale)
{
    if (!Renderer || !Font || !text)
        return false;
    const float startX = x;
    const uint32_t argb = static_cast<uint32_t>(colour);
    CGUIBatch own;
    CGUIBatch& batch = Batch ? *Batch : own;
    batch.Begin(Renderer);
    batch.Texture_Set(Font->Texture);

    // A line break before the first glyph moves down by the height of a space, the font's cell.
    float lineHeight = scale * Font->Glyph[static_cast<unsigned char>(' ')].Height;
    const size_t length = strlen(text);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '/' && text[i + 1] == 'n') {
            x = startX;
            y += lineHeight;
            ++i;
            continue;
        }
        if (static_cast<signed char>(c) < 32)
            continue;
        const T_Glyph& g = Font->Glyph[c];
        const float w = scale * g.Width;
        const float h = scale * g.Height;
        T_Vertex_PDT1 quad[4] = {
            {x, -y, 1.0f, argb, g.U0, g.V0},
            {x + w, -y, 1.0f, argb, g.U1, g.V0},
            {x, -(y + h), 1.0f, argb, g.U0, g.V1},
            {x + w, -(y + h), 1.0f, argb, g.U1, g.V1},
        };
        batch.Strip_Add(quad, 4);
        lineHeight = h;
        x += w * (Glyph_IsWide(c) ? 0.8f : 0.6f);
    }

    batch.Texture_Set(TEXTURE_CLEAR);
    batch.End();
    return true;
}
