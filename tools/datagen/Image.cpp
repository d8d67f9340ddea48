// CImage: pixel storage and its file writers over stb_image_write.
#include "Image.h"

#include <algorithm>

#include <stb_image_write.h>

CImage::CImage(unsigned width, unsigned height, T_Rgba fill)
    : Width(width), Height(height), Pixels(size_t(width) * height, fill)
{
}

namespace {

std::vector<uint8_t> Pixels_Rgb(const std::vector<T_Rgba>& pixels)
{
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[i * 3 + 0] = pixels[i].r;
        rgb[i * 3 + 1] = pixels[i].g;
        rgb[i * 3 + 2] = pixels[i].b;
    }
    return rgb;
}

} // namespace

bool CImage::Image_WriteTga(const char* path) const
{
    stbi_write_tga_with_rle = 0;
    bool opaque = std::all_of(Pixels.begin(), Pixels.end(), [](const T_Rgba& p) { return p.a == 255; });
    if (opaque)
        return stbi_write_tga(path, int(Width), int(Height), 3, Pixels_Rgb(Pixels).data()) != 0;
    return stbi_write_tga(path, int(Width), int(Height), 4, Pixels.data()) != 0;
}

bool CImage::Image_WriteBmp(const char* path) const
{
    return stbi_write_bmp(path, int(Width), int(Height), 3, Pixels_Rgb(Pixels).data()) != 0;
}

bool CImage::Image_WritePng(const char* path) const
{
    return stbi_write_png(path, int(Width), int(Height), 4, Pixels.data(), int(Width * 4)) != 0;
}
