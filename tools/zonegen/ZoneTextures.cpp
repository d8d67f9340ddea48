// Base and detail textures painted for a height field.
#include "ZoneTextures.h"

#include <algorithm>
#include <cmath>

namespace {

struct T_Colour {
    float r, g, b;
};

T_Colour Colour_Mix(T_Colour a, T_Colour b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint8_t Byte_From(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Integer lattice hash to 0..1, wrapped at period so the noise tiles.
float Lattice(uint64_t seed, int x, int y, int period)
{
    uint64_t h = seed ^ (uint64_t(unsigned(x % period)) * 0x9E3779B97F4A7C15ull) ^
                 (uint64_t(unsigned(y % period)) * 0xC2B2AE3D27D4EB4Full);
    h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return float(h >> 40) / float(1ull << 24);
}

float ValueNoise(uint64_t seed, float x, float y, int period)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float tx = x - float(x0), ty = y - float(y0);
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const int wx = (x0 % period + period) % period, wy = (y0 % period + period) % period;
    const float a = Lattice(seed, wx, wy, period), b = Lattice(seed, wx + 1, wy, period);
    const float c = Lattice(seed, wx, wy + 1, period), d = Lattice(seed, wx + 1, wy + 1, period);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

} // namespace

T_Picture ZoneTexture_PaintBase(const T_ZoneHeightField& field, unsigned size, bool snow)
{
    T_Picture picture;
    picture.Width = picture.Height = size;
    picture.Rgb.resize(size_t(size) * size * 3);
    const unsigned side = field.Width * 16 + 1;
    const auto [lowest, highest] = std::minmax_element(field.Heights.begin(), field.Heights.end());
    const float low = *lowest, range = std::max(*highest - *lowest, 1e-3f);
    auto height = [&](int r, int c) {
        r = std::clamp(r, 0, int(side) - 1);
        c = std::clamp(c, 0, int(side) - 1);
        return field.Heights[size_t(r) * side + size_t(c)];
    };
    const T_Colour grass = {0.30f, 0.45f, 0.18f}, meadow = {0.45f, 0.50f, 0.25f};
    const T_Colour rock = {0.45f, 0.41f, 0.36f}, snowWhite = {0.93f, 0.94f, 0.97f};
    for (unsigned j = 0; j < size; ++j) {
        for (unsigned i = 0; i < size; ++i) {
            // Pixel (i, j) covers world x = (i + 0.5) * span / size, z likewise from the top row; the
            // field's samples lie 2 units apart.
            const float column = (float(i) + 0.5f) * ZONE_TEXTURE_SPAN / float(size) / 2.0f;
            const float row = (float(j) + 0.5f) * ZONE_TEXTURE_SPAN / float(size) / 2.0f;
            const int c = int(column), r = int(row);
            const float h = height(r, c);
            const float dx = (height(r, c + 1) - height(r, c - 1)) / 4.0f;
            const float dz = (height(r + 1, c) - height(r - 1, c)) / 4.0f;
            const float steep = std::sqrt(dx * dx + dz * dz);
            const float level = (h - low) / range;
            const float grain = ValueNoise(0x67726173ull, column / 3.0f, row / 3.0f, 1 << 20);
            T_Colour colour = Colour_Mix(grass, meadow, grain);
            colour = Colour_Mix(colour, rock, std::max((steep - 0.5f) * 2.0f, (level - 0.7f) * 4.0f));
            if (snow)
                colour = Colour_Mix(colour, snowWhite, (level - 0.85f) * 10.0f - steep);
            const float shade = 0.85f + 0.3f * grain;
            uint8_t* out = &picture.Rgb[(size_t(j) * size + i) * 3];
            out[0] = Byte_From(colour.r * shade);
            out[1] = Byte_From(colour.g * shade);
            out[2] = Byte_From(colour.b * shade);
        }
    }
    return picture;
}

T_Picture ZoneTexture_PaintDetail(uint64_t seed, unsigned size)
{
    T_Picture picture;
    picture.Width = picture.Height = size;
    picture.Rgb.resize(size_t(size) * size * 3);
    const int period = 16;
    for (unsigned j = 0; j < size; ++j)
        for (unsigned i = 0; i < size; ++i) {
            const float u = float(i) * period / float(size), v = float(j) * period / float(size);
            const float n = 0.6f * ValueNoise(seed, u, v, period) + 0.4f * ValueNoise(seed + 1, u * 4, v * 4, period * 4);
            const uint8_t grey = Byte_From(0.5f + (n - 0.5f) * 0.35f);
            uint8_t* out = &picture.Rgb[(size_t(j) * size + i) * 3];
            out[0] = out[1] = out[2] = grey;
        }
    return picture;
}
