// CSlider: a horizontal bar with a caption above it and a marker showing a value within a range.
#pragma once

class CRenderer;
class CWindow;

class CSlider {
public:
    CWindow* Window = nullptr;  // owning window, set by CWindow::Slider_Add
    float X = 10, Y = 10;       // top-left corner of the bar relative to the window's, virtual-screen units
    float Width = 100, Height = 4;
    char Caption[256] = "none"; // shown 15 units left of and above the bar's top-left corner
    char Name[256] = "";        // reported in CGUI::MessageControl
    float Min = 0;              // value at the left end
    float Max = 100;            // value at the right end
    float Value = 30;           // current value; may lie outside Min..Max (the marker then leaves the bar)
    CSlider* Next = nullptr;    // neighbours in the window's slider list
    CSlider* Prev = nullptr;

    // Raised dark bar, caption at scale 0.8, and a small triangle hanging below the bar's top edge
    // at Value. With Min equal to Max the marker sits at the left end. False for a null renderer
    // or a slider without a window.
    bool Draw(CRenderer* renderer);
};
