// Sky layers and sprites: cloud layers, mouse pointer, star, moon, sun flare, rain splash, particle.
#pragma once

#include <cstdint>

#include "Image.h"

enum class E_CloudKind {
    Heaped, // rounded heaps of cloud with clear sky between
    Veiled  // thin streaks drawn out by the wind
};

// Tileable white clouds of size x size pixels; alpha carries their cover, grey their thickness.
CImage Sprite_PaintClouds(uint64_t seed, unsigned size, E_CloudKind kind);
// Arrow pointer, tip near the top-left corner (pixel 1, 1 of a 32-pixel picture): white with a black outline, transparent around it.
CImage Sprite_PaintMouse(unsigned size);
// A soft white point with a faint cross glint, alpha falling off from the centre.
CImage Sprite_PaintStar(unsigned size);
// Sprites drawn with SRCALPHA/INVSRCCOLOR blending (moon, splash, particle) fade their colour with
// their alpha, so their transparent texels leave what lies behind untouched.
// The full moon: a grey disc with darker seas and craters, transparent outside the disc.
CImage Sprite_PaintMoon(uint64_t seed, unsigned size);
// Sun glow for additive drawing: a white core, a warm halo and rays, black outside.
CImage Sprite_PaintSunFlare(unsigned size);
// A rain splash: a ring of droplets, light blue-white, transparent elsewhere.
CImage Sprite_PaintSplash(uint64_t seed, unsigned size);
// A soft round particle: white at the centre, colour and alpha falling off smoothly to the rim.
CImage Sprite_PaintParticle(unsigned size);
