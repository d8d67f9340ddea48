// Build-time generator of the start-up dialog's picture: writes it as a C++ source of pixels.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

uint32_t Color_Mix(uint32_t a, uint32_t b, float t)
{
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    auto channel = [&](int shift) {
        const float ca = float((a >> shift) & 0xff), cb = float((b >> shift) & 0xff);
        return uint32_t(ca + (cb - ca) * t + 0.5f) << shift;
    };
    return 0xff000000u | channel(16) | channel(8) | channel(0);
}

// An evening landscape: sky from deep blue to amber, a low sun, two ranges of hills and a lake
// that mirrors the sky. Drawn at the picture control's pixel size so it shows unscaled.
std::vector<uint32_t> Picture_Draw(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    const float horizon = float(height) * 0.62f;
    const float sunX = float(width) * 0.7f, sunY = horizon - float(height) * 0.1f, sunR = float(height) * 0.09f;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const float fx = float(x), fy = float(y);
            const float far = horizon - float(height) * (0.14f + 0.06f * std::sin(fx * 0.045f) +
                                                         0.03f * std::sin(fx * 0.13f + 1.0f));
            const float near = horizon - float(height) * (0.05f + 0.05f * std::sin(fx * 0.021f + 2.0f) +
                                                          0.02f * std::sin(fx * 0.09f));
            const float mirroredY = fy < horizon ? fy : 2.0f * horizon - fy;
            uint32_t c = Color_Mix(0xff1b2a5c, 0xffe8a050, mirroredY / horizon);
            const float sunDistance = std::hypot(fx - sunX, mirroredY - sunY);
            if (sunDistance < sunR)
                c = 0xfffff2c0;
            else if (sunDistance < sunR * 2.5f)
                c = Color_Mix(0xfffff2c0, c, (sunDistance - sunR) / (sunR * 1.5f));
            if (fy < horizon) {
                if (fy > far)
                    c = Color_Mix(0xff4a3f5c, 0xff3a3048, (fy - far) / (horizon - far + 1.0f));
                if (fy > near)
                    c = 0xff23283a;
            } else {
                c = Color_Mix(c, 0xff101828, 0.35f + 0.4f * (fy - horizon) / (float(height) - horizon));
                if ((y + x / 9) % 7 == 0)
                    c = Color_Mix(c, 0xffffffff, 0.12f); // ripples
            }
            pixels[size_t(y) * size_t(width) + size_t(x)] = c;
        }
    return pixels;
}

} // namespace

// PictureGen <out.cpp> <width> <height>
int main(int argc, char** argv)
{
    const int width = argc == 4 ? std::atoi(argv[2]) : 0;
    const int height = argc == 4 ? std::atoi(argv[3]) : 0;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "usage: PictureGen <out.cpp> <width 1..4096> <height 1..4096>\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "PictureGen: %s cannot be written\n", argv[1]);
        return 1;
    }
    const std::vector<uint32_t> pixels = Picture_Draw(width, height);
    std::fprintf(out, "// The start-up dialog's picture, made by PictureGen at build time.\n#include \"Picture.h\"\n\n");
    std::fprintf(out, "const unsigned Demo_PictureWidth = %d;\nconst unsigned Demo_PictureHeight = %d;\n", width, height);
    std::fprintf(out, "const uint32_t Demo_PicturePixels[] = {");
    for (size_t i = 0; i < pixels.size(); i++)
        std::fprintf(out, "%s0x%08x,", i % 8 ? " " : "\n    ", unsigned(pixels[i]));
    std::fprintf(out, "\n};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
