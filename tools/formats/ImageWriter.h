// Texture images encoded in memory (TGA, run-length TGA, BMP, PNG) and written to files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class E_ImageFormat { Tga, TgaRle, Bmp, Png };

// 0xAARRGGBB pixels, top row first, encoded with alpha; empty on failure.
std::vector<uint8_t> Image_Encode(E_ImageFormat format, unsigned width, unsigned height,
                                  const std::vector<uint32_t>& argb);

// Damaged PNGs that once reached the decoder: a second IDAT chunk that claims 2^30 bytes (61 bytes
// in all), and a file that ends after the header of an empty first IDAT chunk (41 bytes).
std::vector<uint8_t> Png_HugeSecondData();
std::vector<uint8_t> Png_EmptyFirstData();
// png with an empty IDAT chunk (CRC included) before its first one: still a valid PNG.
std::vector<uint8_t> Png_InsertEmptyData(const std::vector<uint8_t>& png);

bool File_Write(const std::string& path, const std::vector<uint8_t>& bytes);
