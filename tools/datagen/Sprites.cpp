// Sky layers and sprites, painted from noise and simple shapes.
#include "Sprites.h"

#include <cmath>
#include <vector>

#include "Noise.h"
#include "Random.h"

namespace {

// A square picture painted by paint(x, y) at every pixel's centre, x and y in [-1, 1], y downward.
template <typename Paint>
CImage Image_PaintCentred(unsigned size, Paint paint)
{
    return Image_Paint(size, size, [&](float u, float v) { return paint(u * 2.0f - 1.0f, v * 2.0f - 1.0f); });
}

// Whether point (x, y) lies inside the closed polygon (even-odd rule).
bool Polygon_Contains(const std::vector<float>& xy, float x, float y)
{
    bool inside = false;
    size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = xy[i * 2], yi = xy[i * 2 + 1], xj = xy[j * 2], yj = xy[j * 2 + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

} // namespace

CImage Sprite_PaintClouds(uint64_t seed, unsigned size, E_CloudKind kind)
{
    CRandom random(seed);
    const float layer = random.Range(0.0f, 64.0f);
    const int period = 4;
    return Image_Paint(size, size, [&](float x, float y) {
        float u = x * period, v = y * period;
        float density, thickness;
        if (kind == E_CloudKind::Heaped) {
            float n = Noise_Fbm(u, v, layer, 6, period);
            density = SmoothStep(-0.08f, 0.28f, n);
            thickness = SmoothStep(0.10f, 0.45f, n);
        } else {
            // Four times finer across than along the wind; warping by a periodic field keeps it tileable.
            float warp = Noise_Fbm(u, v, layer + 9.0f, 3, period);
            float n = Noise_Fbm(u * 4.0f + 1.5f * warp, v + 0.5f * warp, layer, 5, period * 4, period);
            density = SmoothStep(0.02f, 0.35f, n) * 0.85f;
            thickness = SmoothStep(0.2f, 0.5f, n) * 0.5f;
        }
        float grey = 1.0f - 0.28f * thickness;
        return Rgba_FromUnits(grey, grey, grey * 1.02f, density);
    });
}

CImage Sprite_PaintMouse(unsigned size)
{
    // The arrow in units of a 32-pixel cell, tip at (1, 1) so that its outline fits the picture.
    const std::vector<float> arrow = {1.0f, 1.0f, 1.0f, 23.5f, 6.5f, 18.0f, 10.5f, 27.0f, 14.0f, 25.5f,
                                      10.0f, 16.5f, 17.5f, 16.5f};
    const float scale = 32.0f / float(size);
    const int samples = 4; // per axis, for smooth edges
    return Image_Paint(size, size, [&](float u, float v) {
        float left = u * float(size) - 0.5f, top = v * float(size) - 0.5f; // the pixel's corner
        int inner = 0, outer = 0;
        for (int sy = 0; sy < samples; ++sy) {
            for (int sx = 0; sx < samples; ++sx) {
                float x = (left + (sx + 0.5f) / samples) * scale, y = (top + (sy + 0.5f) / samples) * scale;
                if (!Polygon_Contains(arrow, x, y))
                    continue;
                ++outer;
                // Inside by more than the outline's width in every direction: the white face.
                const float w = 1.3f;
                if (Polygon_Contains(arrow, x - w, y - w * 0.6f) && Polygon_Contains(arrow, x + w, y) &&
                    Polygon_Contains(arrow, x, y + w) && Polygon_Contains(arrow, x - w * 0.4f, y - w))
                    ++inner;
            }
        }
        float cover = float(outer) / float(samples * samples);
        float face = outer ? float(inner) / float(outer) : 0.0f;
        return Rgba_FromUnits(face, face, face, cover);
    });
}

CImage Sprite_PaintStar(unsigned size)
{
    return Image_PaintCentred(size, [](float x, float y) {
        float core = std::exp(-(x * x + y * y) / 0.12f);
        float cross = std::exp(-x * x / 0.004f) + std::exp(-y * y / 0.004f);
        float glint = 0.35f * cross * (1.0f - std::fmin(1.0f, std::hypot(x, y)));
        return Rgba_FromUnits(1.0f, 1.0f, 1.0f, core + glint);
    });
}

CImage Sprite_PaintMoon(uint64_t seed, unsigned size)
{
    CRandom random(seed);
    const float layer = random.Range(0.0f, 64.0f);
    struct T_Crater {
        float x, y, r;
    };
    std::vector<T_Crater> craters;
    for (int k = 0; k < 18; ++k)
        craters.push_back({random.Range(-0.8f, 0.8f), random.Range(-0.8f, 0.8f), random.Range(0.03f, 0.12f)});

    const float radius = 0.94f, edge = 2.0f / float(size);
    return Image_PaintCentred(size, [&](float x, float y) {
        float r = std::hypot(x, y);
        float cover = 1.0f - SmoothStep(radius - edge, radius + edge, r);
        if (cover <= 0.0f)
            return T_Rgba{0, 0, 0, 0};
        float seas = SmoothStep(0.0f, 0.3f, Noise_Fbm(x * 1.6f + layer, y * 1.6f, 3.0f, 4));
        float grey = 0.86f - 0.25f * seas + 0.05f * Noise_Fbm(x * 12.0f, y * 12.0f, layer, 2);
        for (const T_Crater& c : craters) {
            float d = std::hypot(x - c.x, y - c.y) / c.r;
            if (d < 1.2f)
                grey += d < 1.0f ? -0.10f * (1.0f - d * d) : 0.06f * (1.2f - d) / 0.2f; // bowl and rim
        }
        float limb = std::sqrt(Clamp01(1.0f - (r / radius) * (r / radius)));
        grey *= 0.72f + 0.28f * limb;
        return Rgba_FromUnits(grey * cover, grey * cover, grey * 0.97f * cover, cover);
    });
}

CImage Sprite_PaintSunFlare(unsigned size)
{
    return Image_PaintCentred(size, [](float x, float y) {
        float r = std::hypot(x, y);
        float core = std::exp(-r * r / 0.006f);
        float halo = std::exp(-r * r / 0.08f) * 0.55f;
        float rays = std::pow(std::fabs(std::cos(std::atan2(y, x) * 6.0f)), 24.0f) * std::exp(-r / 0.35f) * 0.5f;
        float light = (core + halo + rays) * (1.0f - SmoothStep(0.8f, 1.0f, r)); // nothing reaches the edge
        return Rgba_FromUnits(light, light * 0.93f, light * 0.78f + core * 0.2f, light);
    });
}

CImage Sprite_PaintSplash(uint64_t seed, unsigned size)
{
    CRandom random(seed);
    struct T_Drop {
        float x, y, r;
    };
    std::vector<T_Drop> drops;
    for (int k = 0; k < 9; ++k) {
        float angle = float(k) / 9.0f * 6.2831853f + random.Range(-0.2f, 0.2f);
        float distance = random.Range(0.55f, 0.8f);
        drops.push_back({distance * std::cos(angle), distance * std::sin(angle), random.Range(0.06f, 0.11f)});
    }
    return Image_PaintCentred(size, [&](float x, float y) {
        float ring = std::exp(-std::pow((std::hypot(x, y) - 0.42f) / 0.08f, 2.0f)) * 0.9f;
        float drop = 0.0f;
        for (const T_Drop& d : drops)
            drop = std::fmax(drop, 1.0f - SmoothStep(d.r * 0.6f, d.r, std::hypot(x - d.x, y - d.y)));
        float cover = std::fmax(ring, drop);
        return Rgba_FromUnits(0.82f * cover, 0.88f * cover, cover, cover);
    });
}

CImage Sprite_PaintParticle(unsigned size)
{
    return Image_PaintCentred(size, [](float x, float y) {
        float r2 = x * x + y * y;
        float a = std::exp(-r2 / 0.18f) * (1.0f - SmoothStep(0.8f, 1.0f, std::sqrt(r2)));
        // The fountain blends by the inverse source colour with no alpha test: the colour must fade
        // with the alpha or the sprite's clear corners darken what lies behind them.
        return Rgba_FromUnits(a, a, a, a);
    });
}
