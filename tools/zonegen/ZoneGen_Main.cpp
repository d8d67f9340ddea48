// Quenta3DZoneGen: a zone, its object list and ground textures from a greyscale PNG height map.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "HeightMap.h"
#include "ImageFile.h"
#include "ObjectPlan.h"
#include "SkinFiles.h"
#include "StagedFiles.h"
#include "ZoneTextures.h"

namespace {

constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_OUTPUT = 1;

void Usage_Print(FILE* out)
{
    std::fprintf(out,
        "usage: Quenta3DZoneGen --heightmap FILE.png --out DIR [options]\n"
        "Writes a zone for OutdoorDemo into DIR: World/Zone_001/area.dat and ObjList.dat,\n"
        "!final.bmp and final.bmp (base texture, with and without snow) and dm.bmp (detail).\n"
        "Run the demo on it with: OutdoorDemo --data DIR\n"
        "\n"
        "  --heightmap FILE     8- or 16-bit greyscale PNG, one sample per terrain vertex, 2 units\n"
        "                       apart; 16*2^k+1 samples a side (17, 33, ... 1025, 2049, 4097) is used\n"
        "                       as it is, other sizes from 17 to 4097 are resampled up to the next\n"
        "                       such size. The top row lies at z = 0, the left column at x = 0.\n"
        "  --out DIR            data folder to write (created when missing)\n"
        "  --height-scale S     world units from black to white, default 64\n"
        "  --height-offset H    height of black, default 0\n"
        "  --base FILE          base texture (PNG, BMP, TGA, JPEG); it covers 512 x 512 units with\n"
        "                       its top row at z = 0 and repeats beyond. Default: painted from the\n"
        "                       heights (grass, rock, snow on !final.bmp)\n"
        "  --detail FILE        detail texture, grey around 128 (added signed); default: noise\n"
        "  --objects FILE       object text, one object or rule a line ('#' starts a comment):\n"
        "                         place SKIN X Y Z [rotate RX RY RZ] [scale S]   (degrees)\n"
        "                         scatter N SKIN [slope S] [height A B] [seed K] [scale A B]\n"
        "                       scatter puts N objects where the ground is less steep than S degrees\n"
        "                       and between heights A and B, each turned at random about y; the same\n"
        "                       seed gives the same spots. The demo sets each object on the ground.\n"
        "  --skins DIR          folder of the OBJ skins the objects name: each is copied with its\n"
        "                       material library and textures into World/Zone_001/lObj/; a scaled\n"
        "                       object gets a scaled copy SKIN_s<percent>.obj. Without it, skins must\n"
        "                       already be in lObj/ or World/gObj/ and scale must be 1.\n"
        "  --demo-data DIR      copy the rest of a demo data tree (Sky/, Visual/, World/gObj/) from\n"
        "                       DIR, e.g. the folder of the installed or built OutdoorDemo; files\n"
        "                       already in --out are kept. OutdoorDemo needs these files too.\n"
        "  --help               this text\n"
        "\n"
        "Bad input (unreadable, not greyscale, too small, more than 65536 sectors, a bad object\n"
        "line) is refused with the file and reason, exit status 2, and nothing written. All files\n"
        "are written under temporary names and renamed when complete. Exit status 1: output failed.\n"
        "OutdoorDemo starts at x 280, z 180: zones of 257 samples a side and more contain it.\n");
}

int Input_Refuse(const std::string& file, const std::string& reason)
{
    std::fprintf(stderr, "Quenta3DZoneGen: %s: %s\n", file.c_str(), reason.c_str());
    return EXIT_BAD_INPUT;
}

bool Float_Parse(const char* text, float* out)
{
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text, &end);
    if (!*text || errno != 0 || *end != '\0' || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

struct T_ZoneGenOptions {
    std::string HeightMap, Out, Base, Detail, Objects, Skins, DemoData;
    float HeightScale = 64.0f;
    float HeightOffset = 0.0f;
};

// Every file below a demo data tree's Sky/, Visual/ and World/gObj/ not yet in out, staged.
bool DemoData_Stage(const std::string& from, const std::string& out, CStagedFiles* files, size_t* copied,
                    std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    if (!fs::is_directory(from, code)) {
        *error = "not a folder";
        return false;
    }
    for (const char* part : {"Sky", "Visual", "World/gObj"}) {
        const fs::path root = fs::path(from) / part;
        if (!fs::is_directory(root, code)) {
            *error = std::string("holds no ") + part + "/ folder (not a demo data tree)";
            return false;
        }
        for (fs::recursive_directory_iterator it(root, code), end; !code && it != end; it.increment(code)) {
            if (!it->is_regular_file(code))
                continue;
            const fs::path target = fs::path(out) / part / fs::relative(it->path(), root, code);
            if (fs::exists(target, code))
                continue;
            std::vector<uint8_t> bytes;
            if (!File_ReadAll(it->path().string().c_str(), &bytes, error)) {
                *error = it->path().string() + ": " + *error;
                return false;
            }
            files->Add(target.string(), std::move(bytes));
            ++*copied;
        }
        if (code) {
            *error = root.string() + ": " + code.message();
            return false;
        }
    }
    return true;
}

int ZoneGen_Run(const T_ZoneGenOptions& options)
{
    std::string error;
    T_HeightMap map;
    if (!HeightMap_Load(options.HeightMap.c_str(), &map, &error))
        return Input_Refuse(options.HeightMap, error);
    const unsigned sectorsPerSide = HeightMap_SectorsPerSide(map);
    const unsigned side = 16 * sectorsPerSide + 1;
    std::printf("Quenta3DZoneGen: %s: %u x %u samples, %u-bit\n", options.HeightMap.c_str(), map.Width, map.Height,
                map.Bits);
    if (map.Width != side || map.Height != side) {
        std::printf("Quenta3DZoneGen: %s: resampled from %u x %u to %u x %u samples (sides are 16*2^k+1)\n",
                    options.HeightMap.c_str(), map.Width, map.Height, side, side);
        map = HeightMap_Resample(map, side);
    }
    const T_ZoneHeightField field = HeightMap_ToField(map, options.HeightScale, options.HeightOffset);
    map.Samples = {};

    T_ObjectPlan plan;
    if (!options.Objects.empty()) {
        std::vector<uint8_t> bytes;
        if (!File_ReadAll(options.Objects.c_str(), &bytes, &error))
            return Input_Refuse(options.Objects, error);
        if (!ObjectPlan_Parse(std::string(bytes.begin(), bytes.end()), &plan, &error))
            return Input_Refuse(options.Objects, error);
    }
    T_Picture base, detail;
    if (!options.Base.empty() && !Picture_Load(options.Base.c_str(), &base, &error))
        return Input_Refuse(options.Base, error);
    if (!options.Detail.empty() && !Picture_Load(options.Detail.c_str(), &detail, &error))
        return Input_Refuse(options.Detail, error);

    const std::string out = options.Out.back() == '/' ? options.Out : options.Out + "/";
    const std::string zone = out + "World/Zone_001/";
    CStagedFiles files;
    std::vector<std::string> warnings;
    std::vector<float> scales;
    std::vector<T_ObjectListEntry> objects = ObjectPlan_Build(plan, field, &scales, &warnings);
    if (!Skins_Stage(options.Skins, zone + "lObj/", &objects, scales, &files, &warnings, &error))
        return Input_Refuse(options.Objects.empty() ? options.Skins : options.Objects, error);
    const std::string list = ObjectList_Format(objects, &error);
    if (list.empty())
        return Input_Refuse(options.Objects, error);
    size_t copied = 0;
    if (!options.DemoData.empty() && !DemoData_Stage(options.DemoData, out, &files, &copied, &error))
        return Input_Refuse(options.DemoData, error);

    {
        const std::vector<T_ZoneSector> sectors = Zone_FromHeightField(field);
        files.Add(zone + "area.dat", Zone_Serialize(sectors));
        std::printf("Quenta3DZoneGen: %zu sectors (%u x %u), %u x %u units\n", sectors.size(), sectorsPerSide,
                    sectorsPerSide, sectorsPerSide * ZONE_SECTOR_SIZE, sectorsPerSide * ZONE_SECTOR_SIZE);
    }
    files.Add(zone + "ObjList.dat", std::vector<uint8_t>(list.begin(), list.end()));
    if (base.Rgb.empty()) {
        files.Add(out + "!final.bmp", Picture_EncodeBmp(ZoneTexture_PaintBase(field, 1024, true)));
        files.Add(out + "final.bmp", Picture_EncodeBmp(ZoneTexture_PaintBase(field, 1024, false)));
    } else {
        std::vector<uint8_t> bytes = Picture_EncodeBmp(base);
        files.Add(out + "!final.bmp", bytes);
        files.Add(out + "final.bmp", std::move(bytes));
    }
    files.Add(out + "dm.bmp", Picture_EncodeBmp(detail.Rgb.empty() ? ZoneTexture_PaintDetail(7, 256) : detail));

    for (const std::string& warning : warnings)
        std::fprintf(stderr, "Quenta3DZoneGen: warning: %s\n", warning.c_str());
    if (!files.Commit(&error)) {
        std::fprintf(stderr, "Quenta3DZoneGen: %s\n", error.c_str());
        return EXIT_OUTPUT;
    }
    std::printf("Quenta3DZoneGen: %zu objects; %zu files written to %s (%zu from the demo data)\n", objects.size(),
                files.Count(), options.Out.c_str(), copied);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    T_ZoneGenOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage_Print(stdout);
            return 0;
        }
        std::string* text = arg == "--heightmap" ? &options.HeightMap
                            : arg == "--out"     ? &options.Out
                            : arg == "--base"    ? &options.Base
                            : arg == "--detail"  ? &options.Detail
                            : arg == "--objects" ? &options.Objects
                            : arg == "--skins"   ? &options.Skins
                            : arg == "--demo-data" ? &options.DemoData
                                                 : nullptr;
        float* number = arg == "--height-scale" ? &options.HeightScale
                        : arg == "--height-offset" ? &options.HeightOffset
                                                   : nullptr;
        if (!text && !number) {
            std::fprintf(stderr, "Quenta3DZoneGen: unknown argument \"%s\" (see --help)\n", arg.c_str());
            return EXIT_BAD_INPUT;
        }
        if (i + 1 >= argc || !*argv[i + 1]) {
            std::fprintf(stderr, "Quenta3DZoneGen: %s needs a value\n", arg.c_str());
            return EXIT_BAD_INPUT;
        }
        const char* value = argv[++i];
        if (text) {
            *text = value;
        } else if (!Float_Parse(value, number)) {
            std::fprintf(stderr, "Quenta3DZoneGen: %s wants a number, not \"%s\"\n", arg.c_str(), value);
            return EXIT_BAD_INPUT;
        }
    }
    if (options.HeightMap.empty() || options.Out.empty()) {
        std::fprintf(stderr, "Quenta3DZoneGen: --heightmap FILE and --out DIR are required (see --help)\n");
        return EXIT_BAD_INPUT;
    }
    return ZoneGen_Run(options);
}
