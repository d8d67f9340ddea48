// Test font: a 256 x 256 atlas of a TrueType face in a 16 x 16 grid of 16-pixel cells, char c in cell c.
#pragma once

#include <string>

// Writes the atlas (white glyphs, coverage in alpha) as a 32-bit TGA; false when the font file
// cannot be read or the image cannot be written.
bool FontAtlas_Write(const char* ttfPath, const std::string& tgaPath);
