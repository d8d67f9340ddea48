// OutdoorDemo's entry point: the global engine objects, the data folders, the start-up dialog, the
// window, the main loop and the orderly shutdown.
#include "CommandLine.h"
#include "Demo.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// The engine objects, constructed before the entry point in this order and destroyed after it in
// the reverse order (the log writes its closing line between them).
CDemoGUI DemoGUI;
CParticles Particles;
CRain Rain;
CLogfile Logfile;
CCamera Camera;
COutdoor Outdoor;
CCollide Collide; // never used further
CGras Gras; // never used further
CSkinManager SkinManager;

namespace {

const char kClassName[] = "ClassCode:175237";
const char kTitle[] = "Halvane TechDemo V1.0";

int g_ExitCode = 0; // WinMain's result carries no meaning; this is what scripts see

void Path_Form(char* out, const char* folder)
{
    std::snprintf(out, MAX_PATH, "%.*s%s%c", int(MAX_PATH - 16), Path_Program, folder, PATH_SEPARATOR);
}

void Demo_Shutdown()
{
    Close_DInput();
    Renderer->Device_Release();
    delete Renderer;
    Renderer = nullptr;
    ShowCursor(TRUE);
}

// The mode of the command line among the adapter's modes (32 bits first). A window or the off-screen
// device can take any size, so a size the adapter does not list becomes one more entry.
bool Mode_Choose(int count, std::string* error)
{
    int found = -1;
    for (int i = 0; i < count; i++) {
        const D3DDISPLAYMODE& mode = Renderer->DisplayModes[i];
        if (mode.Width != Demo_Options.Width || mode.Height != Demo_Options.Height)
            continue;
        const bool bits32 = mode.Format == D3DFMT_X8R8G8B8 || mode.Format == D3DFMT_A8R8G8B8;
        if (found < 0 || bits32)
            found = i;
        if (bits32)
            break;
    }
    if (found < 0 && Demo_Options.Fullscreen) {
        *error = "--mode " + std::to_string(Demo_Options.Width) + "x" + std::to_string(Demo_Options.Height) +
                 " is not a display mode of adapter " + std::to_string(Demo_Options.Adapter) + "; it offers:";
        for (int i = 0; i < count; i++)
            *error += " " + std::to_string(Renderer->DisplayModes[i].Width) + "x" +
                      std::to_string(Renderer->DisplayModes[i].Height);
        return false;
    }
    if (found < 0) {
        if (count >= int(RENDERER_MAX_DISPLAYMODES)) {
            *error = "the adapter lists too many display modes to add " + std::to_string(Demo_Options.Width) + "x" +
                     std::to_string(Demo_Options.Height);
            return false;
        }
        found = count;
        Renderer->DisplayModes[found] = D3DDISPLAYMODE{Demo_Options.Width, Demo_Options.Height, 60, D3DFMT_X8R8G8B8};
    }
    Demo_DisplayMode = found;
    return true;
}

} // namespace

void Demo_InitPaths()
{
    char module[MAX_PATH] = {};
    char drive[_MAX_DRIVE] = {};
    char dir[_MAX_DIR] = {};
    GetModuleFileName(Demo_Instance, module, MAX_PATH);
    _splitpath(module, drive, dir, nullptr, nullptr);
    std::snprintf(Path_Program, MAX_PATH, "%s%.*s", drive, int(MAX_PATH - 4), dir);
    if (!Demo_Options.DataFolder.empty())
        std::snprintf(Path_Program, MAX_PATH, "%s", Shim_GetProgramFolder());
    Path_Form(Path_Visual, "Visual");
    Path_Form(Path_Audio, "Audio");
    Path_Form(Path_Screens, "Screens");
    Path_Form(Path_Sky, "Sky");
    Path_Form(Path_World, "World");
}

bool Demo_ApplyOptions(std::string* error)
{
    const int adapters = Renderer->Adapter_GetCount();
    if (Demo_Options.Adapter >= adapters) {
        *error = "--adapter " + std::to_string(Demo_Options.Adapter) + ": there " +
                 (adapters == 1 ? "is 1 adapter" : "are " + std::to_string(adapters) + " adapters");
        return false;
    }
    Demo_Adapter = Demo_Options.Adapter;
    if (!Mode_Choose(Renderer->DisplayModes_Enum(Demo_Adapter), error))
        return false;
    const uint32_t format = Renderer->DisplayModes[Demo_DisplayMode].Format;
    if (Demo_Options.Samples && !Renderer->Multisample_IsSupported(Demo_Adapter, format, Demo_Options.Samples)) {
        *error = "--fsaa " + std::to_string(Demo_Options.Samples) + ": not supported; supported:";
        for (int samples = 0; samples <= 16; samples++)
            if (Renderer->Multisample_IsSupported(Demo_Adapter, format, samples))
                *error += " " + std::to_string(samples);
        return false;
    }
    Demo_Samples = uint8_t(Demo_Options.Samples);
    Demo_Fullscreen = Demo_Options.Fullscreen;
    Demo_VSync = Demo_Options.VSync;
    return true;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, char*, int show)
{
    Demo_Instance = instance;
    WNDCLASSEX windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Demo_WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    windowClass.hIconSm = LoadIcon(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(intptr_t(COLOR_MENUTEXT + 1));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kClassName;

    Demo_InitPaths();
    MEMORYSTATUS memory;
    GlobalMemoryStatus(&memory);
    const size_t memoryStart = memory.dwAvailPhys;

    Renderer = new CDX;
    Renderer->ViewWidth = 800.0f;
    Renderer->ViewHeight = 600.0f;

    bool chosen = false;
    if (Demo_Options.NoDialog) {
        std::string error;
        chosen = Demo_ApplyOptions(&error);
        if (!chosen) {
            std::fprintf(stderr, "OutdoorDemo: %s\n", error.c_str());
            g_ExitCode = 2;
        }
    } else {
        Demo_RegisterResources();
        const INT_PTR answer = DialogBox(instance, MAKEINTRESOURCE(IDD_STARTUP), nullptr, Demo_DialogProc);
        chosen = answer == IDOK;
        if (answer == -1) {
            std::fprintf(stderr, "OutdoorDemo: the start-up dialog cannot be shown: %s\n", Shim_GetLastError());
            g_ExitCode = 1;
        }
    }

    if (!chosen) {
        delete Renderer;
        Renderer = nullptr;
        ShowCursor(TRUE);
        PostQuitMessage(0);
    } else {
        RegisterClassEx(&windowClass);
        Renderer->ScreenWidth = uint16_t(Renderer->DisplayModes[Demo_DisplayMode].Width);
        Renderer->ScreenHeight = uint16_t(Renderer->DisplayModes[Demo_DisplayMode].Height);
        const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
        if (Demo_Options.Offscreen) {
            Demo_Window = CreateWindowEx(WS_EX_CLIENTEDGE, kClassName, kTitle, style, 0, 0, Renderer->ScreenWidth,
                                         Renderer->ScreenHeight, HWND_MESSAGE, nullptr, instance, nullptr);
        } else {
            const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - Renderer->ScreenWidth / 2;
            const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - Renderer->ScreenHeight / 2;
            Demo_Window = CreateWindowEx(WS_EX_CLIENTEDGE, kClassName, kTitle, style, x, y, Renderer->ScreenWidth,
                                         Renderer->ScreenHeight, nullptr, nullptr, instance, nullptr);
        }
        if (!Demo_Window) {
            std::fprintf(stderr, "OutdoorDemo: the window cannot be created: %s\n", Shim_GetLastError());
            delete Renderer;
            Renderer = nullptr;
            return g_ExitCode = 1;
        }
        ShowWindow(Demo_Window, show);
        UpdateWindow(Demo_Window);

        Demo_InitScene();
        Script_Feed(Demo_Script, 0);
        if (!Demo_Quit) {
            MSG msg;
            do {
                while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
                Demo_Update();
            } while (!Demo_Quit);
        }
        if (!Demo_Options.Screenshot.empty() &&
            !static_cast<CDX*>(Renderer)->Screenshot_Save(Demo_Options.Screenshot.c_str())) {
            std::fprintf(stderr, "OutdoorDemo: the screenshot %s cannot be written (see the log)\n",
                         Demo_Options.Screenshot.c_str());
            g_ExitCode = 1;
        }
        Demo_Shutdown();
    }

    GlobalMemoryStatus(&memory);
    Logfile.Print("\nMemory start : %u KByte\n", unsigned(memoryStart >> 10));
    Logfile.Print("\nMemory end   : %u KByte", unsigned(memory.dwAvailPhys >> 10));
    return g_ExitCode;
}

int main(int argc, char** argv)
{
    const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    std::string error;
    switch (Options_Parse(argc, argv, hasDisplay, &Demo_Options, &error)) {
    case OPTIONS_HELP:
        std::fputs(Options_Usage(), stdout);
        return 0;
    case OPTIONS_ERROR:
        std::fprintf(stderr, "OutdoorDemo: %s\nTry OutdoorDemo --help.\n", error.c_str());
        return 2;
    case OPTIONS_RUN:
        break;
    }
    if (!Demo_Options.DataFolder.empty()) {
        std::error_code failure;
        if (!std::filesystem::is_directory(Demo_Options.DataFolder, failure)) {
            std::fprintf(stderr, "OutdoorDemo: --data %s: no such folder\n", Demo_Options.DataFolder.c_str());
            return 2;
        }
        Shim_SetProgramFolder(Demo_Options.DataFolder.c_str());
    }
    // The longest path formed below the folder must fit a texture record's path.
    const size_t longest = sizeof("World/Zone_001/ObjList.dat") - 1;
    if (!Folder_Fits(Shim_GetProgramFolder(), longest, sizeof(T_TextureEntry::Path) - 1, &error)) {
        std::fprintf(stderr, "OutdoorDemo: %s\n", error.c_str());
        return 2;
    }
    if (!Demo_Options.InputScript.empty() && !Script_Load(Demo_Options.InputScript.c_str(), &Demo_Script, &error)) {
        std::fprintf(stderr, "OutdoorDemo: --input %s\n", error.c_str());
        return 2;
    }
    if (Demo_Options.FixedStep)
        Shim_SetManualClock(true, 0);
    if (Demo_Options.DialogAnswer)
        Shim_SetDialogAutoAnswer(Demo_Options.DialogAnswer);
    WinMain(nullptr, nullptr, argv[0], SW_SHOWDEFAULT);
    return g_ExitCode;
}
