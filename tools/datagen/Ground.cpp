// Ground textures: grass, soil, rock and snow by height and slope, the path and the plaza paving.
#include "Ground.h"

#include <cmath>

#include "Noise.h"
#include "Random.h"

namespace {

struct T_Colour {
    float r, g, b; // 0..1
};

T_Colour Colour_Mix(T_Colour a, T_Colour b, float t)
{
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}

T_Colour Colour_Scale(T_Colour c, float f)
{
    return {c.r * f, c.g * f, c.b * f};
}

T_Rgba Colour_Pixel(T_Colour c)
{
    return {Byte_FromUnit(c.r), Byte_FromUnit(c.g), Byte_FromUnit(c.b), 255};
}

const T_Colour LushGrass = {0.20f, 0.34f, 0.11f};
const T_Colour MeadowGrass = {0.33f, 0.47f, 0.17f};
const T_Colour DryGrass = {0.50f, 0.52f, 0.24f};
const T_Colour AlpineGrass = {0.36f, 0.40f, 0.24f};
const T_Colour Soil = {0.45f, 0.36f, 0.24f};
const T_Colour Rock = {0.47f, 0.45f, 0.42f};
const T_Colour DarkRock = {0.30f, 0.29f, 0.28f};
const T_Colour Snow = {0.93f, 0.95f, 0.98f};
const T_Colour PathSoil = {0.55f, 0.46f, 0.32f};
const T_Colour Paving = {0.62f, 0.60f, 0.56f};
const T_Colour Mortar = {0.36f, 0.34f, 0.31f};

// Paving of the plaza: rings of stones around the fountain.
T_Colour Plaza_Colour(float dx, float dz, float grain)
{
    float radius = std::hypot(dx, dz);
    float ring = radius / 1.6f;
    float stonesInRing = std::floor(ring) * 6.0f + 6.0f;
    float around = (std::atan2(dz, dx) / 6.2831853f + 0.5f) * stonesInRing + std::floor(ring) * 0.5f;
    float edge = std::fmin(std::fabs(ring - std::round(ring)) * 1.6f, std::fabs(around - std::round(around)) * 1.2f);
    T_Colour stone = Colour_Scale(Paving, 0.9f + 0.2f * grain);
    return Colour_Mix(Mortar, stone, SmoothStep(0.06f, 0.16f, edge));
}

} // namespace

void Ground_PaintColourMaps(const CLandscape& land, uint64_t seed, unsigned size, CImage& withSnow,
                            CImage& withoutSnow)
{
    CRandom random(seed);
    const float ox = random.Range(0.0f, 100.0f), oz = random.Range(0.0f, 100.0f);
    withSnow = CImage(size, size);
    withoutSnow = CImage(size, size);
    const float unitsPerPixel = CLandscape::Size / float(size);

    for (unsigned j = 0; j < size; ++j) {
        for (unsigned i = 0; i < size; ++i) {
            float x = (float(i) + 0.5f) * unitsPerPixel, z = (float(j) + 0.5f) * unitsPerPixel;
            float h = land.Grid_Height(x, z);
            float slope = 1.0f - land.Grid_Normal(x, z).y; // 0 flat, ~0.3 at 45 degrees
            float patches = Noise_Fbm(x / 60.0f + ox, z / 60.0f + oz, 1.5f, 4);
            float grain = Noise_Fbm(x / 3.0f + ox, z / 3.0f + oz, 7.5f, 2);

            // Grass by height: lush in the valley, meadow, drier patches, alpine higher up.
            T_Colour c = Colour_Mix(LushGrass, MeadowGrass, SmoothStep(2.0f, 9.0f, h + 4.0f * patches));
            c = Colour_Mix(c, DryGrass, SmoothStep(0.15f, 0.45f, patches) * 0.7f);
            c = Colour_Mix(c, AlpineGrass, SmoothStep(24.0f, 34.0f, h + 6.0f * patches));
            // Bare soil, then rock, as the ground steepens and rises.
            c = Colour_Mix(c, Soil, SmoothStep(0.08f, 0.16f, slope + 0.05f * patches));
            float rocky = std::fmax(SmoothStep(0.16f, 0.28f, slope), 0.85f * SmoothStep(30.0f, 42.0f, h + 5.0f * patches));
            c = Colour_Mix(c, Colour_Mix(Rock, DarkRock, Clamp01(0.5f + grain)), rocky);
            // Paths of trodden soil, and the paved plaza.
            c = Colour_Mix(c, PathSoil, (1.0f - SmoothStep(1.2f, 2.4f, land.Path_Distance(x, z) + grain)) * 0.9f);
            float dx = x - CLandscape::Fountain.x, dz = z - CLandscape::Fountain.z;
            float plaza = 1.0f - SmoothStep(CLandscape::PlazaRadius - 3.0f, CLandscape::PlazaRadius - 2.0f,
                                            std::hypot(dx, dz) + grain);
            if (plaza > 0.0f)
                c = Colour_Mix(c, Plaza_Colour(dx, dz, grain), plaza);
            c = Colour_Scale(c, 0.92f + 0.16f * grain);

            // Snow above the snow line where it can hold: not on the steepest rock.
            float snow = SmoothStep(38.0f, 43.0f, h + 4.0f * patches) * (1.0f - SmoothStep(0.30f, 0.45f, slope));
            T_Colour snowy = Colour_Mix(c, Colour_Scale(Snow, 0.96f + 0.06f * grain), snow);
            withSnow.At(i, j) = Colour_Pixel(snowy);
            withoutSnow.At(i, j) = Colour_Pixel(c);
        }
    }
}

CImage Ground_PaintDetail(uint64_t seed, unsigned size)
{
    CRandom random(seed);
    const float layer = random.Range(0.0f, 100.0f);
    CImage image(size, size);
    const int period = 8; // noise cells across the picture
    for (unsigned j = 0; j < size; ++j) {
        for (unsigned i = 0; i < size; ++i) {
            float u = float(i) / float(size) * period, v = float(j) / float(size) * period;
            float n = Noise_Fbm(u, v, layer, 4, period);
            uint8_t grey = Byte_FromUnit(0.5f + 0.22f * n);
            image.At(i, j) = {grey, grey, grey, 255};
        }
    }
    return image;
}
