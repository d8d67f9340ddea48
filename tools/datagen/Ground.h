// Ground textures: the zone's colour maps (with and without snow) and the grey detail texture.
#pragma once

#include <cstdint>

#include "Image.h"
#include "Landscape.h"

// Colour maps of size x size pixels over the whole zone (512 units): pixel column i covers x from
// i * 512 / size, row j covers z from j * 512 / size (row 0, the top of the picture, at z = 0, as the
// terrain's texture coordinate v = z / 512 addresses it). withoutSnow differs only where snow lies.
void Ground_PaintColourMaps(const CLandscape& land, uint64_t seed, unsigned size, CImage& withSnow,
                            CImage& withoutSnow);

// Tileable grey noise around mid-grey (128), for a detail stage that adds it signed.
CImage Ground_PaintDetail(uint64_t seed, unsigned size);
