// Win32-shaped windows and messages over SDL2: SDL events become the messages of the window procedure.
#include "win32/Win32WindowInternal.h"
#include "win32/sdl/Win32Sdl.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Shim_WindowClass {
    WNDPROC Proc;
    UINT Style;
};

std::map<std::string, Shim_WindowClass> g_Classes;
// Every live window in creation order; the first one receives events addressed to no window. The
// records are freed with the registry at exit; SDL takes its windows down with the process.
std::vector<std::unique_ptr<HWND__>> g_Windows;
std::deque<MSG> g_Queue;
bool g_QuitPosted = false;
int g_QuitCode = 0;
POINT g_Pointer = {0, 0};
int g_CursorCount = 0;
std::string g_LastError;

bool Window_IsKnown(HWND window)
{
    return window && std::any_of(g_Windows.begin(), g_Windows.end(),
                                 [window](const std::unique_ptr<HWND__>& known) { return known.get() == window; });
}

// The window an SDL event belongs to: the one with its id, else the first window of the program
// (pushed events, SDL_QUIT and events of the renderer's hidden off-screen window carry no id of ours).
HWND Window_ForEvent(Uint32 windowID)
{
    for (const auto& window : g_Windows)
        if (window->WindowID != 0 && window->WindowID == windowID)
            return window.get();
    return g_Windows.empty() ? nullptr : g_Windows.front().get();
}

void Queue_Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{window, message, wParam, lParam, GetTickCount(), g_Pointer};
    g_Queue.push_back(msg);
}

WPARAM Buttons_Flags(Uint32 state)
{
    WPARAM flags = 0;
    if (state & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (state & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    return flags;
}

LPARAM Position_Pack(int x, int y)
{
    // Client coordinates as the low and high words, sign kept in 16 bits as Win32 does.
    return MAKELPARAM(WORD(int16_t(std::clamp(x, -32768, 32767))), WORD(int16_t(std::clamp(y, -32768, 32767))));
}

void Event_Translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        if (HWND window = Window_ForEvent(0))
            Queue_Post(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            if (HWND window = Window_ForEvent(event.window.windowID))
                Queue_Post(window, WM_CLOSE, 0, 0);
        break;
    case SDL_MOUSEMOTION:
        g_Pointer = {event.motion.x, event.motion.y};
        if (HWND window = Window_ForEvent(event.motion.windowID))
            Queue_Post(window, WM_MOUSEMOVE, Buttons_Flags(event.motion.state),
                       Position_Pack(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        UINT message = WM_NULL;
        if (event.button.button == SDL_BUTTON_LEFT)
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (event.button.button == SDL_BUTTON_RIGHT)
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        g_Pointer = {event.button.x, event.button.y};
        HWND window = Window_ForEvent(event.button.windowID);
        if (message != WM_NULL && window)
            Queue_Post(window, message, Buttons_Flags(SDL_GetMouseState(nullptr, nullptr)),
                       Position_Pack(event.button.x, event.button.y));
        break;
    }
    default:
        break;
    }
}

void Events_Pump()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_PumpEvents();
    SDL_Event events[64];
    int count;
    while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        for (int i = 0; i < count; i++)
            Event_Translate(events[i]);
}

} // namespace

void Shim_SetLastError(const char* text)
{
    g_LastError = text ? text : "";
}

const char* Shim_GetLastError()
{
    return g_LastError.c_str();
}

bool Shim_VideoAcquire()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Shim_SetLastError(SDL_GetError());
        return false;
    }
    return true;
}

HICON LoadIcon(HINSTANCE, LPCSTR name)
{
    return reinterpret_cast<HICON>(const_cast<char*>(name));
}

HCURSOR LoadCursor(HINSTANCE, LPCSTR name)
{
    return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}

WORD RegisterClassEx(const WNDCLASSEX* windowClass)
{
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
        !windowClass->lpszClassName[0] || std::char_traits<char>::length(windowClass->lpszClassName) > 255) {
        Shim_SetLastError("RegisterClassEx: no class, name or window procedure");
        return 0;
    }
    if (!g_Classes.emplace(windowClass->lpszClassName, Shim_WindowClass{windowClass->lpfnWndProc, windowClass->style})
             .second) {
        Shim_SetLastError("RegisterClassEx: class already registered");
        return 0;
    }
    return WORD(0xC000 + g_Classes.size()); // atoms of registered classes start at 0xC000
}

HWND CreateWindowEx(DWORD, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU, HINSTANCE, LPVOID)
{
    auto found = className ? g_Classes.find(className) : g_Classes.end();
    if (found == g_Classes.end()) {
        Shim_SetLastError("CreateWindowEx: window class not registered");
        return nullptr;
    }
    auto record = std::make_unique<HWND__>();
    HWND window = record.get();
    window->Proc = found->second.Proc;
    window->ClassName = found->first;
    if (parent == HWND_MESSAGE) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            Shim_SetLastError(SDL_GetError());
            return nullptr;
        }
        window->HeldSubsystem = SDL_INIT_EVENTS;
    } else {
        if (width <= 0 || height <= 0) {
            Shim_SetLastError("CreateWindowEx: window of zero size");
            return nullptr;
        }
        if (!Shim_VideoAcquire())
            return nullptr;
        Uint32 flags = SDL_WINDOW_OPENGL | ((style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
        if (style & WS_THICKFRAME)
            flags |= SDL_WINDOW_RESIZABLE;
        if (!(style & WS_CAPTION) && (style & WS_POPUP))
            flags |= SDL_WINDOW_BORDERLESS;
        const int placeX = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : x;
        const int placeY = y == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : y;
        window->Window = SDL_CreateWindow(title ? title : "", placeX, placeY, width, height, flags);
        if (!window->Window) {
            Shim_SetLastError(SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
        window->WindowID = SDL_GetWindowID(window->Window);
        window->HeldSubsystem = SDL_INIT_VIDEO;
    }
    g_Windows.push_back(std::move(record));
    return window;
}

BOOL DestroyWindow(HWND window)
{
    if (!Window_IsKnown(window))
        return FALSE;
    SendMessage(window, WM_DESTROY, 0, 0);
    g_Queue.erase(std::remove_if(g_Queue.begin(), g_Queue.end(), [window](const MSG& m) { return m.hwnd == window; }),
                  g_Queue.end());
    if (window->Window)
        SDL_DestroyWindow(window->Window);
    if (window->HeldSubsystem)
        SDL_QuitSubSystem(window->HeldSubsystem);
    g_Windows.erase(std::find_if(g_Windows.begin(), g_Windows.end(),
                                 [window](const std::unique_ptr<HWND__>& known) { return known.get() == window; }));
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return Window_IsKnown(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command)
{
    if (!Window_IsKnown(window) || !window->Window)
        return FALSE;
    const bool wasVisible = (SDL_GetWindowFlags(window->Window) & SDL_WINDOW_SHOWN) != 0;
    if (command == SW_HIDE)
        SDL_HideWindow(window->Window);
    else
        SDL_ShowWindow(window->Window);
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window)
{
    // The device paints the client area every frame; there is no WM_PAINT to send.
    return Window_IsKnown(window) ? TRUE : FALSE;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    if (!msg || window || filterMin || filterMax)
        return FALSE;
    Events_Pump();
    if (g_Queue.empty()) {
        if (!g_QuitPosted)
            return FALSE;
        *msg = MSG{nullptr, WM_QUIT, WPARAM(g_QuitCode), 0, GetTickCount(), g_Pointer};
        if (remove & PM_REMOVE)
            g_QuitPosted = false;
        return TRUE;
    }
    *msg = g_Queue.front();
    if (remove & PM_REMOVE)
        g_Queue.pop_front();
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    // Character messages come from key messages, which this shim does not queue.
    (void)msg;
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !Window_IsKnown(msg->hwnd))
        return 0;
    return msg->hwnd->Proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Window_IsKnown(window) || !window->Proc)
        return 0;
    return window->Proc(window, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !Window_IsKnown(window))
        return FALSE;
    Queue_Post(window, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    g_QuitPosted = true;
    g_QuitCode = exitCode;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

int GetSystemMetrics(int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    if (!Shim_VideoAcquire())
        return 0;
    SDL_DisplayMode mode;
    int result = 0;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        result = index == SM_CXSCREEN ? mode.w : mode.h;
    else
        Shim_SetLastError(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return result;
}

int ShowCursor(BOOL show)
{
    g_CursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(g_CursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_CursorCount;
}

SDL_Window* Shim_SdlWindow(HWND window) { return window ? window->Window : nullptr; }

Uint32 Shim_SdlWindowID(HWND window) { return window ? window->WindowID : 0; }
