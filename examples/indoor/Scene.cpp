// IndoorDemo's set-up: log, device, font, the world and its start view, input and clock.
#include "Indoor.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

T_Font Indoor_Font = {};

namespace {

// Whether anything stands at path; nothing is opened, so a FIFO there cannot block the search.
bool File_Exists(const std::string& path)
{
    std::error_code failure;
    return std::filesystem::exists(path, failure);
}

// relative in the log's folder, else beside the program.
std::string Data_Find(const char* relative)
{
    const std::string first = std::string(Path_Program) + relative;
    return File_Exists(first) ? first : std::string(Path_Binary) + relative;
}

// Loads the world from inside its own folder, where it names its textures and its models' textures.
bool World_LoadFrom(const std::string& path)
{
    char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, name[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
    _splitpath(path.c_str(), drive, dir, name, ext);
    const std::string folder = std::string(drive) + dir, file = std::string(name) + ext;
    char home[4096];
    if (!getcwd(home, sizeof(home)))
        home[0] = '\0';
    const bool entered = folder.empty() || chdir(folder.c_str()) == 0;
    std::snprintf(World.TextureFolder, sizeof(World.TextureFolder), "%s", entered ? "." : folder.c_str());
    std::string here = entered ? file : path;
    const bool loaded = World.Load(const_cast<char*>(""), &here[0], &Camera);
    if (entered && !folder.empty() && home[0] && chdir(home) != 0)
        std::fprintf(stderr, "IndoorDemo: cannot return to %s\n", home);
    return loaded;
}

} // namespace

bool Indoor_InitScene()
{
    char logPath[MAX_PATH + 32];
    std::snprintf(logPath, sizeof(logPath), "%sIndoorDemo_Log.txt", Path_Program);
    Logfile.Open(logPath);
    Renderer->Logfile = &Logfile;

    D3DDISPLAYMODE mode = {Indoor_Options.Width, Indoor_Options.Height, 60, D3DFMT_X8R8G8B8};
    if (!Renderer->Device_Init(Indoor_Options.Offscreen ? nullptr : Indoor_Window, 0, mode, false, false, 0)) {
        std::fprintf(stderr, "IndoorDemo: the device cannot start (see %s)\n", logPath);
        return false;
    }

    std::string fontPath = Data_Find("Visual/Font1.tga");
    Indoor_Font.Texture = Renderer->Texture_AddToList(&fontPath[0]);
    Renderer->Font_Create(&Indoor_Font, 32, 255, 16, 16, 18, 256, 256);

    World.SetRenderer(Renderer);
    World.SetWorldCamera(&Camera);
    World.UseMirrors = !Indoor_Options.NoMirrors;
    const std::string worldPath =
        Indoor_Options.WorldFile.empty() ? Data_Find("Indoor/house.wld") : Indoor_Options.WorldFile;
    if (!World_LoadFrom(worldPath)) {
        std::fprintf(stderr, "IndoorDemo: the world %s cannot be loaded (see %s)\n", worldPath.c_str(), logPath);
        return false;
    }
    Logfile.Print("World %s: %u sectors, %u materials, %u models, start sector %u\n", worldPath.c_str(),
                  World.SectorCount, World.MaterialCount, World.ModelCount, World.CamSector);

    Init_DInput(nullptr, Indoor_Window);
    Read_MousePosRelSC(Renderer->ScreenWidth / 2, Renderer->ScreenHeight / 2);
    Logfile.Print("Init complete\n");
    return true;
}
