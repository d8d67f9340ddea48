// Writes the seeds of the zone generator's fuzz targets: height maps of each accepted kind and some
// refused ones, and object texts.
#include <cstdio>
#include <string>
#include <vector>

#include "support/PngWrite.h"

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string dir = std::string(argv[1]) + "/";
    std::vector<uint16_t> wave(33 * 20);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = uint16_t((i * 2654435761u) >> 16);
    std::vector<uint8_t> cut = Png_Encode(17, 17, 8, 0, std::vector<uint16_t>(17 * 17, 100));
    cut.resize(cut.size() - 30);
    const bool ok =
        Png_WriteFile(dir + "grey8.png", Png_Encode(17, 17, 8, 0, std::vector<uint16_t>(17 * 17, 128))) &&
        Png_WriteFile(dir + "grey16.png", Png_Encode(33, 20, 16, 0, wave)) &&
        Png_WriteFile(dir + "greyalpha.png", Png_Encode(20, 20, 8, 4, std::vector<uint16_t>(800, 200))) &&
        Png_WriteFile(dir + "rgb.png", Png_Encode(17, 17, 8, 2, std::vector<uint16_t>(17 * 17 * 3, 9))) &&
        Png_WriteFile(dir + "cut.png", cut) &&
        Png_WriteFile(dir + "objects.txt", Text("place a.obj 1 2 3 rotate 0 90 0\n")) &&
        Png_WriteFile(dir + "scatter.txt", Text("# trees\nscatter 40 \"pine tree.obj\" slope 30 height -5 8 seed 3 "
                                                "scale 0.5 2\nplace rock.obj 10 0 10 scale 1.5\n"));
    return ok ? 0 : 1;
}
