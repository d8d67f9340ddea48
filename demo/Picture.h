// The start-up dialog's picture (resource 102): pixels 0xAARRGGBB, top row first, made at build time.
#pragma once

#include <cstdint>

extern const unsigned Demo_PictureWidth;
extern const unsigned Demo_PictureHeight;
extern const uint32_t Demo_PicturePixels[];
