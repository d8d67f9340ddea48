// Input library on DirectInput 8: the system keyboard and mouse, polled once a frame, with the
// scripted keys and pointer laid over what they report.
#include "input/Input.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

POINT MousePos = {0, 0};

namespace {

struct T_InputState {
    bool Started = false;
    HWND Window = nullptr;
    IDirectInput8* DirectInput = nullptr;
    IDirectInputDevice8* Keyboard = nullptr;
    IDirectInputDevice8* Mouse = nullptr;
    std::array<bool, 256> ScriptKeys{}; // held down by Input_InjectKey
    std::array<bool, 256> ReadKeys{};   // as the last ReadKeyb took them
    POINT Pointer = {0, 0};             // client pixels: the last re-centre, or the last scripted move
    WPARAM Buttons = 0;                 // MK_ flags of the scripted buttons held down
};
T_InputState g_Input;

// A window of the desktop (not null, not message-only): DirectInput and the cursor can follow it.
bool Window_IsTopLevel(HWND window)
{
    return window && IsWindow(window) && GetAncestor(window, GA_PARENT) == GetDesktopWindow();
}

template <typename T> void Com_Release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// A system device in the given data format. Without a top-level window it keeps DirectInput's
// default cooperation (non-exclusive, background); with one, it reads only while that has the focus.
IDirectInputDevice8* Device_Open(REFGUID guid, LPCDIDATAFORMAT format, const char* what)
{
    IDirectInputDevice8* device = nullptr;
    HRESULT result = g_Input.DirectInput->CreateDevice(guid, &device, nullptr);
    if (SUCCEEDED(result))
        result = device->SetDataFormat(format);
    if (SUCCEEDED(result) && Window_IsTopLevel(g_Input.Window))
        result = device->SetCooperativeLevel(g_Input.Window, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
    if (FAILED(result)) {
        std::fprintf(stderr, "Input: the %s cannot be opened (DirectInput error 0x%08lx)\n", what,
                     static_cast<unsigned long>(result));
        Com_Release(device);
        return nullptr;
    }
    device->Acquire(); // may fail until the window has the focus; Device_Read tries again
    return device;
}

// The device's state now, acquiring it again after the focus went away and came back; false while
// it cannot be had.
bool Device_Read(IDirectInputDevice8* device, DWORD size, void* state)
{
    HRESULT result = device->GetDeviceState(size, state);
    if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
        if (FAILED(device->Acquire()))
            return false;
        result = device->GetDeviceState(size, state);
    }
    return SUCCEEDED(result);
}

bool Window_Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    return g_Input.Started && g_Input.Window && PostMessage(g_Input.Window, message, wParam, lParam);
}

LPARAM Pointer_LParam()
{
    return MAKELPARAM(WORD(g_Input.Pointer.x), WORD(g_Input.Pointer.y));
}

} // namespace

uint8_t Init_DInput(HINSTANCE instance, HWND window)
{
    if (g_Input.Started)
        Close_DInput();
    g_Input = T_InputState{};
    g_Input.Window = window;
    void* directInput = nullptr;
    const HRESULT result = DirectInput8Create(instance ? instance : GetModuleHandle(nullptr), DIRECTINPUT_VERSION,
                                              IID_IDirectInput8, &directInput, nullptr);
    if (FAILED(result)) {
        std::fprintf(stderr, "Input: DirectInput 8 cannot be started (error 0x%08lx)\n",
                     static_cast<unsigned long>(result));
        g_Input = T_InputState{};
        return 0;
    }
    g_Input.DirectInput = static_cast<IDirectInput8*>(directInput);
    g_Input.Keyboard = Device_Open(GUID_SysKeyboard, &c_dfDIKeyboard, "keyboard");
    g_Input.Mouse = Device_Open(GUID_SysMouse, &c_dfDIMouse, "mouse");
    g_Input.Started = g_Input.Keyboard && g_Input.Mouse;
    if (!g_Input.Started) {
        Close_DInput();
        return 0;
    }
    return 1;
}

void Close_DInput()
{
    for (IDirectInputDevice8* device : {g_Input.Keyboard, g_Input.Mouse})
        if (device)
            device->Unacquire();
    Com_Release(g_Input.Keyboard);
    Com_Release(g_Input.Mouse);
    Com_Release(g_Input.DirectInput);
    g_Input = T_InputState{};
}

void ReadKeyb()
{
    // DirectInput's keyboard state: bit 7 of a key's byte is set while it is down.
    BYTE device[256] = {};
    if (!g_Input.Keyboard || !Device_Read(g_Input.Keyboard, sizeof(device), device))
        std::fill(std::begin(device), std::end(device), BYTE(0));
    for (size_t key = 0; key < g_Input.ReadKeys.size(); key++)
        g_Input.ReadKeys[key] = (device[key] & 0x80) != 0 || g_Input.ScriptKeys[key];
}

bool KeyPush(uint8_t key)
{
    return g_Input.ReadKeys[key];
}

void Read_MousePosRelSC(int x, int y)
{
    // A relative mouse reports the movement since the previous read.
    DIMOUSESTATE device = {};
    if (!g_Input.Mouse || !Device_Read(g_Input.Mouse, sizeof(device), &device))
        device = DIMOUSESTATE{};
    MousePos = {g_Input.Pointer.x + device.lX - x, g_Input.Pointer.y + device.lY - y};
    g_Input.Pointer = {x, y};
    if (Window_IsTopLevel(g_Input.Window) && GetForegroundWindow() == g_Input.Window) {
        POINT screen = {x, y};
        if (ClientToScreen(g_Input.Window, &screen))
            SetCursorPos(screen.x, screen.y);
    }
}

bool Input_InjectKey(uint8_t key, bool down)
{
    if (!g_Input.Started || !Input_KeyName(key))
        return false;
    g_Input.ScriptKeys[key] = down;
    return true;
}

bool Input_InjectMouseMove(int x, int y)
{
    if (!g_Input.Started)
        return false;
    g_Input.Pointer = {x, y};
    return !g_Input.Window || Window_Post(WM_MOUSEMOVE, g_Input.Buttons, Pointer_LParam());
}

bool Input_InjectMouseButton(int button, bool down)
{
    struct T_Button {
        WPARAM Flag;
        UINT Down, Up;
    };
    static const T_Button kButtons[] = {
        {MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP},
        {MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP},
    };
    if (!g_Input.Started || button < 1 || button > 3)
        return false;
    const T_Button& b = kButtons[button - 1];
    g_Input.Buttons = down ? (g_Input.Buttons | b.Flag) : (g_Input.Buttons & ~b.Flag);
    return Window_Post(down ? b.Down : b.Up, g_Input.Buttons, Pointer_LParam());
}

bool Input_InjectClose()
{
    return Window_Post(WM_CLOSE, 0, 0);
}
