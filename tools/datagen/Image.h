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

    // Uncompressed TGA, so any TGA reader takes it: 32-bit when some pixel is not opaque, else 24-bit.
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
inline T_Rgba Rgba_FromUnits(float r, float g, float b, float a = 1.0f)
{
    return {Byte_FromUnit(r), Byte_FromUnit(g), Byte_FromUnit(b), Byte_FromUnit(a)};
}

// A picture painted by paint(u, v) at every pixel's centre, u and v in [0, 1) from the top-left.
template <typename Paint>
CImage Image_Paint(unsigned width, unsigned height, Paint paint)
{
    CImage image(width, height);
    for (unsigned j = 0; j < height; ++j)
        for (unsigned i = 0; i < width; ++i)
            image.At(i, j) = paint((float(i) + 0.5f) / float(width), (float(j) + 0.5f) / float(height));
    return image;
}
