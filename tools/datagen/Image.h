// CImage: an RGBA8 picture, top row first, with the writers the data tree uses (TGA, BMP, PNG).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct T_Rgba {
    uint8_t r, g, b, a;
};

class CImage {
public:
    CImage(unsigned width, unsigned height, T_Rgba fill = {0, 0, 0, 0});

    unsigned Width;
    unsigned Height;
    std::vector<T_Rgba> Pixels; // Width * Height, row by row from the top

    T_Rgba& At(unsigned x, unsigned y) { return Pixels[size_t(y) * Width + x]; }
    const T_Rgba& At(unsigned x, unsigned y) const { return Pixels[size_t(y) * Width + x]; }

    // Uncompressed 32-bit TGA (alpha kept), so any TGA reader takes it.
    bool Image_WriteTga(const char* path) const;
    // 24-bit BMP; alpha is dropped.
    bool Image_WriteBmp(const char* path) const;
    bool Image_WritePng(const char* path) const;
};

// Linear interpolation and clamping helpers shared by the painters.
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float SmoothStep(float edge0, float edge1, float x)
{
    float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}
inline uint8_t Byte_FromUnit(float v) { return uint8_t(Clamp01(v) * 255.0f + 0.5f); }
