// Texture patterns: plaster, bricks, planks, tiles, glass, sky, light map and checker.
#include "Textures.h"

#include <cmath>

#include "../datagen/Image.h"
#include "../datagen/Noise.h"

namespace {


float Grain(float u, float v, float scale, int octaves)
{
    return Noise_Fbm(u * scale, v * scale, 0.5f, octaves, int(scale));
}

float Plaster(float u, float v) { return 0.92f + 0.25f * Grain(u, v, 8, 4); }

float Bricks(float u, float v)
{
    const float rows = 8, columns = 4;
    const float row = std::floor(v * rows);
    const float x = u * columns + (std::fmod(row, 2.0f) == 0.0f ? 0.0f : 0.5f);
    const float fu = x - std::floor(x), fv = v * rows - row;
    const bool mortar = fu < 0.05f || fv < 0.1f;
    const float brick = 0.85f + 0.3f * Grain(u, v, 16, 3) + 0.1f * std::sin(row * 7.1f + std::floor(x) * 3.3f);
    return mortar ? 1.35f : brick;
}

float Planks(float u, float v)
{
    const float boards = 5;
    const float board = std::floor(u * boards);
    const float fu = u * boards - board;
    const float grain = 0.9f + 0.15f * std::sin((v * 24.0f + Grain(u, v, 4, 3) * 6.0f) * 3.14159f) +
                        0.08f * std::sin(board * 5.7f);
    return fu < 0.04f ? 0.55f : grain;
}

float Tiles(float u, float v)
{
    const float count = 4;
    const float fu = u * count - std::floor(u * count), fv = v * count - std::floor(v * count);
    const bool grout = fu < 0.04f || fv < 0.04f;
    return grout ? 0.6f : 1.0f + 0.06f * Grain(u, v, 8, 2);
}

float Glass(float u, float v) { return 1.0f + 0.15f * std::sin((u + v) * 12.566f) + 0.05f * Grain(u, v, 4, 2); }

float Sky(float, float v) { return 1.25f - 0.6f * v; }

float Checker(float u, float v) { return ((int(u * 8) + int(v * 8)) % 2) ? 1.0f : 0.6f; }

} // namespace

bool Texture_Write(const T_DescTexture& texture, const std::string& path, std::string* error)
{
    const struct {
        const char* name;
        float (*paint)(float, float);
    } patterns[] = {{"plaster", Plaster}, {"bricks", Bricks}, {"planks", Planks}, {"tiles", Tiles},
                    {"glass", Glass},     {"sky", Sky},       {"checker", Checker}};
    const float* c = texture.Color;
    CImage image(TEXTURE_SIZE, TEXTURE_SIZE);
    if (texture.Pattern == "lightmap") {
        // Alpha carries the light: 0.5 leaves the base texture as it is, above brightens, below darkens.
        image = Image_Paint(TEXTURE_SIZE, TEXTURE_SIZE, [&](float u, float v) {
            const float du = u - 0.5f, dv = v - 0.5f;
            const float light = 0.35f + 0.5f * std::exp(-(du * du + dv * dv) * 10.0f);
            return Rgba_FromUnits(c[0], c[1], c[2], light);
        });
    } else {
        float (*paint)(float, float) = nullptr;
        std::string known;
        for (const auto& p : patterns) {
            if (texture.Pattern == p.name)
                paint = p.paint;
            known += std::string(known.empty() ? "" : ", ") + p.name;
        }
        if (!paint) {
            *error = "unknown pattern \"" + texture.Pattern + "\" (known: " + known + ", lightmap)";
            return false;
        }
        image = Image_Paint(TEXTURE_SIZE, TEXTURE_SIZE, [&](float u, float v) {
            const float f = paint(u, v);
            return Rgba_FromUnits(c[0] * f, c[1] * f, c[2] * f, c[3]);
        });
    }
    if (!image.Image_WritePng(path.c_str())) {
        *error = path + ": cannot be written";
        return false;
    }
    return true;
}
