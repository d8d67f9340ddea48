// Pixel-test helpers of the sky folder: a saved frame read back from its PNG, and world points projected onto it.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "core/Renderer.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

struct T_Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xFFRRGGBB, top row first
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[size_t(y) * width + x];
    }
};

inline bool Image_Load(const std::string& path, T_Image* image)
{
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &image->width, &image->height, &channels, 3);
    if (!data)
        return false;
    image->pixels.resize(size_t(image->width) * image->height);
    for (size_t i = 0; i < image->pixels.size(); i++)
        image->pixels[i] = 0xFF000000u | data[3 * i] << 16 | data[3 * i + 1] << 8 | data[3 * i + 2];
    stbi_image_free(data);
    return true;
}

// Pixel of world point p under view and projection (world identity) on a width x height frame; false when
// it lies behind the eye or off the frame.
inline bool Image_Project(const D3DMATRIX& view, const D3DMATRIX& projection, T_Vector3D p, unsigned width,
                          unsigned height, int* x, int* y)
{
    double v[4], c[4];
    const double in[4] = {p.x, p.y, p.z, 1.0};
    for (int col = 0; col < 4; col++)
        v[col] = in[0] * view.m[0][col] + in[1] * view.m[1][col] + in[2] * view.m[2][col] + in[3] * view.m[3][col];
    for (int col = 0; col < 4; col++)
        c[col] = v[0] * projection.m[0][col] + v[1] * projection.m[1][col] + v[2] * projection.m[2][col] +
                 v[3] * projection.m[3][col];
    if (c[3] <= 0)
        return false;
    *x = int(std::floor((c[0] / c[3] + 1) / 2 * width));
    *y = int(std::floor((1 - c[1] / c[3]) / 2 * height));
    return *x >= 0 && *y >= 0 && *x < int(width) && *y < int(height);
}

// The same under the view and projection the device holds now.
inline bool Image_Project(IDirect3DDevice9* device, T_Vector3D p, unsigned width, unsigned height, int* x, int* y)
{
    D3DMATRIX view, projection;
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    return Image_Project(view, projection, p, width, height, x, y);
}
