// The demo's bitmap font: a 16 x 16 grid of character cells rendered from a TrueType font.
#pragma once

#include <string>

#include "Image.h"

constexpr unsigned FONT_ATLAS_SIZE = 256;     // pixels per side
constexpr unsigned FONT_CELL_SIZE = 16;       // pixels per cell side; cell c at row c / 16, column c % 16
constexpr unsigned FONT_BASELINE = 12;        // baseline row within a cell
constexpr unsigned FONT_INK_LEFT = 1;         // first column a glyph's ink may cover within its cell

// Characters 32 to 255 (Windows-1252) as white glyphs whose alpha is their coverage, each left-aligned
// in its cell (its ink starting at column FONT_INK_LEFT) on a common baseline; cells of codes without a
// glyph stay transparent. False, with the reason in *error, when the font cannot be read or parsed.
bool Font_PaintAtlas(const std::string& fontPath, CImage& atlas, std::string* error);
