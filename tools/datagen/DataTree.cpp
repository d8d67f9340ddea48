// The data tree: folders, then one step per kind of content, each timed and reported on one line.
#include "DataTree.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "Ground.h"
#include "Landscape.h"
#include "formats/ZoneWriter.h"

namespace {

struct T_Step {
    const char* Name;
    std::function<bool(std::string& detail)> Run; // false on a write failure; detail for the log line
};

bool Folder_Make(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        std::fprintf(stderr, "Quenta3DDataGen: cannot create %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool File_Report(bool written, const std::string& path)
{
    if (!written)
        std::fprintf(stderr, "Quenta3DDataGen: cannot write %s\n", path.c_str());
    return written;
}

} // namespace

bool DataTree_Build(const std::string& root, uint64_t seed)
{
    const std::string base = root.back() == '/' ? root : root + "/";
    const std::string world = base + "World/", zone = world + "Zone_001/";
    const std::string globalObj = world + "gObj/", localObj = zone + "lObj/";
    const std::string sky = base + "Sky/", visual = base + "Visual/";
    for (const std::string& folder : {globalObj, localObj, sky, visual})
        if (!Folder_Make(folder))
            return false;

    CLandscape land(seed);
    std::vector<T_Step> steps = {
        {"zone", [&](std::string& detail) {
             std::vector<T_ZoneSector> sectors = Zone_FromHeightField(land.Field());
             char text[128];
             std::snprintf(text, sizeof(text), "%zu sectors, heights %.1f to %.1f", sectors.size(), land.Lowest(),
                           land.Highest());
             detail = text;
             return File_Report(Zone_Write((zone + "area.dat").c_str(), sectors), zone + "area.dat");
         }},
        {"ground textures", [&](std::string& detail) {
             const unsigned size = 1024;
             CImage withSnow(size, size), withoutSnow(size, size);
             Ground_PaintColourMaps(land, seed ^ 0x67726F756E64ull, size, withSnow, withoutSnow);
             CImage detailMap = Ground_PaintDetail(seed ^ 0x64657461696Cull, 256);
             detail = "!final.bmp, final.bmp 1024x1024; dm.bmp 256x256";
             return File_Report(withSnow.Image_WriteBmp((base + "!final.bmp").c_str()), base + "!final.bmp") &&
                    File_Report(withoutSnow.Image_WriteBmp((base + "final.bmp").c_str()), base + "final.bmp") &&
                    File_Report(detailMap.Image_WriteBmp((base + "dm.bmp").c_str()), base + "dm.bmp");
         }},
    };

    for (size_t i = 0; i < steps.size(); ++i) {
        auto begin = std::chrono::steady_clock::now();
        std::string detail;
        if (!steps[i].Run(detail))
            return false;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("[%zu/%zu] %s: %s (%.2f s)\n", i + 1, steps.size(), steps[i].Name, detail.c_str(), seconds);
        std::fflush(stdout);
    }
    return true;
}
