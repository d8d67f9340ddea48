// Fuzz target: texture image bytes through the decoder Texture_AddToList uses.
#include <cstddef>
#include <cstdint>

#include "renderer/ImageLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    T_Image image;
    const char* error = nullptr;
    if (Image_Decode(data, size, &image, &error)) {
        // A decoded image is whole: every texel present, sides within the limit.
        if (image.Pixels.size() != size_t(image.Width) * image.Height || image.Width == 0 ||
            image.Width > IMAGE_MAX_SIDE || image.Height > IMAGE_MAX_SIDE)
            __builtin_trap();
    } else if (!error || !image.Pixels.empty()) {
        __builtin_trap();
    }
    return 0;
}
