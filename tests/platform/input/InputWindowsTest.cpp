// Input library on Windows: what the system's input path delivers to DirectInput's devices, and the
// scripted messages a window procedure receives.
#include <gtest/gtest.h>

#include <vector>

#include "input/Input.h"

namespace {

struct T_Seen {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};
std::vector<T_Seen> g_Seen;

LRESULT CALLBACK Record_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)) {
        g_Seen.push_back({message, wParam, lParam});
        return 0; // a close request handled, the window stays
    }
    return DefWindowProc(window, message, wParam, lParam);
}

HWND MessageWindow_Create()
{
    WNDCLASSEX windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Record_Proc;
    windowClass.hInstance = GetModuleHandle(nullptr);
    windowClass.lpszClassName = "InputTestWindow";
    RegisterClassEx(&windowClass); // fails harmlessly when a previous test registered it
    return CreateWindowEx(0, "InputTestWindow", "Input", 0, 0, 0, 100, 100, HWND_MESSAGE, nullptr,
                          GetModuleHandle(nullptr), nullptr);
}

void Queue_Drain()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

// The key goes in as the hardware would send it (a scan code), not through the library's injection.
bool Key_Send(uint8_t key, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = WORD(key & 0x7f);
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (key & 0x80 ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
    return SendInput(1, &input, sizeof(input)) == 1;
}

// Scripted mouse and close events become the messages the system posts for the devices, with the
// button flags in wParam and the client position in the low and high words of lParam.
TEST(InputWindows, ScriptedMouseAndCloseReachTheWindowProcedure)
{
    HWND window = MessageWindow_Create();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Init_DInput(nullptr, window), 1);
    g_Seen.clear();
    ASSERT_TRUE(Input_InjectMouseMove(123, 456));
    ASSERT_TRUE(Input_InjectMouseButton(1, true));
    ASSERT_TRUE(Input_InjectMouseMove(130, 460));
    ASSERT_TRUE(Input_InjectMouseButton(1, false));
    ASSERT_TRUE(Input_InjectMouseButton(3, true));
    ASSERT_TRUE(Input_InjectClose());
    EXPECT_FALSE(Input_InjectMouseButton(4, true)) << "no such button";
    Queue_Drain();
    const T_Seen expected[] = {{WM_MOUSEMOVE, 0, MAKELPARAM(123, 456)},          {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(123, 456)},
                               {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 460)}, {WM_LBUTTONUP, 0, MAKELPARAM(130, 460)},
                               {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(130, 460)}, {WM_CLOSE, 0, 0}};
    ASSERT_EQ(g_Seen.size(), std::size(expected));
    for (size_t i = 0; i < g_Seen.size(); i++) {
        EXPECT_EQ(g_Seen[i].Message, expected[i].Message) << i;
        EXPECT_EQ(g_Seen[i].WParam, expected[i].WParam) << i;
        EXPECT_EQ(g_Seen[i].LParam, expected[i].LParam) << i;
    }
    EXPECT_TRUE(IsWindow(window)) << "the procedure handled the close request itself";
    Close_DInput();
    EXPECT_FALSE(Input_InjectClose()) << "nothing is posted once closed";
    DestroyWindow(window);
}

TEST(InputWindows, WithoutAWindowOnlyThePointerMoves)
{
    ASSERT_EQ(Init_DInput(nullptr, nullptr), 1);
    EXPECT_TRUE(Input_InjectMouseMove(10, 20));
    EXPECT_FALSE(Input_InjectMouseButton(1, true)) << "no procedure to receive it";
    EXPECT_FALSE(Input_InjectClose());
    Read_MousePosRelSC(0, 0);
    EXPECT_EQ(MousePos.x, 10);
    EXPECT_EQ(MousePos.y, 20);
    Close_DInput();
    EXPECT_FALSE(Input_InjectMouseMove(1, 1)) << "not started";
    EXPECT_FALSE(Input_InjectKey(DIK_W, true)) << "not started";
}

// Keys the system delivers reach KeyPush through DirectInput's keyboard, scripted keys or not. The
// keys are ones no other test or demo reads: the input goes to every program on the desktop.
TEST(InputWindows, SystemKeysReachKeyPushThroughTheKeyboardDevice)
{
    ASSERT_EQ(Init_DInput(nullptr, nullptr), 1);
    const uint8_t keys[] = {DIK_NUMPAD5, DIK_RCONTROL, DIK_APPS}; // the last two are extended keys
    for (uint8_t key : keys) {
        ASSERT_TRUE(Key_Send(key, true)) << int(key);
        ReadKeyb();
        EXPECT_TRUE(KeyPush(key)) << Input_KeyName(key);
        ASSERT_TRUE(Key_Send(key, false)) << int(key);
        ReadKeyb();
        EXPECT_FALSE(KeyPush(key)) << Input_KeyName(key);
    }
    ASSERT_TRUE(Input_InjectKey(DIK_S, true));
    ASSERT_TRUE(Key_Send(DIK_NUMPAD5, true));
    ReadKeyb();
    EXPECT_TRUE(KeyPush(DIK_S) && KeyPush(DIK_NUMPAD5)) << "the scripted key lies over the device's";
    ASSERT_TRUE(Key_Send(DIK_NUMPAD5, false));
    Close_DInput();
}

} // namespace
