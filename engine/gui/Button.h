// CButton: a named, captioned rectangle on a window; pressing it reports its name as the message.
#pragma once

class CRenderer;
class CWindow;

class CButton {
public:
    CWindow* Window = nullptr;  // owning window, set by CWindow::Button_Add
    float X = 10, Y = 10;       // top-left corner relative to the window's, virtual-screen units
    float Width = 100, Height = 20;
    char Caption[256] = "none"; // shown 3 units right of and 2 below the top-left corner
    char Name[256] = "";        // reported in CGUI::MessageControl
    CButton* Next = nullptr;    // neighbours in the window's button list
    CButton* Prev = nullptr;

    // Raised dark box with the caption at scale 0.9 (when the manager has a font). Looks the
    // same pressed or not. False for a null renderer or a button without a window.
    bool Draw(CRenderer* renderer);
};
