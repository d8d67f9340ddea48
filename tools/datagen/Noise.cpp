// Fractal noise over stb_perlin.
#include "Noise.h"

#include <cmath>

#include <stb_perlin.h>

#include "Image.h"

float Noise_Fbm(float x, float y, float z, int octaves, int wrap)
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f, scale = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        int period = wrap > 0 ? wrap << i : 0;
        if (period > 256)
            period = 0; // stb_perlin repeats every 256 anyway
        sum += amplitude * stb_perlin_noise3(x * scale, y * scale, z, period, period, 0);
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
