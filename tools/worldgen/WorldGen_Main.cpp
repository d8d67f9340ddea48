// Quenta3DWorldGen: builds an indoor world file, its textures and model files from a text description.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Description.h"
#include "House.h"
#include "Models.h"
#include "Textures.h"
#include "core/Logfile.h"
#include "core/Renderer.h"

namespace {

void Usage_Print(FILE* out)
{
    std::fprintf(out,
                 "usage: Quenta3DWorldGen --out DIR --description FILE [--name FILE]\n"
                 "Builds the world that FILE describes into DIR: its textures (PNG), its shapes as\n"
                 "model files, and the world file, which embeds the models it places.\n"
                 "  --out DIR          folder to write into (created when missing)\n"
                 "  --description FILE the description (see the sample house for every statement)\n"
                 "  --name FILE        the world file's name in DIR, default house.wld\n"
                 "  --help             this text\n");
}

int Fail(const std::string& problem)
{
    std::fprintf(stderr, "Quenta3DWorldGen: %s\n", problem.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out, descriptionPath, name = "house.wld";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage_Print(stdout);
            return 0;
        }
        std::string* value = arg == "--out" ? &out : arg == "--description" ? &descriptionPath
                                                   : arg == "--name"          ? &name
                                                                              : nullptr;
        if (!value || i + 1 >= argc || !*argv[i + 1]) {
            std::fprintf(stderr, "Quenta3DWorldGen: %s \"%s\"\n", value ? "a value is missing after" : "unknown argument",
                         arg.c_str());
            Usage_Print(stderr);
            return 2;
        }
        *value = argv[++i];
    }
    if (out.empty() || descriptionPath.empty()) {
        Usage_Print(stderr);
        return 2;
    }
    T_Description description;
    std::string error;
    if (!Description_Load(descriptionPath.c_str(), &description, &error)) {
        Fail(error);
        return 2; // bad input, as a wrong argument; 1 stays for output that cannot be made
    }
    std::error_code ignored;
    std::filesystem::create_directory(out, ignored);
    // Everything below is named relative to the world's folder, as the world refers to it.
    std::error_code entered;
    std::filesystem::current_path(out, entered);
    if (entered)
        return Fail(out + ": cannot be entered");

    for (const T_DescTexture& texture : description.Textures)
        if (!Texture_Write(texture, texture.File, &error))
            return Fail(error);
    for (const T_DescShape& shape : description.Shapes)
        if (!ModelFile_Write(shape.File.c_str(), Shape_Box(shape)))
            return Fail(shape.File + ": cannot be written");

    // The engine's model loader reads the model files back, on a recording device, or an off-screen
    // one where the build has no recording device (Windows).
    CLogfile log;
    char logPath[] = "WorldGen_Log.txt";
    log.Open(logPath);
    log.DeleteOnExit = true;
    CDX renderer;
    renderer.Logfile = &log;
    renderer.Device_UseRecording(true);
    D3DDISPLAYMODE mode = {64, 64, 60, D3DFMT_X8R8G8B8};
    if (!renderer.Device_Init(nullptr, 0, mode, false, false, 0)) {
        renderer.Device_UseRecording(false);
        if (!renderer.Device_Init(nullptr, 0, mode, false, false, 0))
            return Fail("neither a recording nor an off-screen device can start");
    }
    std::vector<T_ModelSource> models;
    for (const T_DescModel& m : description.Models) {
        T_ModelSource model;
        if (!Model_Import(renderer, m.File, &model, &error))
            return Fail(error);
        models.push_back(model);
    }
    renderer.Device_Release();

    T_WorldSource world;
    if (!House_Build(description, models, &world, &error))
        return Fail(descriptionPath + ": " + error);
    if (!WorldFile_Write(name.c_str(), world))
        return Fail(name + ": cannot be written");
    size_t triangles = 0, portals = 0;
    for (const T_WorldSourceSector& sector : world.Sectors) {
        portals += sector.Portals.size();
        for (const T_WorldSourceSurface& surface : sector.Surfaces)
            triangles += surface.Triangles.size();
    }
    std::printf("Quenta3DWorldGen: %s/%s: %zu sectors, %zu portals, %zu triangles, %zu models\n", out.c_str(),
                name.c_str(), world.Sectors.size(), portals, triangles, world.Models.size());
    return 0;
}
