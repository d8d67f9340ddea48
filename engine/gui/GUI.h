// CGUI: the in-scene GUI manager: a stack of named windows, mouse input, messages as text, drawing.
#pragma once

#include <cstdint>

#include "core/Renderer.h"
#include "gui/GUIBatch.h"
#include "gui/Text.h"
#include "gui/Window.h"

class CCheck;
class CSlider;

class CGUI {
public:
    T_Font* Font = nullptr;            // set by the application; while null no caption or text is written
    CText Text;                        // text writer of all controls; SetRenderer sets its Renderer
    CWindow* WindowFirst = nullptr;    // topmost window: drawn last, hit-tested first
    CWindow* WindowLast = nullptr;     // bottommost window: drawn first
    char MessageWindow[256] = "";      // window part of the current message ("-" for none)
    char MessageControl[256] = "";     // control part: a control's name, "*X", "*MOVE" or "-"
    float FramesPerSecond = 0;         // frames drawn during the last second; only the close fade reads it
    float FadeTime = 1.0f;             // time factor of the close fade (it takes FadeTime / 1.5 s)
    CRenderer* Renderer = nullptr;     // drawing and view/screen sizes; not owned
    unsigned MouseTexture = TEXTURE_NONE; // cursor texture id; 64000 and above: no cursor image
    float MouseWidth = 20, MouseHeight = 20; // cursor quad, virtual-screen units
    float MouseX = 100, MouseY = 100;  // mouse position, virtual-screen units (origin top-left, y down)
    float MouseOffsetX = 0, MouseOffsetY = 0; // shift of the cursor quad
    bool MouseVisible = false;         // cursor drawn
    bool MouseKeys[5] = {};            // button states; [0] is the left button, the only one read
    bool Dragging = false;             // a window is being moved by its title strip
    float DragX = 0, DragY = 0;        // grab offsets of the window being moved
    CGUIBatch Batch;                   // gathers the pieces of Draw (windows, controls, Text) into few draws

    CGUI() { Text.Batch = &Batch; }
    ~CGUI();                           // destroys every window and its controls
    CGUI(const CGUI&) = delete;
    CGUI& operator=(const CGUI&) = delete;

    void SetRenderer(CRenderer* renderer); // sets Renderer and Text's Renderer; not owned

    // Window operations address the first window with that name from the top (byte for byte) and
    // return false, changing nothing, when there is none. Names are cut to 255 characters.
    bool Window_Add(const char* name, float x, float y, float width, float height); // at the bottom
    CWindow* Window_Find(const char* name);
    bool Window_BrintOnTop(const char* name);
    bool Window_Move(const char* name, float dx, float dy);
    bool Window_MoveTo(const char* name, float x, float y);
    bool Window_Size(const char* name, float dw, float dh);
    bool Window_SizeTo(const char* name, float w, float h);
    bool Window_Center(const char* name); // on the renderer's view; false before SetRenderer
    // corner 0 top-left .. 3 bottom-left (false otherwise); a negative component keeps its value,
    // others are stored as their low byte.
    bool Window_SetColor(const char* name, int corner, int r, int g, int b);
    bool Window_SetAlpha(const char* name, int a0, int a1, int a2, int a3);
    bool Window_CloseByX(const char* name, bool on);
    bool Window_SizeByBorder(const char* name, bool on);

    // Hit-tests the mouse against the stack and fills the two message buffers; true when a close
    // box, title strip or control was pressed, or while a window is being dragged.
    bool Message_Recieve();
    // Carries out the close ("*X") or move ("*MOVE") the buffers name; false when no window has
    // the name in MessageWindow.
    bool Message_Progress();
    // Draws every visible window bottom to top, then the cursor. False, drawing nothing, without a
    // renderer and its device.
    bool Draw();

    bool Mouse_SetData(unsigned texture, float width, float height); // true when texture < 64000
    bool Mouse_SetPos(float x, float y); // window-client pixels; false without renderer or screen size
    void Mouse_Show(bool on);
    void Mouse_SetKeys(bool k0, bool k1, bool k2, bool k3, bool k4);

    // Control lookups: window name, then control name; the first match in list order.
    CCheck* Check_Find(const char* window, const char* name);
    void Check_Mark(const char* window, const char* name, bool mark);
    bool Check_MarkToggle(const char* window, const char* name); // new state; LastToggle untouched
    bool Check_IsMark(const char* window, const char* name);
    CSlider* Slider_Find(const char* window, const char* name);
    void Slider_SetRange(const char* window, const char* name, float min, float max); // Value kept
    bool Slider_SetValue(const char* window, const char* name, float value); // only within Min..Max
    float Slider_GetValue(const char* window, const char* name); // 0 when missing

    // Virtual-screen point to screen-vertex coordinates (origin at the centre, y up).
    static float ToVertexX(float x, float width) { return x - width * 0.5f; }
    static float ToVertexY(float y, float height) { return (height - y) - height * 0.5f; }
    // True when (px, py) lies in the rectangle, all edges included.
    static bool PointInRect(float px, float py, float rx, float ry, float rw, float rh)
    {
        return rx <= px && px <= rx + rw && ry <= py && py <= ry + rh;
    }

private:
    void Window_Raise(CWindow* window);
    // Applies change to the named window; false when there is none.
    template <class F> bool Window_With(const char* name, F change)
    {
        CWindow* window = Window_Find(name);
        if (!window)
            return false;
        change(*window);
        return true;
    }
};
