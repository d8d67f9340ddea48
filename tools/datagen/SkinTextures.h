// Textures of the skins: bark, foliage cards with alpha, rock, wood, walls, roofs, stone and water.
#pragma once

#include <cstdint>

#include "Image.h"

enum class E_Foliage {
    Broadleaf, // large dark leaves
    Birch      // small light leaves
};

// Opaque, tileable in both directions unless said otherwise.
CImage SkinTexture_Bark(uint64_t seed);
CImage SkinTexture_BirchBark(uint64_t seed);
CImage SkinTexture_Rock(uint64_t seed);
CImage SkinTexture_Wood(uint64_t seed);     // planks running along u
CImage SkinTexture_Plaster(uint64_t seed);
CImage SkinTexture_Tiles(uint64_t seed, bool slate); // roof courses, red clay or grey slate
CImage SkinTexture_Stone(uint64_t seed);    // dressed blocks in staggered courses
CImage SkinTexture_Water(uint64_t seed);

// Foliage cards, transparent around the leaves (alpha 0 or 255 but at the anti-aliased edges):
// a fir branch from its base at the left edge to its tip at the right, and round leaf clusters.
CImage SkinTexture_PineBranch(uint64_t seed);
CImage SkinTexture_Leaves(uint64_t seed, E_Foliage kind);
