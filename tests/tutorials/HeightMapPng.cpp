// Writes the height map tutorial 07 is tested with: 257 x 257 8-bit greyscale, rolling hills around
// a valley along z, as a terrain tool would export it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: HeightMapPng OUT.png\n");
        return 2;
    }
    const int side = 257;
    std::vector<unsigned char> grey(size_t(side) * side);
    for (int row = 0; row < side; row++)
        for (int col = 0; col < side; col++) {
            const double x = col / double(side - 1), z = row / double(side - 1);
            const double valley = std::fabs(x - 0.5) * 1.2;
            const double hills = 0.18 * std::sin(x * 19.0) * std::cos(z * 13.0) + 0.1 * std::sin(z * 31.0 + x * 7.0);
            const double h = std::fmin(1.0, std::fmax(0.0, 0.25 + valley + hills));
            grey[size_t(row) * side + col] = static_cast<unsigned char>(h * 255.0 + 0.5);
        }
    return stbi_write_png(argv[1], side, side, 1, grey.data(), side) ? 0 : 1;
}
