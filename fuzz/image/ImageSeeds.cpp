// Writes the image fuzz target's seed files: one small image in every format it reads, and the
// damaged PNGs that once reached the decoder.
#include <cstdio>
#include <string>

#include "formats/ImageWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ImageSeeds <output folder>\n");
        return 2;
    }
    std::vector<uint32_t> pixels(5 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 3 == 0 ? 0xff000000u : 0x80000000u) | uint32_t(i * 0x102030u);
    const struct {
        E_ImageFormat Format;
        const char* Name;
    } seeds[] = {{E_ImageFormat::Tga, "seed.tga"},
                 {E_ImageFormat::TgaRle, "seed_rle.tga"},
                 {E_ImageFormat::Bmp, "seed.bmp"},
                 {E_ImageFormat::Png, "seed.png"}};
    for (const auto& seed : seeds) {
        const std::string path = std::string(argv[1]) + "/" + seed.Name;
        if (!File_Write(path, Image_Encode(seed.Format, 5, 3, pixels))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const struct {
        std::vector<uint8_t> Bytes;
        const char* Name;
    } regressions[] = {{Png_HugeSecondData(), "regression_png_idat_2gib.png"},
                       {Png_EmptyFirstData(), "regression_png_idat_empty_cut.png"},
                       {Png_InsertEmptyData(Image_Encode(E_ImageFormat::Png, 5, 3, pixels)),
                        "regression_png_idat_empty.png"}};
    for (const auto& regression : regressions) {
        const std::string path = std::string(argv[1]) + "/" + regression.Name;
        if (regression.Bytes.empty() || !File_Write(path, regression.Bytes)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
