// Input library over SDL2: an event watch keeps the live key and pointer state; ReadKeyb and
// Read_MousePosRelSC take it over for the frame.
#include "input/Input.h"

#include <SDL.h>

#include <array>

#include "win32/sdl/Win32Sdl.h"

POINT MousePos = {0, 0};

namespace {

struct T_KeyEntry {
    uint8_t Key;
    SDL_Scancode Scancode;
};

// Every DirectInput key with an SDL counterpart (the names are in InputKeyNames.cpp). The two maps
// below are built from it.
constexpr T_KeyEntry kKeys[] = {
    {DIK_ESCAPE, SDL_SCANCODE_ESCAPE}, {DIK_1, SDL_SCANCODE_1}, {DIK_2, SDL_SCANCODE_2}, {DIK_3, SDL_SCANCODE_3},
    {DIK_4, SDL_SCANCODE_4}, {DIK_5, SDL_SCANCODE_5}, {DIK_6, SDL_SCANCODE_6}, {DIK_7, SDL_SCANCODE_7},
    {DIK_8, SDL_SCANCODE_8}, {DIK_9, SDL_SCANCODE_9}, {DIK_0, SDL_SCANCODE_0}, {DIK_MINUS, SDL_SCANCODE_MINUS},
    {DIK_EQUALS, SDL_SCANCODE_EQUALS}, {DIK_BACK, SDL_SCANCODE_BACKSPACE}, {DIK_TAB, SDL_SCANCODE_TAB},
    {DIK_Q, SDL_SCANCODE_Q}, {DIK_W, SDL_SCANCODE_W}, {DIK_E, SDL_SCANCODE_E}, {DIK_R, SDL_SCANCODE_R},
    {DIK_T, SDL_SCANCODE_T}, {DIK_Y, SDL_SCANCODE_Y}, {DIK_U, SDL_SCANCODE_U}, {DIK_I, SDL_SCANCODE_I},
    {DIK_O, SDL_SCANCODE_O}, {DIK_P, SDL_SCANCODE_P}, {DIK_LBRACKET, SDL_SCANCODE_LEFTBRACKET},
    {DIK_RBRACKET, SDL_SCANCODE_RIGHTBRACKET}, {DIK_RETURN, SDL_SCANCODE_RETURN},
    {DIK_LCONTROL, SDL_SCANCODE_LCTRL}, {DIK_A, SDL_SCANCODE_A}, {DIK_S, SDL_SCANCODE_S}, {DIK_D, SDL_SCANCODE_D},
    {DIK_F, SDL_SCANCODE_F}, {DIK_G, SDL_SCANCODE_G}, {DIK_H, SDL_SCANCODE_H}, {DIK_J, SDL_SCANCODE_J},
    {DIK_K, SDL_SCANCODE_K}, {DIK_L, SDL_SCANCODE_L}, {DIK_SEMICOLON, SDL_SCANCODE_SEMICOLON},
    {DIK_APOSTROPHE, SDL_SCANCODE_APOSTROPHE}, {DIK_GRAVE, SDL_SCANCODE_GRAVE}, {DIK_LSHIFT, SDL_SCANCODE_LSHIFT},
    {DIK_BACKSLASH, SDL_SCANCODE_BACKSLASH}, {DIK_Z, SDL_SCANCODE_Z}, {DIK_X, SDL_SCANCODE_X},
    {DIK_C, SDL_SCANCODE_C}, {DIK_V, SDL_SCANCODE_V}, {DIK_B, SDL_SCANCODE_B}, {DIK_N, SDL_SCANCODE_N},
    {DIK_M, SDL_SCANCODE_M}, {DIK_COMMA, SDL_SCANCODE_COMMA}, {DIK_PERIOD, SDL_SCANCODE_PERIOD},
    {DIK_SLASH, SDL_SCANCODE_SLASH}, {DIK_RSHIFT, SDL_SCANCODE_RSHIFT}, {DIK_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY},
    {DIK_LMENU, SDL_SCANCODE_LALT}, {DIK_SPACE, SDL_SCANCODE_SPACE}, {DIK_CAPITAL, SDL_SCANCODE_CAPSLOCK},
    {DIK_F1, SDL_SCANCODE_F1}, {DIK_F2, SDL_SCANCODE_F2}, {DIK_F3, SDL_SCANCODE_F3}, {DIK_F4, SDL_SCANCODE_F4},
    {DIK_F5, SDL_SCANCODE_F5}, {DIK_F6, SDL_SCANCODE_F6}, {DIK_F7, SDL_SCANCODE_F7}, {DIK_F8, SDL_SCANCODE_F8},
    {DIK_F9, SDL_SCANCODE_F9}, {DIK_F10, SDL_SCANCODE_F10}, {DIK_NUMLOCK, SDL_SCANCODE_NUMLOCKCLEAR},
    {DIK_SCROLL, SDL_SCANCODE_SCROLLLOCK}, {DIK_NUMPAD7, SDL_SCANCODE_KP_7}, {DIK_NUMPAD8, SDL_SCANCODE_KP_8},
    {DIK_NUMPAD9, SDL_SCANCODE_KP_9}, {DIK_SUBTRACT, SDL_SCANCODE_KP_MINUS}, {DIK_NUMPAD4, SDL_SCANCODE_KP_4},
    {DIK_NUMPAD5, SDL_SCANCODE_KP_5}, {DIK_NUMPAD6, SDL_SCANCODE_KP_6}, {DIK_ADD, SDL_SCANCODE_KP_PLUS},
    {DIK_NUMPAD1, SDL_SCANCODE_KP_1}, {DIK_NUMPAD2, SDL_SCANCODE_KP_2}, {DIK_NUMPAD3, SDL_SCANCODE_KP_3},
    {DIK_NUMPAD0, SDL_SCANCODE_KP_0}, {DIK_DECIMAL, SDL_SCANCODE_KP_PERIOD},
    {DIK_OEM_102, SDL_SCANCODE_NONUSBACKSLASH}, {DIK_F11, SDL_SCANCODE_F11}, {DIK_F12, SDL_SCANCODE_F12},
    {DIK_F13, SDL_SCANCODE_F13}, {DIK_F14, SDL_SCANCODE_F14}, {DIK_F15, SDL_SCANCODE_F15},
    {DIK_NUMPADEQUALS, SDL_SCANCODE_KP_EQUALS}, {DIK_NUMPADENTER, SDL_SCANCODE_KP_ENTER},
    {DIK_RCONTROL, SDL_SCANCODE_RCTRL}, {DIK_DIVIDE, SDL_SCANCODE_KP_DIVIDE}, {DIK_SYSRQ, SDL_SCANCODE_PRINTSCREEN},
    {DIK_RMENU, SDL_SCANCODE_RALT}, {DIK_PAUSE, SDL_SCANCODE_PAUSE}, {DIK_HOME, SDL_SCANCODE_HOME},
    {DIK_UP, SDL_SCANCODE_UP}, {DIK_PRIOR, SDL_SCANCODE_PAGEUP}, {DIK_LEFT, SDL_SCANCODE_LEFT},
    {DIK_RIGHT, SDL_SCANCODE_RIGHT}, {DIK_END, SDL_SCANCODE_END}, {DIK_DOWN, SDL_SCANCODE_DOWN},
    {DIK_NEXT, SDL_SCANCODE_PAGEDOWN}, {DIK_INSERT, SDL_SCANCODE_INSERT}, {DIK_DELETE, SDL_SCANCODE_DELETE},
    {DIK_LWIN, SDL_SCANCODE_LGUI}, {DIK_RWIN, SDL_SCANCODE_RGUI}, {DIK_APPS, SDL_SCANCODE_APPLICATION},
};

struct T_KeyMaps {
    std::array<SDL_Scancode, 256> ScancodeOfKey{};        // SDL_SCANCODE_UNKNOWN where none
    std::array<uint8_t, SDL_NUM_SCANCODES> KeyOfScancode{}; // 0 where none
};

const T_KeyMaps& KeyMaps_Get()
{
    static const T_KeyMaps maps = [] {
        T_KeyMaps m;
        for (const T_KeyEntry& entry : kKeys) {
            m.ScancodeOfKey[entry.Key] = entry.Scancode;
            m.KeyOfScancode[size_t(entry.Scancode)] = entry.Key;
        }
        return m;
    }();
    return maps;
}

struct T_InputState {
    bool Started = false;
    HWND Window = nullptr;
    std::array<bool, 256> LiveKeys{}; // as the events left them
    std::array<bool, 256> ReadKeys{}; // as the last ReadKeyb took them
    POINT Pointer = {0, 0};           // client pixels, as the events left it
    Uint32 Buttons = 0;               // SDL button mask, as the events left it
};
T_InputState g_Input;

int SDLCALL Input_Watch(void*, SDL_Event* event)
{
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (uint8_t key = Input_KeyFromScancode(int(event->key.keysym.scancode)))
            g_Input.LiveKeys[key] = event->type == SDL_KEYDOWN;
        break;
    case SDL_MOUSEMOTION:
        g_Input.Pointer = {event->motion.x, event->motion.y};
        break;
    case SDL_MOUSEBUTTONDOWN:
        g_Input.Buttons |= SDL_BUTTON(event->button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        g_Input.Buttons &= ~SDL_BUTTON(event->button.button);
        break;
    case SDL_WINDOWEVENT:
        // Keys released while the window was away would stay down for ever.
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            g_Input.LiveKeys.fill(false);
        break;
    default:
        break;
    }
    return 1;
}

Uint32 Input_WindowID()
{
    return Shim_SdlWindowID(g_Input.Window);
}

bool Input_Push(SDL_Event& event)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    return SDL_PushEvent(&event) == 1;
}

} // namespace

uint8_t Init_DInput(HINSTANCE, HWND window)
{
    if (g_Input.Started)
        Close_DInput();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return 0;
    g_Input = T_InputState{};
    g_Input.Started = true;
    g_Input.Window = window;
    SDL_AddEventWatch(Input_Watch, nullptr);
    return 1;
}

void Close_DInput()
{
    if (!g_Input.Started)
        return;
    SDL_DelEventWatch(Input_Watch, nullptr);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    g_Input = T_InputState{};
}

void ReadKeyb()
{
    // Events still waiting in SDL's queue have not passed the watch yet.
    if (g_Input.Started)
        SDL_PumpEvents();
    g_Input.ReadKeys = g_Input.LiveKeys;
}

bool KeyPush(uint8_t key)
{
    return g_Input.ReadKeys[key];
}

void Read_MousePosRelSC(int x, int y)
{
    MousePos = {g_Input.Pointer.x - x, g_Input.Pointer.y - y};
    g_Input.Pointer = {x, y};
    SDL_Window* window = Shim_SdlWindow(g_Input.Window);
    if (window && SDL_GetMouseFocus() == window)
        SDL_WarpMouseInWindow(window, x, y);
}

int Input_ScancodeFromKey(uint8_t key)
{
    return int(KeyMaps_Get().ScancodeOfKey[key]);
}

uint8_t Input_KeyFromScancode(int scancode)
{
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return KeyMaps_Get().KeyOfScancode[size_t(scancode)];
}

bool Input_InjectKey(uint8_t key, bool down)
{
    const int scancode = Input_ScancodeFromKey(key);
    if (scancode == 0)
        return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = Input_WindowID();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_Scancode(scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    return Input_Push(event);
}

bool Input_InjectMouseMove(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = Input_WindowID();
    event.motion.state = g_Input.Buttons;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = x - g_Input.Pointer.x;
    event.motion.yrel = y - g_Input.Pointer.y;
    return Input_Push(event);
}

bool Input_InjectMouseButton(int button, bool down)
{
    if (button < SDL_BUTTON_LEFT || button > SDL_BUTTON_RIGHT)
        return false;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = Input_WindowID();
    event.button.button = Uint8(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = g_Input.Pointer.x;
    event.button.y = g_Input.Pointer.y;
    return Input_Push(event);
}

bool Input_InjectClose()
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = Input_WindowID();
    return Input_Push(event);
}
