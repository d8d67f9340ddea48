// Fractal noise over stb_perlin: plain and ridged sums of octaves, optionally tileable.
#pragma once

// Sum of octaves of Perlin noise, each at twice the frequency and half the weight of the one before,
// normalised by the total weight: values lie roughly in [-0.7, 0.7]. With wrap > 0 (a power of two)
// the first octave repeats every wrap units in x and y and every finer octave repeats with it, so a
// picture sampled over [0, wrap) tiles seamlessly.
float Noise_Fbm(float x, float y, float z, int octaves, int wrap = 0);

// Ridged octaves (1 - |noise|)^2, each weighted by the crest beneath it: sharp crests in [0, 1].
float Noise_Ridged(float x, float y, float z, int octaves);
