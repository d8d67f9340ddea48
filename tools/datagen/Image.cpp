// CImage: pixel storage and its file writers over stb_image_write.
#include "Image.h"

#include <stb_image_write.h>

CImage::CImage(unsigned width, unsigned height, T_Rgba fill)
    : Width(width), Height(height), Pixels(size_t(width) * height, fill)
{
}

bool CImage::Image_WriteTga(const char* path) const
{
    stbi_write_tga_with_rle = 0;
    return stbi_write_tga(path, int(Width), int(Height), 4, Pixels.data()) != 0;
}

bool CImage::Image_WriteBmp(const char* path) const
{
    std::vector<uint8_t> rgb(size_t(Width) * Height * 3);
    for (size_t i = 0; i < Pixels.size(); ++i) {
        rgb[i * 3 + 0] = Pixels[i].r;
        rgb[i * 3 + 1] = Pixels[i].g;
        rgb[i * 3 + 2] = Pixels[i].b;
    }
    return stbi_write_bmp(path, int(Width), int(Height), 3, rgb.data()) != 0;
}

bool CImage::Image_WritePng(const char* path) const
{
    return stbi_write_png(path, int(Width), int(Height), 4, Pixels.data(), int(Width * 4)) != 0;
}
