// The tutorials' shared frame: options, window, renderer, log, message pump and clock.
#include "Tutorial.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

T_Tutorial* g_Tutorial = nullptr; // the window procedure's way back to its tutorial

LRESULT CALLBACK Tutorial_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_Tutorial && g_Tutorial->OnMessage)
        g_Tutorial->OnMessage(message, wParam, lParam);
    if ((message == WM_CLOSE || message == WM_DESTROY) && g_Tutorial) {
        g_Tutorial->Quit = true;
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

bool Number_Parse(const char* text, unsigned* out)
{
    char* end = nullptr;
    const unsigned long value = text ? std::strtoul(text, &end, 10) : 0;
    if (!text || !*text || *end || value > 1000000)
        return false;
    *out = unsigned(value);
    return true;
}

bool Options_Parse(T_Tutorial& t, int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (arg == "--offscreen") {
            t.Offscreen = true;
            continue;
        } else if (arg == "--data" && value) {
            t.Data = value;
            if (t.Data.back() != '/')
                t.Data += '/';
        } else if (arg == "--frames") {
            ok = Number_Parse(value, &t.Frames) && t.Frames > 0;
        } else if (arg == "--step") {
            ok = Number_Parse(value, &t.StepMs) && t.StepMs > 0;
        } else if (arg == "--screenshot" && value) {
            t.Screenshot = value;
        } else if (arg == "--hold" && value) {
            const uint8_t key = Input_KeyFromName(value);
            ok = key != 0;
            t.Held.push_back(key);
        } else if (arg.rfind("--", 0) == 0 && arg != "--") {
            ok = false;
        } else {
            t.Arguments.push_back(arg);
            continue;
        }
        if (!ok || !value) {
            std::fprintf(stderr,
                         "%s: bad option %s\noptions: --data DIR --frames N --step MS --screenshot FILE.png "
                         "--hold KEY --offscreen, then the tutorial's own arguments\n",
                         argv[0], arg.c_str());
            return false;
        }
        i++;
    }
    return true;
}

} // namespace

bool Tutorial_Open(T_Tutorial& t, int argc, char** argv, const char* title)
{
    t.Data = TUTORIAL_DATA; // the demo data the package installed, set by the build
    if (!Options_Parse(t, argc, argv))
        return false;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        t.Offscreen = true;
    if (t.Frames)
        Shim_SetManualClock(true, 0);

    // The log keeps its absolute path: tutorials that enter a data folder still write here.
    char logPath[MAX_PATH];
    if (!getcwd(logPath, sizeof(logPath) - 20))
        std::strcpy(logPath, ".");
    std::strcat(logPath, "/Tutorial_Log.txt");
    t.Log.Open(logPath);
    t.Renderer.Logfile = &t.Log;

    WNDCLASSEX windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Tutorial_WindowProc;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "Quenta3DTutorial";
    RegisterClassEx(&windowClass);
    g_Tutorial = &t;
    // Off-screen the window is message-only: it has a queue and a procedure, no picture.
    t.Window = CreateWindowEx(0, windowClass.lpszClassName, title, WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0,
                              800, 600, t.Offscreen ? HWND_MESSAGE : nullptr, nullptr, nullptr, nullptr);
    if (!t.Window) {
        std::fprintf(stderr, "%s: no window: %s\n", argv[0], Shim_GetLastError());
        return false;
    }
    D3DDISPLAYMODE mode = {800, 600, 60, D3DFMT_X8R8G8B8};
    if (!t.Renderer.Device_Init(t.Offscreen ? nullptr : t.Window, 0, mode, false, true, 0)) {
        std::fprintf(stderr, "%s: the device does not start (see Tutorial_Log.txt)\n", argv[0]);
        return false;
    }
    Init_DInput(nullptr, t.Window);
    for (uint8_t key : t.Held)
        Input_InjectKey(key, true);
    return true;
}

bool Tutorial_NextFrame(T_Tutorial& t)
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    ReadKeyb();
    if (KeyPush(DIK_ESCAPE))
        t.Quit = true;
    if (t.Frames) {
        Shim_AdvanceClock(t.StepMs);
        if (t.FrameIndex >= t.Frames)
            t.Quit = true;
    }
    t.FrameIndex++;
    return !t.Quit;
}

int Tutorial_Close(T_Tutorial& t)
{
    int status = 0;
    if (!t.Screenshot.empty() && !t.Renderer.Screenshot_Save(t.Screenshot.c_str())) {
        std::fprintf(stderr, "the screenshot %s cannot be written (see Tutorial_Log.txt)\n", t.Screenshot.c_str());
        status = 1;
    }
    Close_DInput();
    t.Renderer.Device_Release();
    if (t.Window)
        DestroyWindow(t.Window);
    g_Tutorial = nullptr;
    return status;
}

std::string Tutorial_DataPath(const T_Tutorial& t, const char* relative) { return t.Data + relative; }

bool Tutorial_LoadInFolder(const std::string& path, const std::function<bool(char* file)>& load)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
    char home[4096];
    if (!getcwd(home, sizeof(home)) || chdir(folder.c_str()) != 0)
        return false;
    const bool loaded = load(&file[0]);
    return chdir(home) == 0 && loaded;
}

bool Tutorial_LoadFont(T_Tutorial& t, T_Font& font)
{
    std::string path = Tutorial_DataPath(t, "Visual/Font1.tga");
    font.Texture = t.Renderer.Texture_AddToList(&path[0]);
    t.Renderer.Font_Create(&font, 32, 255, 16, 16, 18, 256, 256);
    return font.Texture < TEXTURE_NONE;
}

void Tutorial_Write(T_Tutorial& t, T_Font& font, float x, float y, const char* text, uint32_t argb, float scale)
{
    CRenderer& r = t.Renderer;
    r.Projection_Set2D(r.ViewWidth, r.ViewHeight);
    r.RenderFlag_Set(7, false); // lighting off: the text takes its vertex colours
    IDirect3DDevice9* device = r.D3DDevice;
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    std::string copy(text);
    r.Font_Write(font, x, y, &copy[0], argb, argb, scale, scale);
}
