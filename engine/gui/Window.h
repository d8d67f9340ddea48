// CWindow: one GUI panel with a four-corner gradient, a double outline, a close box and its controls.
#pragma once

#include <cstdint>

#include "gui/GUIBatch.h"

class CButton;
class CCheck;
class CGUI;
class CRenderer;
class CSlider;
class CTextArea;

// Toolkit colours (RGB; the alpha comes from the window's corners).
constexpr uint32_t GUI_COLOR_LIGHT = 0xFFA851; // frames, captions, raised bevel tops, slider marker
constexpr uint32_t GUI_COLOR_DARK = 0x7F5427;  // button and slider faces, raised bevel bottoms
constexpr uint32_t GUI_COLOR_MARK = 0x3F2A13;  // check-box cross

// Corner-alpha factors: window faces, outlines and text, and the faces of controls.
constexpr float GUI_ALPHA_FRAME = 0.01f;
constexpr float GUI_ALPHA_CONTROL = 0.005f;

// A control's rectangle in screen-vertex coordinates (origin at the centre, y up): left, top,
// right, bottom, so T > B.
struct T_ControlBox {
    float L, T, R, B;
};

class CWindow {
public:
    CGUI* GUI = nullptr;             // owning manager, set by CGUI::Window_Add
    CButton* Buttons = nullptr;      // first button; the window owns every control
    CCheck* Checks = nullptr;        // first check box
    CSlider* Sliders = nullptr;      // first slider
    CTextArea* TextAreas = nullptr;  // first text area
    bool Visible = true;             // drawn by the manager
    bool Active = true;              // takes mouse input (also while invisible)
    uint8_t Alpha[4] = {144, 144, 170, 170}; // corner alphas: top-left, top-right, bottom-right, bottom-left
    uint8_t Color[4][3] = {{192, 192, 192}, {192, 192, 192}, {192, 192, 192}, {192, 192, 192}}; // RGB, same order
    float X = 0, Y = 0;              // top-left corner, virtual-screen units (y down)
    float Width = 0, Height = 0;     // virtual-screen units
    char Name[256] = "none";         // identifying name, at most 255 characters
    bool CloseByX = true;            // close box drawn and pressable
    bool SizeByBorder = true;        // sizing corner drawn (nothing resizes by mouse)
    bool Closing = false;            // close fade running
    float Fade = 100;                // opacity percentage applied to every alpha of the window and its controls
    float FadeStep = 0;              // percentage points removed per drawn frame while closing
    CWindow* Next = nullptr;         // the window below in the manager's stack
    CWindow* Prev = nullptr;         // the window above

    CWindow() = default;
    ~CWindow();                      // releases every control of the four lists
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Each adder appends a control at (x, y) relative to this window with the given size, copying
    // name and caption (cut to 255 characters; null reads as empty). False when it cannot be allocated.
    bool Button_Add(const char* name, const char* caption, float x, float y, float width, float height);
    bool Check_Add(const char* name, const char* caption, float x, float y, float width, float height);
    bool Slider_Add(const char* name, const char* caption, float x, float y, float width, float height);
    // Keeps the caller's text pointer: the caller keeps it alive and may change it between frames.
    bool TextArea_Add(const char* name, char* text, float x, float y, float width, float height);

    // Face, outlines, close mark and controls, then one step of the close fade (which hides the
    // window once Fade reaches 0). False, with nothing drawn, for a null renderer.
    bool Draw(CRenderer* renderer);

    // Alpha of corner i (0 top-left .. 3 bottom-left) at factor k: trunc(Alpha[i] * Fade * k) with
    // the product formed in double, kept within 0..255.
    uint32_t Corner_GetAlpha(int corner, float factor) const;
    // (Corner_GetAlpha(corner, factor) << 24) | rgb.
    uint32_t Corner_GetColor(int corner, uint32_t rgb, float factor = GUI_ALPHA_FRAME) const
    {
        return Corner_GetAlpha(corner, factor) << 24 | rgb;
    }
    // The manager's batch, or the window's own while it has none; every piece of the window and
    // its controls goes through it.
    CGUIBatch& Batch_Get() const;
    // Selects vertex format 5 and unbinds both texture stages through the batch (nothing is sent
    // when it set them already), then gives the control's box.
    T_ControlBox ControlBox_Begin(CRenderer* renderer, float x, float y, float width, float height) const;
    // The box of a control at (x, y, width, height) relative to this window, on the renderer's view.
    T_ControlBox ControlBox_Get(const CRenderer* renderer, float x, float y, float width, float height) const;
    // The face (colour face, RGB) and the bevel every control shares, added to the batch; sunken
    // swaps the bevel colours.
    void ControlBox_Draw(CRenderer* renderer, const T_ControlBox& box, uint32_t face, bool sunken) const;
    // Writes a caption with the manager's text writer; nothing (false) while the manager has no font.
    bool Caption_Write(const char* text, float x, float y, uint32_t colour, float scale) const;

private:
    mutable CGUIBatch m_Batch; // pieces of a window without a manager
};
