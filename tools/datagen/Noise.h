// Fractal noise over stb_perlin: plain and ridged sums of octaves, optionally tileable.
#pragma once

// Sum of octaves of Perlin noise, each at twice the frequency and half the weight of the one before,
// normalised by the total weight: values lie roughly in [-0.7, 0.7]. With wrapX > 0 (a power of two)
// the first octave repeats every wrapX units in x and every finer octave repeats with it, so a picture
// sampled over [0, wrapX) tiles seamlessly; likewise wrapY in y (negative: the same as wrapX).
float Noise_Fbm(float x, float y, float z, int octaves, int wrapX = 0, int wrapY = -1);

// Ridged octaves (1 - |noise|)^2, each weighted by the crest beneath it: sharp crests in [0, 1].
float Noise_Ridged(float x, float y, float z, int octaves);
