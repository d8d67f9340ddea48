// Fractal noise over stb_perlin.
#include "Noise.h"

#include <cmath>

#include <stb_perlin.h>

#include "Image.h"

namespace {

// The wrap of octave i: the first octave's period doubled i times; 0 for none, and stb_perlin
// repeats every 256 lattice cells anyway.
int Octave_Period(int wrap, int octave)
{
    int period = wrap > 0 ? wrap << octave : 0;
    return period > 256 ? 0 : period;
}

} // namespace

float Noise_Fbm(float x, float y, float z, int octaves, int wrapX, int wrapY)
{
    if (wrapY < 0)
        wrapY = wrapX;
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f, scale = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * stb_perlin_noise3(x * scale, y * scale, z, Octave_Period(wrapX, i),
                                             Octave_Period(wrapY, i), 0);
        total += amplitude;
        amplitude *= 0.5f;
        scale *= 2.0f;
    }
    return sum / total;
}

float Noise_Ridged(float x, float y, float z, int octaves)
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f, weight = 1.0f, scale = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        float ridge = 1.0f - std::fabs(stb_perlin_noise3(x * scale, y * scale, z, 0, 0, 0));
        ridge *= ridge * weight;
        weight = Clamp01(ridge * 1.5f); // sharp crests carry finer crests, troughs stay smooth
        sum += amplitude * ridge;
        total += amplitude;
        amplitude *= 0.5f;
        scale *= 2.0f;
    }
    return sum / total;
}
