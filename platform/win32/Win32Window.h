// Win32-shaped windows and messages on Linux: window class, window, message queue and pump,
// window procedure, system metrics and the system cursor.
#pragma once

#include <cstdint>

#include "win32/Win32Core.h"

typedef uint16_t WORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uint8_t BYTE;
typedef struct HICON__* HICON;
typedef struct HICON__* HCURSOR;
typedef struct HBRUSH__* HBRUSH;
typedef struct HMENU__* HMENU;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define CALLBACK
#define WINAPI

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;     // null for thread messages such as WM_QUIT
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;    // GetTickCount when the message entered the queue
    POINT pt;      // pointer position in client pixels when it entered the queue
};

struct WNDCLASSEX {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

// Messages (the values of the Win32 API, so traces read the same).
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;

// Class styles: accepted, without effect on an SDL window.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;

// Window styles. Without WS_THICKFRAME the window cannot be resized.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

// The parent that makes a message-only window: it has a window procedure and a queue, no SDL window.
#define HWND_MESSAGE (reinterpret_cast<HWND>(intptr_t(-3)))

// Position that leaves the placement to the window manager.
constexpr int CW_USEDEFAULT = int(0x80000000u);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;

// Button flags in wParam of the mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

constexpr int COLOR_MENUTEXT = 7;

#define IDI_APPLICATION (reinterpret_cast<LPCSTR>(intptr_t(32512)))
#define IDC_ARROW (reinterpret_cast<LPCSTR>(intptr_t(32512)))
#define MAKEINTRESOURCE(id) (reinterpret_cast<LPCSTR>(intptr_t(WORD(id))))

constexpr WORD LOWORD(uintptr_t value) { return WORD(value & 0xffff); }
constexpr WORD HIWORD(uintptr_t value) { return WORD((value >> 16) & 0xffff); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return LPARAM(DWORD(low) | (DWORD(high) << 16)); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return WPARAM(DWORD(low) | (DWORD(high) << 16)); }

// Icons, cursors and brushes are tokens: the window manager draws its own.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);

// Keeps the class by name (at most 255 characters); 0 for a null class, a missing name or
// procedure, or a name already registered.
WORD RegisterClassEx(const WNDCLASSEX* windowClass);
// A window of a registered class. Outer size width x height in pixels (the client area takes it
// whole: SDL leaves the decoration to the window manager), at x, y on the primary screen, shown at
// once with WS_VISIBLE. With parent HWND_MESSAGE a message-only window without SDL window. Null
// (and SDL's reason in Shim_GetLastError) for an unknown class or when SDL cannot make the window.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window); // sends WM_DESTROY, then frees the window; FALSE for an unknown one
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL IsWindow(HWND window);

// Pumps SDL's events into the queue, then takes the first message (removed with PM_REMOVE).
// FALSE when the queue is empty. Only a null filter window and 0, 0 message range are supported.
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure of msg->hwnd; 0 for thread messages and unknown windows.
LRESULT DispatchMessage(const MSG* msg);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode); // queues WM_QUIT with exitCode as wParam
// WM_CLOSE destroys the window; every other message is ignored with 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Primary screen size in pixels; 0 when there is no display.
int GetSystemMetrics(int index);
// Keeps the Win32 display counter: the pointer is shown while it is 0 or above. Returns the new count.
int ShowCursor(BOOL show);

// The last failure of the window calls, as text (never null).
const char* Shim_GetLastError();
