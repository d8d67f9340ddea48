// Scene set-up: log, device, font, the loading frame, zone and objects, sky, weather, camera, clock,
// input and the GUI's screens.
#include "Demo.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "ObjectList.h"
#include "Overlay.h"

T_Font Demo_Font;

namespace {

char g_Path[MAX_PATH + 64]; // the path being formed
std::string g_Missing;      // the data the start-up could not load, below the program folder

// Notes path among the missing data unless loaded.
void Data_Note(bool loaded, const char* path)
{
    if (loaded)
        return;
    const size_t folder = std::strlen(Path_Program);
    g_Missing += g_Missing.empty() ? "" : ", ";
    g_Missing += std::strncmp(path, Path_Program, folder) == 0 ? path + folder : path;
}

char* Path_Make(const char* format, ...) __attribute__((format(printf, 1, 2)));
char* Path_Make(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_Path, sizeof(g_Path), format, args);
    va_end(args);
    return g_Path;
}

unsigned Texture_Load(const char* format, const char* folder)
{
    const unsigned texture = Renderer->Texture_AddToList(Path_Make(format, folder));
    Data_Note(texture != TEXTURE_NONE, g_Path);
    return texture;
}

// Sets every object of the zone's list on the ground and hangs it on its sector. A list that
// cannot be opened or read, and a skin that does not load, are logged and leave those objects out.
void Objects_Place(char* path)
{
    const char* fault = nullptr;
    FILE* file = File_OpenBounded(path, OBJECTLIST_MAX_BYTES, &fault);
    Data_Note(file != nullptr, path);
    if (!file) {
        Logfile.Print("Object list %s not loaded: %s; the zone has no objects\n", path, fault);
        return;
    }
    std::vector<T_ObjectListItem> items;
    ObjectList_Read(file, path, &items, &Logfile);
    std::fclose(file);
    unsigned placed = 0;
    for (T_ObjectListItem& item : items) {
        item.Position.y = Outdoor.Terrain_GetHeight(item.Position);
        CSkin* skin = SkinManager.AddSkinToList(item.Name);
        if (!skin) {
            Logfile.Print("Object list %s: skin \"%s\" not loaded, object skipped\n", path, item.Name);
            continue;
        }
        const int node = Outdoor.Get_BoundingQuad(&skin->BoundingData, &item.Position, &item.Rotation);
        Outdoor.Sector_sObj_Add(node, skin, item.Position, item.Rotation);
        placed++;
    }
    Logfile.Print("Objects placed: %u of %u\n", placed, unsigned(items.size()));
}

} // namespace

void Demo_InitScene()
{
    ShowCursor(FALSE);
    Outdoor.Link_Renderer(Renderer);
    Outdoor.SkyDome.Stars.Link_Renderer(Renderer);
    DemoGUI.SetRenderer(Renderer);

    Logfile.Open(Path_Make("%sRender_Log.txt", Path_Program));
    Outdoor.Link_Logfile(&Logfile);
    Renderer->Logfile = &Logfile;

    // Off-screen the main window is message-only; the renderer then makes its own hidden surface.
    HWND deviceWindow = Demo_Options.Offscreen ? nullptr : Demo_Window;
    Renderer->Device_Init(deviceWindow, Demo_Adapter, Renderer->DisplayModes[Demo_DisplayMode], Demo_Fullscreen,
                          Demo_VSync, Demo_Samples);

    DemoGUI.Font = &Demo_Font;
    DemoGUI.Text.Font = &Demo_Font;
    Demo_Font.Texture = Texture_Load("%sFont1.tga", Path_Visual);
    Renderer->Font_Create(&Demo_Font, 32, 255, 16, 16, 18, 256, 256);

    // The loading frame stays on screen while the zone and its objects load.
    Renderer->RenderFlag_Set(0, true);
    Renderer->ClearColor_Set(0, 0xff000000);
    Renderer->Render_Begin();
    Demo_DrawTitle(true, 0.0f, 0.0f);
    Renderer->Render_End();
    if (Demo_Options.Verbose) {
        // The trace keeps the loading frame as a picture: it is gone before any frame screenshot.
        static_cast<CDX*>(Renderer)->Screenshot_Save(Path_Make("%sLoading.png", Path_Program));
        Logfile.Print("Loading frame presented\n");
    }

    DemoGUI.Mouse_SetData(Texture_Load("%smouse.tga", Path_Visual), 20.0f, 20.0f);
    std::snprintf(DemoGUI.ProgramFolder, sizeof(DemoGUI.ProgramFolder), "%s", Path_Program);
    Outdoor.SkyDome.Create(Renderer);

    SkinManager.Link_Renderer(Renderer);
    std::snprintf(SkinManager.GlobalObjPath, sizeof(SkinManager.GlobalObjPath), "%.240sgObj%c", Path_World,
                  PATH_SEPARATOR);
    std::snprintf(SkinManager.LocalObjPath, sizeof(SkinManager.LocalObjPath), "%.240sZone_001%clObj%c", Path_World,
                  PATH_SEPARATOR, PATH_SEPARATOR);
    Data_Note(Outdoor.Zone_Load(Path_Make("%sZone_001%carea.dat", Path_World, PATH_SEPARATOR)), g_Path);
    Objects_Place(Path_Make("%sZone_001%cObjList.dat", Path_World, PATH_SEPARATOR));

    Init_DInput(Demo_Instance, Demo_Window);
    Read_MousePosRelSC(Renderer->ScreenWidth / 2, Renderer->ScreenHeight / 2);

    Outdoor.SkyDome.CloudTextures[0] = Texture_Load("%sLayer0.tga", Path_Sky);
    Outdoor.SkyDome.CloudTextures[1] = Texture_Load("%sLayer1.tga", Path_Sky);
    Outdoor.TerrainTexture = Texture_Load("%s!final.bmp", Path_Program);
    Outdoor.DetailTexture = Texture_Load("%sdm.bmp", Path_Program);

    Camera.SetPosition(280.0f, 10.0f, 180.0f);
    Demo_LastTick = GetTickCount();
    Demo_IntervalStart = Demo_LastTick;
    T_World_Time noon = {12, 0, 0};
    Outdoor.World_Time_Set(&noon);

    DemoGUI.Outdoor = &Outdoor;
    DemoGUI.Rain = &Rain;
    DemoGUI.Screens_Create();

    Particles.Init(200);
    Particles.SetRenderer(Renderer);
    Particles.SetTexture(Texture_Load("%sparticle.tga", Path_Visual));
    Particles.SetColor(0xff9090ff, 0, 200);
    Particles.Set_StartUP_Radial(T_Vector3D{413.5f, 16.55f, 170.9f}, 1.0f, 0.0f, 3.0f);

    Demo_SkyTick = GetTickCount();
    Outdoor.ViewDistance = 200.0f;
    Outdoor.SkyDome.CloudLayerOn[0] = true;
    Outdoor.SkyDome.CloudLayerOn[1] = true;

    Outdoor.SkyDome.Stars.Init(800);
    Outdoor.SkyDome.Stars.Set_StarTexture(Texture_Load("%sstars.tga", Path_Visual));
    Outdoor.SkyDome.Stars.Set_MoonTexture(Texture_Load("%smoon.tga", Path_Visual));
    Outdoor.SkyDome.SunTexture = Texture_Load("%sSunFlare.tga", Path_Visual);
    Outdoor.SkyDome.Sun_Update();

    Rain.Init(Renderer, 1000, 50);
    Rain.SplashTexture = Texture_Load("%ssplash.tga", Path_Visual);

    Logfile.Print("Init complete\n");
    // The demo runs without them, as the log says in detail; the console says what is missing.
    if (!g_Missing.empty())
        std::fprintf(stderr, "OutdoorDemo: data not loaded from %s (see Render_Log.txt): %s\n", Path_Program,
                     g_Missing.c_str());
    Demo_TitleStart = GetTickCount();
}
