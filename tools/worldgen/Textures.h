// The world builder's textures: small tileable pictures painted from a pattern name and a colour.
#pragma once

#include <string>

#include "Description.h"

constexpr unsigned TEXTURE_SIZE = 128; // pixels per side

// Paints texture.Pattern in texture.Color and writes it as PNG to path; false for an unknown
// pattern (with the known ones in error) or a file that cannot be written.
bool Texture_Write(const T_DescTexture& texture, const std::string& path, std::string* error);
