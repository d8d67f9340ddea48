// CCheck: a small box with a caption to its right, toggled between marked and unmarked by a press.
#pragma once

#include <cstdint>

class CRenderer;
class CWindow;

class CCheck {
public:
    CWindow* Window = nullptr;  // owning window, set by CWindow::Check_Add
    float X = 10, Y = 10;       // top-left corner of the box relative to the window's, virtual-screen units
    float Width = 100, Height = 4;
    char Caption[256] = "none"; // shown 5 units right of the box
    char Name[256] = "";        // reported in CGUI::MessageControl
    bool Mark = false;          // marked state
    uint32_t LastToggle = 0;    // tick count (ms) of the last toggle by mouse
    CCheck* Next = nullptr;     // neighbours in the window's check-box list
    CCheck* Prev = nullptr;

    // Light box, raised when unmarked, sunken and crossed when marked; caption at scale 0.8.
    // False for a null renderer or a check box without a window.
    bool Draw(CRenderer* renderer);
};
