// Textures of the skins, painted from noise and simple patterns.
#include "SkinTextures.h"

#include <cmath>

#include "Noise.h"
#include "Random.h"

namespace {

struct T_Course {
    float Edge; // distance to the nearest joint, in cell heights
    int Cell;   // a number per cell, for its own shade
};

// Staggered courses: rows of cols cells, every other row shifted by half a cell (bricks, tiles).
T_Course Course_At(float u, float v, int rows, int cols)
{
    float y = v * rows;
    int row = int(std::floor(y));
    float x = u * cols + (row % 2 ? 0.5f : 0.0f);
    int col = int(std::floor(x));
    float fx = x - col, fy = y - row;
    float edge = std::fmin(std::fmin(fx, 1.0f - fx) * float(rows) / float(cols), std::fmin(fy, 1.0f - fy));
    return {edge, (row * 31 + ((col % cols) + cols) % cols) * 17};
}

float Cell_Shade(int cell)
{
    return float((cell * 2654435761u) >> 24) / 255.0f; // 0..1, fixed per cell
}

T_Rgba Shade(float r, float g, float b, float f)
{
    return Rgba_FromUnits(r * f, g * f, b * f);
}

// Blends a leaf or needle colour into a pixel by its coverage, keeping the alpha of the most covering.
void Pixel_Cover(CImage& image, int x, int y, float cover, float r, float g, float b)
{
    if (x < 0 || y < 0 || x >= int(image.Width) || y >= int(image.Height) || cover <= 0.0f)
        return;
    T_Rgba& p = image.At(unsigned(x), unsigned(y));
    float a = p.a / 255.0f;
    float t = a > 0.0f ? cover : 1.0f;
    p.r = Byte_FromUnit(Mix(p.r / 255.0f, r, t));
    p.g = Byte_FromUnit(Mix(p.g / 255.0f, g, t));
    p.b = Byte_FromUnit(Mix(p.b / 255.0f, b, t));
    p.a = Byte_FromUnit(std::fmax(a, cover));
}

// A filled ellipse centred at (cx, cy) pixels, semi-axes a along angle and b across, with smooth edges.
void Ellipse_Fill(CImage& image, float cx, float cy, float a, float b, float angle, float r, float g, float bl,
                  float shading)
{
    float c = std::cos(angle), s = std::sin(angle);
    int x0 = int(cx - a - 1), x1 = int(cx + a + 1), y0 = int(cy - a - 1), y1 = int(cy + a + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float along = (dx * c + dy * s) / a, across = (-dx * s + dy * c) / b;
            float d = std::sqrt(along * along + across * across);
            float cover = Clamp01((1.0f - d) * b * 1.2f); // about one pixel of soft edge
            float light = 1.0f + shading * (along * 0.3f - std::fabs(across) * 0.4f);
            Pixel_Cover(image, x, y, cover, r * light, g * light, bl * light);
        }
    }
}

} // namespace

CImage SkinTexture_Bark(uint64_t seed)
{
    float layer = CRandom(seed).Range(0.0f, 50.0f);
    return Image_Paint(128, 256, [&](float u, float v) {
        float furrows = Noise_Ridged(u * 8.0f + layer, v * 1.5f, layer, 3); // long vertical ridges
        float grain = Noise_Fbm(u * 16.0f, v * 16.0f, layer, 3, 16);
        float f = 0.55f + 0.55f * std::pow(1.0f - Clamp01(furrows), 1.5f) + 0.12f * grain;
        return Shade(0.36f, 0.27f, 0.19f, f);
    });
}

CImage SkinTexture_BirchBark(uint64_t seed)
{
    float layer = CRandom(seed).Range(0.0f, 50.0f);
    return Image_Paint(128, 256, [&](float u, float v) {
        float dashes = Noise_Fbm(u * 4.0f, v * 32.0f, layer, 3, 4, 32);
        float dark = SmoothStep(0.22f, 0.30f, dashes);
        float tint = 0.94f + 0.06f * Noise_Fbm(u * 8.0f, v * 8.0f, layer + 3.0f, 2, 8);
        return Rgba_FromUnits(Mix(0.88f, 0.12f, dark) * tint, Mix(0.86f, 0.11f, dark) * tint, Mix(0.80f, 0.10f, dark) * tint);
    });
}

CImage SkinTexture_Rock(uint64_t seed)
{
    float layer = CRandom(seed).Range(0.0f, 50.0f);
    return Image_Paint(128, 128, [&](float u, float v) {
        float body = Noise_Fbm(u * 4.0f, v * 4.0f, layer, 5, 4);
        float cracks = SmoothStep(0.02f, 0.0f, std::fabs(Noise_Fbm(u * 8.0f, v * 8.0f, layer + 7.0f, 2, 8)));
        float moss = SmoothStep(0.15f, 0.35f, Noise_Fbm(u * 2.0f, v * 2.0f, layer + 13.0f, 3, 2));
        float f = (0.78f + 0.45f * body) * (1.0f - 0.35f * cracks);
        return Rgba_FromUnits(Mix(0.50f, 0.34f, moss) * f, Mix(0.48f, 0.40f, moss) * f, Mix(0.45f, 0.24f, moss) * f);
    });
}

CImage SkinTexture_Wood(uint64_t seed)
{
    float layer = CRandom(seed).Range(0.0f, 50.0f);
    return Image_Paint(128, 128, [&](float u, float v) {
        T_Course plank = Course_At(u, v, 4, 1);
        float grain = std::sin((v * 4.0f + 0.3f * Noise_Fbm(u * 4.0f, v * 4.0f, layer, 3, 4)) * 40.0f);
        float f = (0.8f + 0.1f * grain + 0.15f * Cell_Shade(plank.Cell)) * (0.55f + 0.45f * SmoothStep(0.0f, 0.06f, plank.Edge));
        return Shade(0.52f, 0.36f, 0.22f, f);
    });
}

CImage SkinTexture_Plaster(uint64_t seed)
{
    float layer = CRandom(seed).Range(0.0f, 50.0f);
    return Image_Paint(128, 128, [&](float u, float v) {
        float f = 0.93f + 0.10f * Noise_Fbm(u * 8.0f, v * 8.0f, layer, 4, 8);
        return Shade(0.88f, 0.82f, 0.68f, f);
    });
}

CImage SkinTexture_Tiles(uint64_t seed, bool slate)
{
    float layer = CRandom(seed).Range(0.0f, 50.0f);
    return Image_Paint(128, 128, [&](float u, float v) {
        T_Course tile = Course_At(u, v, 4, 4);
        float fy = v * 4.0f - std::floor(v * 4.0f);
        float f = (0.75f + 0.25f * fy) * (0.85f + 0.2f * Cell_Shade(tile.Cell)); // lower edges catch the light
        f *= 0.45f + 0.55f * SmoothStep(0.0f, 0.05f, tile.Edge);
        f *= 0.95f + 0.08f * Noise_Fbm(u * 16.0f, v * 16.0f, layer, 2, 16);
        return slate ? Shade(0.36f, 0.38f, 0.42f, f) : Shade(0.68f, 0.30f, 0.20f, f);
    });
}

CImage SkinTexture_Stone(uint64_t seed)
{
    float layer = CRandom(seed).Range(0.0f, 50.0f);
    return Image_Paint(128, 128, [&](float u, float v) {
        T_Course block = Course_At(u, v, 2, 2);
        float f = (0.82f + 0.18f * Cell_Shade(block.Cell)) * (0.5f + 0.5f * SmoothStep(0.0f, 0.04f, block.Edge));
        f *= 0.9f + 0.2f * Noise_Fbm(u * 8.0f, v * 8.0f, layer, 3, 8);
        return Shade(0.62f, 0.60f, 0.55f, f);
    });
}

CImage SkinTexture_Water(uint64_t seed)
{
    float layer = CRandom(seed).Range(0.0f, 50.0f);
    return Image_Paint(128, 128, [&](float u, float v) {
        float ripple = Noise_Fbm(u * 4.0f, v * 4.0f, layer, 4, 4);
        float light = SmoothStep(0.15f, 0.35f, ripple);
        return Rgba_FromUnits(0.16f + 0.3f * light, 0.32f + 0.3f * light, 0.42f + 0.25f * light);
    });
}

CImage SkinTexture_PineBranch(uint64_t seed)
{
    CRandom random(seed);
    const unsigned width = 256, height = 128;
    CImage image(width, height, {26, 60, 30, 0});
    // Needles fan out from the twig along the branch; the branch narrows toward its tip. They are
    // dense and thick enough that the smaller mipmap levels keep the branch above the alpha test.
    for (int i = 0; i < 420; ++i) {
        float s = random.Range(0.02f, 0.97f);
        float half = 0.46f * (1.0f - 0.65f * s) * random.Range(0.6f, 1.0f); // half-width at s, in heights
        float side = (i % 2) ? 1.0f : -1.0f;
        float x0 = s * width, y0 = height * 0.5f;
        float x1 = x0 + half * height * random.Range(0.5f, 0.9f), y1 = y0 + side * half * height;
        float shade = random.Range(0.75f, 1.1f);
        int steps = int(std::hypot(x1 - x0, y1 - y0));
        for (int k = 0; k <= steps; ++k) {
            float t = steps ? float(k) / float(steps) : 0.0f;
            float light = shade * (0.8f + 0.35f * t);
            Ellipse_Fill(image, Mix(x0, x1, t), Mix(y0, y1, t), 2.2f, 2.2f, 0.0f, 0.11f * light, 0.27f * light,
                         0.13f * light, 0.0f);
        }
    }
    // The twig itself.
    for (unsigned x = 0; x < width * 97 / 100; ++x) {
        float thickness = 2.2f * (1.0f - 0.7f * float(x) / float(width));
        for (int y = int(height / 2 - thickness - 1); y <= int(height / 2 + thickness + 1); ++y)
            Pixel_Cover(image, int(x), y, Clamp01(thickness + 0.5f - std::fabs(y + 0.5f - height * 0.5f)), 0.32f, 0.22f, 0.14f);
    }
    return image;
}

CImage SkinTexture_Leaves(uint64_t seed, E_Foliage kind)
{
    CRandom random(seed);
    const unsigned size = 256;
    const bool birch = kind == E_Foliage::Birch;
    const float base[3] = {birch ? 0.38f : 0.17f, birch ? 0.55f : 0.36f, birch ? 0.16f : 0.10f};
    CImage image(size, size, {Byte_FromUnit(base[0]), Byte_FromUnit(base[1]), Byte_FromUnit(base[2]), 0});
    const int count = birch ? 700 : 420;
    const float length = birch ? 7.0f : 11.0f;
    // Leaves gather in a round cluster, denser toward its middle and thinning out to ragged edges.
    for (int i = 0; i < count; ++i) {
        float angle = random.Range(0.0f, 6.2831853f);
        float radius = std::sqrt(random.Unit()) * 0.46f * size;
        float cx = size * 0.5f + radius * std::cos(angle), cy = size * 0.5f + radius * std::sin(angle);
        float shade = random.Range(0.7f, 1.15f) * (1.0f - 0.3f * (cy / size)); // darker toward the bottom
        float jitter = random.Range(-0.08f, 0.08f);
        Ellipse_Fill(image, cx, cy, length * random.Range(0.8f, 1.2f), length * 0.45f, random.Range(0.0f, 6.2831853f),
                     (base[0] + jitter) * shade, (base[1] + jitter) * shade, base[2] * shade, 0.6f);
    }
    return image;
}
