// Texture image decoding (TGA, BMP, PNG) into 0xAARRGGBB pixels, from memory or from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct T_Image {
    unsigned Width = 0;            // texels
    unsigned Height = 0;           // texels
    std::vector<uint32_t> Pixels;  // 0xAARRGGBB, row by row from the top
};

constexpr unsigned IMAGE_MAX_SIDE = 8192;              // larger images are refused
constexpr size_t IMAGE_MAX_FILE_BYTES = 256u << 20;    // larger files are refused unread

// Decodes a whole TGA, BMP or PNG image. Bytes of any other format, a header that does not
// describe a supported image, pixel data shorter than the header promises (for a PNG: a chunk
// longer than the bytes left, or no IEND chunk), or a side above
// IMAGE_MAX_SIDE give false with a short reason in *error (static text) and an empty image.
bool Image_Decode(const uint8_t* bytes, size_t size, T_Image* image, const char** error);
// Reads the file whole and decodes it; a path that is missing, not a regular file, larger than
// IMAGE_MAX_FILE_BYTES or unreadable gives false as above, with nothing read.
bool Image_Load(const char* path, T_Image* image, const char** error);
