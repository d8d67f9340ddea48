// IndoorDemo's entry point: the engine objects, the command line, the window, the main loop and the
// orderly shutdown.
#include "CommandLine.h"
#include "Indoor.h"
#include "Walk.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

CLogfile Logfile;
CCamera Camera;
CWorld World;

CDX* Renderer = nullptr;
HWND Indoor_Window = nullptr;
bool Indoor_Quit = false;
bool Indoor_LookMode = false;
bool Indoor_PickPending = false;
int Indoor_MouseX = 0, Indoor_MouseY = 0;
T_IndoorOptions Indoor_Options;
std::vector<T_ScriptEvent> Indoor_Script;
unsigned Indoor_FrameCount = 0;
char Path_Program[MAX_PATH];
char Path_Binary[MAX_PATH];

namespace {

const char kClassName[] = "QuentaIndoorDemo";
const char kTitle[] = "Quenta3D IndoorDemo";

void Paths_Init(const char* argv0)
{
    char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, module[MAX_PATH] = {};
    GetModuleFileName(nullptr, module, MAX_PATH);
    _splitpath(module[0] ? module : argv0, drive, dir, nullptr, nullptr);
    std::snprintf(Path_Binary, MAX_PATH, "%s%.*s", drive, int(MAX_PATH - 4), dir);
    std::snprintf(Path_Program, MAX_PATH, "%s", Path_Binary);
    if (!Indoor_Options.DataFolder.empty())
        std::snprintf(Path_Program, MAX_PATH, "%s", Shim_GetProgramFolder()); // set by main
}

int Indoor_Run()
{
    WNDCLASSEX windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Indoor_WindowProc;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassEx(&windowClass);

    Renderer = new CDX;
    Renderer->ScreenWidth = uint16_t(Indoor_Options.Width);
    Renderer->ScreenHeight = uint16_t(Indoor_Options.Height);
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    Indoor_Window = CreateWindowEx(0, kClassName, kTitle, style, 0, 0, Renderer->ScreenWidth, Renderer->ScreenHeight,
                                   Indoor_Options.Offscreen ? HWND_MESSAGE : nullptr, nullptr, nullptr, nullptr);
    if (!Indoor_Window) {
        std::fprintf(stderr, "IndoorDemo: the window cannot be created: %s\n", Shim_GetLastError());
        delete Renderer;
        return 1;
    }
    ShowWindow(Indoor_Window, SW_SHOWDEFAULT);

    int exitCode = 0;
    if (!Indoor_InitScene()) {
        exitCode = 1;
    } else {
        Script_Feed(Indoor_Script, 0);
        MSG msg;
        while (!Indoor_Quit) {
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            Indoor_Update();
        }
        if (!Indoor_Options.Screenshot.empty() && !Renderer->Screenshot_Save(Indoor_Options.Screenshot.c_str())) {
            std::fprintf(stderr, "IndoorDemo: the screenshot %s cannot be written (see the log)\n",
                         Indoor_Options.Screenshot.c_str());
            exitCode = 1;
        }
    }
    Close_DInput();
    Renderer->Device_Release();
    delete Renderer;
    Renderer = nullptr;
    Logfile.Print("IndoorDemo ends after %u frames\n", Indoor_FrameCount);
    return exitCode;
}

} // namespace

LRESULT CALLBACK Indoor_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
    case WM_DESTROY:
        Indoor_Quit = true;
        return 0;
    case WM_MOUSEMOVE:
        Indoor_MouseX = LOWORD(uintptr_t(lParam));
        Indoor_MouseY = HIWORD(uintptr_t(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        Indoor_PickPending = true;
        break;
    case WM_RBUTTONDOWN:
        Indoor_LookMode = !Indoor_LookMode;
        if (Indoor_LookMode)
            Read_MousePosRelSC(Renderer->ScreenWidth / 2, Renderer->ScreenHeight / 2);
        break;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int main(int argc, char** argv)
{
    const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    std::string error;
    switch (Options_Parse(argc, argv, hasDisplay, &Indoor_Options, &error)) {
    case INDOOR_HELP:
        std::fputs(Options_Usage(), stdout);
        return 0;
    case INDOOR_ERROR:
        std::fprintf(stderr, "IndoorDemo: %s\nTry IndoorDemo --help.\n", error.c_str());
        return 2;
    case INDOOR_RUN:
        break;
    }
    if (!Indoor_Options.DataFolder.empty()) {
        struct stat info;
        if (stat(Indoor_Options.DataFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            std::fprintf(stderr, "IndoorDemo: --data %s: no such folder\n", Indoor_Options.DataFolder.c_str());
            return 2;
        }
    }
    if (!Indoor_Options.InputScript.empty() && !Script_Load(Indoor_Options.InputScript.c_str(), &Indoor_Script, &error)) {
        std::fprintf(stderr, "IndoorDemo: --input %s\n", error.c_str());
        return 2;
    }
    if (Indoor_Options.FixedStep)
        Shim_SetManualClock(true, 0);
    Indoor_Walk.Collision = !Indoor_Options.Fly;
    if (!Indoor_Options.DataFolder.empty())
        Shim_SetProgramFolder(Indoor_Options.DataFolder.c_str());
    // The longest path formed below the folder must fit a texture record's path.
    const size_t longest = sizeof("IndoorDemo_Log.txt") - 1;
    if (!Folder_Fits(Shim_GetProgramFolder(), longest, sizeof(T_TextureEntry::Path) - 1, &error)) {
        std::fprintf(stderr, "IndoorDemo: %s\n", error.c_str());
        return 2;
    }
    Paths_Init(argv[0]);
    return Indoor_Run();
}
