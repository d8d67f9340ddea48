// The data tree: folders, then one step per kind of content, each timed and reported on one line.
#include "DataTree.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include "FontAtlas.h"
#include "Ground.h"
#include "Landscape.h"
#include "Placement.h"
#include "SkinModels.h"
#include "Sprites.h"
#include "formats/ObjWriter.h"
#include "formats/ObjectListWriter.h"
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

// Writes a picture as TGA or BMP by the path's extension.
bool Image_Save(const CImage& image, const std::string& path)
{
    bool bmp = path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0;
    return File_Report(bmp ? image.Image_WriteBmp(path.c_str()) : image.Image_WriteTga(path.c_str()), path);
}

} // namespace

bool DataTree_Build(const T_DataTreeOptions& options)
{
    const std::string& root = options.Root;
    const uint64_t seed = options.Seed;
    const std::string base = root.back() == '/' ? root : root + "/";
    const std::string world = base + "World/", zone = world + "Zone_001/";
    const std::string globalObj = world + "gObj/", localObj = zone + "lObj/";
    const std::string sky = base + "Sky/", visual = base + "Visual/";
    for (const std::string& folder : {globalObj, localObj, sky, visual})
        if (!Folder_Make(folder))
            return false;

    std::unique_ptr<CLandscape> shaped; // made by the first step, read by the later ones
    std::vector<T_Step> steps = {
        {"zone", [&](std::string& detail) {
             shaped = std::make_unique<CLandscape>(seed);
             const CLandscape& land = *shaped;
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
             Ground_PaintColourMaps(*shaped, seed ^ 0x67726F756E64ull, size, withSnow, withoutSnow);
             CImage detailMap = Ground_PaintDetail(seed ^ 0x64657461696Cull, 256);
             detail = "!final.bmp, final.bmp 1024x1024; dm.bmp 256x256";
             return Image_Save(withSnow, base + "!final.bmp") && Image_Save(withoutSnow, base + "final.bmp") &&
                    Image_Save(detailMap, base + "dm.bmp");
         }},
        {"skins", [&](std::string& detail) {
             T_SkinSet set = Skins_Build(seed ^ 0x736B696E73ull);
             size_t triangles = 0;
             for (const T_SkinModel& m : set.Models) {
                 const std::string& folder = m.Folder == E_SkinFolder::Global ? globalObj : localObj;
                 if (!File_Report(Obj_Write(folder, m.Name, m.Mesh), folder + m.Name + ".obj"))
                     return false;
                 for (const T_ObjGroup& g : m.Mesh.Groups)
                     triangles += g.Indices.size() / 3;
             }
             for (const T_SkinPicture& p : set.Pictures)
                 if (!Image_Save(p.Picture, (p.Folder == E_SkinFolder::Global ? globalObj : localObj) + p.File))
                     return false;
             detail = std::to_string(set.Models.size()) + " OBJ models (" + std::to_string(triangles) +
                      " triangles), " + std::to_string(set.Pictures.size()) + " textures in gObj/ and lObj/";
             return true;
         }},
        {"objects", [&](std::string& detail) {
             std::vector<T_ObjectListEntry> objects = Objects_Place(*shaped, seed ^ 0x6F626A656374ull);
             std::string error;
             if (!ObjectList_Write((zone + "ObjList.dat").c_str(), objects, &error)) {
                 std::fprintf(stderr, "Quenta3DDataGen: cannot write %sObjList.dat: %s\n", zone.c_str(), error.c_str());
                 return false;
             }
             detail = std::to_string(objects.size()) + " objects in World/Zone_001/ObjList.dat";
             return true;
         }},
        {"sky layers", [&](std::string& detail) {
             detail = "Sky/Layer0.tga, Sky/Layer1.tga 512x512";
             return Image_Save(Sprite_PaintClouds(seed ^ 0x636C6F7564ull, 512, E_CloudKind::Heaped), sky + "Layer0.tga") &&
                    Image_Save(Sprite_PaintClouds(seed ^ 0x7665696Cull, 512, E_CloudKind::Veiled), sky + "Layer1.tga");
         }},
        {"font", [&](std::string& detail) {
             CImage atlas(1, 1);
             std::string error;
             if (!Font_PaintAtlas(options.Fonts, atlas, &error)) {
                 std::fprintf(stderr, "Quenta3DDataGen: %s\n", error.c_str());
                 return false;
             }
             detail = "Visual/Font1.tga 256x256 from " + options.Fonts.Text + " and " + options.Fonts.Wide;
             return Image_Save(atlas, visual + "Font1.tga");
         }},
        {"sprites", [&](std::string& detail) {
             detail = "Visual/mouse, stars, moon, SunFlare, splash, particle";
             return Image_Save(Sprite_PaintMouse(32), visual + "mouse.tga") &&
                    Image_Save(Sprite_PaintStar(16), visual + "stars.tga") &&
                    Image_Save(Sprite_PaintMoon(seed ^ 0x6D6F6F6Eull, 128), visual + "moon.tga") &&
                    Image_Save(Sprite_PaintSunFlare(128), visual + "SunFlare.tga") &&
                    Image_Save(Sprite_PaintSplash(seed ^ 0x73706C617368ull, 64), visual + "splash.tga") &&
                    Image_Save(Sprite_PaintParticle(32), visual + "particle.tga");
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
