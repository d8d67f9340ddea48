// The main window's procedure: it only sets the loop's flags and passes the mouse on.
#include "Demo.h"

LRESULT CALLBACK Demo_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
    case WM_DESTROY:
        // The window stays: the loop ends after the frame in progress and shuts down in order.
        Demo_Quit = true;
        return 0;
    case WM_MOUSEMOVE:
        if (!Demo_LookMode)
            DemoGUI.Mouse_SetPos(float(LOWORD(uintptr_t(lParam))), float(HIWORD(uintptr_t(lParam))));
        return 0;
    case WM_LBUTTONDOWN:
        DemoGUI.Mouse_SetKeys(true, false, false, false, false);
        break;
    case WM_LBUTTONUP:
        DemoGUI.Mouse_SetKeys(false, false, false, false, false);
        break;
    case WM_RBUTTONDOWN:
        Demo_LookMode = !Demo_LookMode;
        if (Demo_LookMode)
            Read_MousePosRelSC(Renderer->ScreenWidth / 2, Renderer->ScreenHeight / 2);
        break;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
