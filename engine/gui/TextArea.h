// CTextArea: a sunken box on a window showing a caller-owned text, lines broken only at "/n".
#pragma once

class CRenderer;
class CWindow;

class CTextArea {
public:
    CWindow* Window = nullptr;     // owning window, set by CWindow::TextArea_Add
    float X = 10, Y = 10;          // top-left corner relative to the window's, virtual-screen units
    float Width = 100, Height = 100; // size of the box only: the text is neither wrapped nor clipped
    char* Text = nullptr;          // shown text; not owned, not copied, read at every draw
    char Name[256] = "";           // identifying name; text areas are never hit-tested
    CTextArea* Next = nullptr;     // neighbours in the window's text-area list
    CTextArea* Prev = nullptr;

    // Sunken dark box, then Text at scale 0.8 (when the manager has a font and Text is set).
    // Relies on the vertex format and unbound textures left by the window's earlier drawing.
    // False for a null renderer or a text area without a window.
    bool Draw(CRenderer* renderer);
};
