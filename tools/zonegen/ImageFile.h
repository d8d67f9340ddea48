// Image files for Quenta3DZoneGen: whole-file reads, decoding and BMP encoding over stb_image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FileBytes.h"

struct T_Picture {
    unsigned Width = 0;
    unsigned Height = 0;
    std::vector<uint8_t> Rgb; // Width * Height * 3, row by row from the top
};

// Size and channel count from the header alone; false when the header cannot be read (reason in *error).
bool Image_Info(const uint8_t* bytes, size_t size, int* width, int* height, int* channels, bool* wide,
                std::string* error);
// One grey channel of 16 bits (wide) or 8 bits per sample as units 0..1; false when decoding fails.
bool Image_DecodeGrey(const uint8_t* bytes, size_t size, bool wide, unsigned width, unsigned height,
                      std::vector<float>* samples, std::string* error);
// Any image stb_image reads (PNG, BMP, TGA, JPEG...) as RGB.
bool Picture_Load(const char* path, T_Picture* picture, std::string* error);
// The 24-bit BMP file image.
std::vector<uint8_t> Picture_EncodeBmp(const T_Picture& picture);
