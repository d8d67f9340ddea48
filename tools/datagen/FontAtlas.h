// The demo's bitmap font: a 16 x 16 grid of character cells fitted to CText's fixed pen advances.
#pragma once

#include <string>

#include "Image.h"

constexpr unsigned FONT_ATLAS_SIZE = 256; // pixels per side
constexpr unsigned FONT_CELL_SIZE = 16;   // pixels per cell side; cell c at row c / 16, column c % 16
constexpr unsigned FONT_BASELINE = 12;    // baseline row within a cell
constexpr unsigned FONT_INK_TOP = 1;      // rows FONT_INK_TOP to FONT_INK_BOTTOM - 1 hold ink: the first
constexpr unsigned FONT_INK_BOTTOM = 15;  // and last stay blank, so filtering never mixes in a neighbour
constexpr float FONT_BOX = 9.6f;          // pen advance in cell pixels: 0.6 of the cell
constexpr float FONT_WIDE_BOX = 12.8f;    // advance after D, H, M, V, W, m: 0.8 of the cell
constexpr float FONT_GAP = 2.0f;          // pixels between the ink of neighbouring glyphs

struct T_FontFaces {
    std::string Text; // monospaced face, advance about 0.6 em: every character but the wide six
    std::string Wide; // proportional face of the same design for D, H, M, V, W, m
};

// True when CText advances 0.8 of a glyph's width after c instead of 0.6.
bool Font_IsWide(unsigned char c);

// Characters 32 to 255 (Windows-1252) as white glyphs whose alpha is their coverage. Each glyph
// sits in its advance box at the cell's left edge (FONT_BOX wide, FONT_WIDE_BOX for the wide six),
// centred, its ink scaled horizontally so that neighbours stand FONT_GAP apart (condensed when
// wider, widened by at most 35 % when narrower), on a common baseline; glyphs too tall for
// the rows that hold ink are scaled down to fit. Cells of codes without a glyph stay transparent. False, with
// the reason in *error, when a face cannot be read or parsed.
bool Font_PaintAtlas(const T_FontFaces& faces, CImage& atlas, std::string* error);
