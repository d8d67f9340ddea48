// CText: writes a string onto the virtual screen as one textured quad per character of a bitmap font.
#pragma once

#include "core/Renderer.h"

class CGUIBatch;

class CText {
public:
    CRenderer* Renderer = nullptr; // draws the glyphs; not owned
    T_Font* Font = nullptr;        // glyph table and font texture id; not owned
    CGUIBatch* Batch = nullptr;    // gathers the glyphs with the manager's other pieces; null: Write draws its own

    // Writes text with the top-left of its first glyph at x (rightward) and y (downward), both
    // from the centre of the virtual screen. "/n" (slash, n) starts a new line at x, lower by the
    // scaled height of the glyph drawn last (of a space before any glyph); bytes 0-31 and 128-255
    // are skipped without moving the pen. width and height are accepted and not used: text
    // is never clipped. colour (ARGB) goes to every vertex; scale multiplies glyph sizes and advances.
    // Binds the font texture on stage 0 and unbinds it at the end; sets no vertex format or blend
    // state. The glyphs of one call are one triangle-list draw (with the pieces before and after
    // them in Batch's scope that share the font). False, with nothing bound or drawn, when the
    // renderer, the font or text is null.
    bool Write(const char* text, float x, float y, float width, float height, unsigned long colour, float scale);
};
