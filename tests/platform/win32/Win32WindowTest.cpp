// Win32-shaped windows and messages: classes, message-only and SDL windows, the queue, and SDL
// events turned into the messages of the window procedure.
#include <gtest/gtest.h>

#include <vector>

#include "input/Input.h"
#include "win32/Win32Window.h"

namespace {

struct T_Seen {
    HWND Window;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};
std::vector<T_Seen> g_Seen;

LRESULT Recording_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_Seen.push_back({window, message, wParam, lParam});
    return message == WM_CLOSE ? 0 : DefWindowProc(window, message, wParam, lParam);
}

LRESULT Default_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_Seen.push_back({window, message, wParam, lParam});
    return DefWindowProc(window, message, wParam, lParam);
}

WNDCLASSEX Class_Make(const char* name, WNDPROC proc)
{
    WNDCLASSEX c = {};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = proc;
    c.lpszClassName = name;
    return c;
}

HWND MessageWindow_Create(const char* className, WNDPROC proc = Recording_Proc)
{
    WNDCLASSEX c = Class_Make(className, proc);
    RegisterClassEx(&c);
    return CreateWindowEx(0, className, "test", 0, 0, 0, 100, 100, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Dispatches everything queued; returns the messages the window procedure saw.
std::vector<T_Seen> Queue_Drain()
{
    g_Seen.clear();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return g_Seen;
}

TEST(Win32Window, RegisterClassRefusesIncompleteAndDuplicateClasses)
{
    WNDCLASSEX good = Class_Make("Good", Recording_Proc);
    WNDCLASSEX noProc = Class_Make("NoProc", nullptr);
    WNDCLASSEX noName = Class_Make(nullptr, Recording_Proc);
    WNDCLASSEX emptyName = Class_Make("", Recording_Proc);
    EXPECT_NE(RegisterClassEx(&good), 0);
    const WNDCLASSEX* refused[] = {nullptr, &noProc, &noName, &emptyName, &good};
    for (const WNDCLASSEX* c : refused)
        EXPECT_EQ(RegisterClassEx(c), 0);
    EXPECT_EQ(CreateWindowEx(0, "Unknown", "t", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr), nullptr);
}

TEST(Win32Window, PostedMessagesReachTheProcedureInOrderAndQuitComesLast)
{
    HWND window = MessageWindow_Create("Posted");
    ASSERT_NE(window, nullptr);
    PostMessage(window, WM_LBUTTONDOWN, 1, 2);
    PostQuitMessage(7);
    PostMessage(window, WM_LBUTTONUP, 3, 4);

    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_LBUTTONDOWN) << "PM_NOREMOVE leaves the message queued";
    std::vector<UINT> order;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        if (msg.message == WM_QUIT) {
            EXPECT_EQ(msg.wParam, 7u);
        }
        DispatchMessage(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_QUIT}));
    ASSERT_EQ(g_Seen.size(), 2u) << "WM_QUIT belongs to no window";
    EXPECT_EQ(g_Seen[1].WParam, 3u);
    EXPECT_EQ(g_Seen[1].LParam, 4);
}

TEST(Win32Window, DefaultProcessingOfCloseDestroysTheWindow)
{
    HWND window = MessageWindow_Create("Closing", Default_Proc);
    PostMessage(window, WM_CLOSE, 0, 0);
    std::vector<T_Seen> seen = Queue_Drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Message, WM_CLOSE);
    EXPECT_EQ(seen[1].Message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(SendMessage(window, WM_CLOSE, 0, 0), 0) << "a destroyed window receives nothing";
}

// Device events, pushed as SDL events, become the window procedure's messages with the client
// position in the low and high words.
TEST(Win32Window, DeviceEventsBecomeMouseAndCloseMessages)
{
    HWND window = MessageWindow_Create("Devices");
    ASSERT_EQ(Init_DInput(nullptr, window), 1);
    ASSERT_TRUE(Input_InjectMouseMove(123, 456));
    ASSERT_TRUE(Input_InjectMouseButton(1, true));
    ASSERT_TRUE(Input_InjectMouseButton(1, false));
    ASSERT_TRUE(Input_InjectMouseButton(3, true));
    ASSERT_TRUE(Input_InjectClose());
    std::vector<T_Seen> seen = Queue_Drain();
    ASSERT_EQ(seen.size(), 5u);
    struct {
        UINT Message;
        int X, Y;
    } expected[] = {{WM_MOUSEMOVE, 123, 456}, {WM_LBUTTONDOWN, 123, 456}, {WM_LBUTTONUP, 123, 456},
                    {WM_RBUTTONDOWN, 123, 456}, {WM_CLOSE, 0, 0}};
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].Window, window);
        EXPECT_EQ(seen[i].Message, expected[i].Message) << i;
        EXPECT_EQ(LOWORD(uintptr_t(seen[i].LParam)), expected[i].X) << i;
        EXPECT_EQ(HIWORD(uintptr_t(seen[i].LParam)), expected[i].Y) << i;
    }
    EXPECT_TRUE(IsWindow(window)) << "the procedure handled the close request itself";
    Close_DInput();
}

// A real SDL window on the off-screen video driver: no display server needed. The window stays:
// destroying SDL's last OpenGL window unloads the GL driver, whose leftovers LSan can then not name.
TEST(Win32Window, SdlWindowAndScreenMetrics)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
    WNDCLASSEX c = Class_Make("Real", Recording_Proc);
    ASSERT_NE(RegisterClassEx(&c), 0);
    HWND window = CreateWindowEx(WS_EX_CLIENTEDGE, "Real", "Title", WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 10, 20,
                                 320, 240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << Shim_GetLastError();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_EQ(CreateWindowEx(0, "Real", "t", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr)
        << "a window of zero size is refused";
    EXPECT_TRUE(ShowWindow(window, SW_HIDE)) << "created visible: the previous state was shown";
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
}

TEST(Win32Window, ShowCursorKeepsTheDisplayCounter)
{
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

} // namespace
