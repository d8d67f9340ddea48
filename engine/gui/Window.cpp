// CWindow: control lists, the window's face and outlines, the shared control box and the close fade.
#include "gui/Window.h"

#include <new>

#include "gui/Button.h"
#include "gui/Check.h"
#include "gui/GUI.h"
#include "gui/GUIInternal.h"
#include "gui/Slider.h"
#include "gui/TextArea.h"

using namespace gui_internal;

namespace {

// Creates a control of this window with its position, size and name; null when out of memory.
template <class T>
T* Control_Create(CWindow* window, const char* name, float x, float y, float width, float height)
{
    T* control = new (std::nothrow) T;
    if (!control)
        return nullptr;
    control->Window = window;
    control->X = x;
    control->Y = y;
    control->Width = width;
    control->Height = height;
    Name_Copy(control->Name, name);
    return control;
}

template <class T>
bool Captioned_Add(CWindow* window, T*& first, const char* name, const char* caption, float x, float y,
                   float width, float height)
{
    T* control = Control_Create<T>(window, name, x, y, width, height);
    if (!control)
        return false;
    Name_Copy(control->Caption, caption);
    List_Append(first, control);
    return true;
}

template <class T> void List_Draw(T* first, CRenderer* renderer)
{
    for (T* control = first; control; control = control->Next)
        control->Draw(renderer);
}

void Line_Add(CGUIBatch& batch, const T_Vertex_PDT1& a, const T_Vertex_PDT1& b)
{
    const T_Vertex_PDT1 line[2] = {a, b};
    batch.Lines_Add(line, 1);
}

} // namespace

CWindow::~CWindow()
{
    List_Release(Buttons);
    List_Release(Checks);
    List_Release(Sliders);
    List_Release(TextAreas);
}

bool CWindow::Button_Add(const char* name, const char* caption, float x, float y, float width, float height)
{
    return Captioned_Add(this, Buttons, name, caption, x, y, width, height);
}

bool CWindow::Check_Add(const char* name, const char* caption, float x, float y, float width, float height)
{
    return Captioned_Add(this, Checks, name, caption, x, y, width, height);
}

bool CWindow::Slider_Add(const char* name, const char* caption, float x, float y, float width, float height)
{
    return Captioned_Add(this, Sliders, name, caption, x, y, width, height);
}

bool CWindow::TextArea_Add(const char* name, char* text, float x, float y, float width, float height)
{
    CTextArea* area = Control_Create<CTextArea>(this, name, x, y, width, height);
    if (!area)
        return false;
    area->Text = text;
    List_Append(TextAreas, area);
    return true;
}

CGUIBatch& CWindow::Batch_Get() const
{
    return GUI ? GUI->Batch : m_Batch;
}

uint32_t CWindow::Corner_GetAlpha(int corner, float factor) const
{
    // The factor stays single precision (0.01f is a little below 0.01) while the product is
    // formed in double, so an alpha of 200 at full fade gives 199.
    const double a = static_cast<double>(Alpha[corner]) * static_cast<double>(Fade) * static_cast<double>(factor);
    if (!(a > 0.0))
        return 0;
    if (a >= 255.0)
        return 255;
    return static_cast<uint32_t>(a);
}

T_ControlBox CWindow::ControlBox_Get(const CRenderer* renderer, float x, float y, float width, float height) const
{
    const float vw = renderer->ViewWidth;
    const float vh = renderer->ViewHeight;
    return T_ControlBox{CGUI::ToVertexX(X + x, vw), CGUI::ToVertexY(Y + y, vh), CGUI::ToVertexX(X + x + width, vw),
                        CGUI::ToVertexY(Y + y + height, vh)};
}

T_ControlBox CWindow::ControlBox_Begin(CRenderer* renderer, float x, float y, float width, float height) const
{
    CGUIBatch& batch = Batch_Get();
    batch.Begin(renderer);
    batch.Untextured_Set();
    batch.End();
    return ControlBox_Get(renderer, x, y, width, height);
}

void CWindow::ControlBox_Draw(CRenderer* renderer, const T_ControlBox& box, uint32_t face, bool sunken) const
{
    T_Vertex_PDT1 quad[4] = {
        Vertex_Make(box.L, box.T, Corner_GetColor(0, face, GUI_ALPHA_CONTROL)),
        Vertex_Make(box.R, box.T, Corner_GetColor(1, face, GUI_ALPHA_CONTROL)),
        Vertex_Make(box.L, box.B, Corner_GetColor(3, face, GUI_ALPHA_CONTROL)),
        Vertex_Make(box.R, box.B, Corner_GetColor(2, face, GUI_ALPHA_CONTROL)),
    };
    CGUIBatch& batch = Batch_Get();
    batch.Begin(renderer);
    batch.Strip_Add(quad, 4);

    const uint32_t upper = sunken ? GUI_COLOR_DARK : GUI_COLOR_LIGHT;
    const uint32_t lower = sunken ? GUI_COLOR_LIGHT : GUI_COLOR_DARK;
    T_Vertex_PDT1 bevel[8] = {
        Vertex_Make(box.L, box.T, Corner_GetColor(0, upper)), Vertex_Make(box.R, box.T, Corner_GetColor(1, upper)),
        Vertex_Make(box.L, box.T, Corner_GetColor(0, upper)), Vertex_Make(box.L, box.B, Corner_GetColor(3, upper)),
        Vertex_Make(box.R, box.B, Corner_GetColor(2, lower)), Vertex_Make(box.R, box.T, Corner_GetColor(1, lower)),
        Vertex_Make(box.R, box.B, Corner_GetColor(2, lower)), Vertex_Make(box.L, box.B, Corner_GetColor(3, lower)),
    };
    batch.Lines_Add(bevel, 4);
    batch.End();
}

bool CWindow::Caption_Write(const char* text, float x, float y, uint32_t colour, float scale) const
{
    if (!GUI || !GUI->Font)
        return false;
    return GUI->Text.Write(text, x, y, 100, 100, colour, scale);
}

bool CWindow::Draw(CRenderer* renderer)
{
    if (!renderer)
        return false;
    const float vw = renderer->ViewWidth;
    const float vh = renderer->ViewHeight;
    const float left = CGUI::ToVertexX(X, vw), right = CGUI::ToVertexX(X + Width, vw);
    const float top = CGUI::ToVertexY(Y, vh), bottom = CGUI::ToVertexY(Y + Height, vh);
    const float cornerX[4] = {left, right, right, left};
    const float cornerY[4] = {top, top, bottom, bottom};
    T_Vertex_PDT1 face[4], frame[4];
    for (int i = 0; i < 4; ++i) {
        const uint32_t rgb = uint32_t(Color[i][0]) << 16 | uint32_t(Color[i][1]) << 8 | Color[i][2];
        face[i] = Vertex_Make(cornerX[i], cornerY[i], Corner_GetColor(i, rgb));
        frame[i] = Vertex_Make(cornerX[i], cornerY[i], Corner_GetColor(i, GUI_COLOR_LIGHT));
    }
    CGUIBatch& batch = Batch_Get();
    batch.Begin(renderer);
    batch.Fan_Draw(face, 4);

    // Outer outline.
    Line_Add(batch, frame[0], frame[1]);
    Line_Add(batch, frame[1], frame[2]);
    Line_Add(batch, frame[2], frame[3]);
    Line_Add(batch, frame[0], frame[3]);

    // Inner outline 2 units inside, stepping around the close-box notch and cutting the sizing corner.
    const float tx = right - 2, ty = top - 2;
    const float bx = right - 2, by = bottom + 2;
    const float lx = left + 2, ly = top - 2;
    const float mx = left + 2, my = bottom + 2;
    const uint32_t light0 = frame[0].Color, light1 = frame[1].Color;
    const uint32_t light2 = frame[2].Color, light3 = frame[3].Color;
    T_Vertex_PDT1 inner[8] = {
        Vertex_Make(lx, ly, light0),
        Vertex_Make(tx - 10, ty, light1),
        CloseByX ? Vertex_Make(tx - 10, ty - 10, light1) : Vertex_Make(tx, ty, light1),
        Vertex_Make(tx, ty - 10, light1),
        Vertex_Make(bx, by + 7, light2),
        SizeByBorder ? Vertex_Make(bx - 7, by, light2) : Vertex_Make(bx, by, light2),
        Vertex_Make(mx, my, light3),
        Vertex_Make(lx, ly, light0),
    };
    batch.Lines_Add(&inner[0], 4);
    batch.Lines_Add(&inner[1], 3);

    if (CloseByX) {
        Line_Add(batch, Vertex_Make(tx - 1, ty - 1, light2), Vertex_Make(tx - 7, ty - 7, light2));
        Line_Add(batch, Vertex_Make(tx - 7, ty - 1, light2), Vertex_Make(tx - 1, ty - 7, light2));
    }

    List_Draw(Buttons, renderer);
    List_Draw(Checks, renderer);
    List_Draw(Sliders, renderer);
    List_Draw(TextAreas, renderer);
    batch.End();

    if (Closing)
        Fade -= FadeStep;
    if (FadeStep > 0 && Fade <= 0) {
        Closing = false;
        Fade = 100;
        Visible = false;
    }
    return true;
}
