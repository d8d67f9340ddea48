// Texture images encoded in memory (TGA, run-length TGA, BMP, PNG) and written to files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class E_ImageFormat { Tga, TgaRle, Bmp, Png };

// 0xAARRGGBB pixels, top row first, encoded with alpha; empty on failure.
std::vector<uint8_t> Image_Encode(E_ImageFormat format, unsigned width, unsigned height,
                                  const std::vector<uint32_t>& argb);
bool File_Write(const std::string& path, const std::vector<uint8_t>& bytes);
