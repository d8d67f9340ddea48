// CGUI: the window stack, mouse state, the message mechanism (hit tests, drag, close) and drawing.
#include "gui/GUI.h"

#include <cstdlib>
#include <new>

#include "gui/Button.h"
#include "gui/Check.h"
#include "gui/GUIInternal.h"
#include "gui/Slider.h"

using namespace gui_internal;

namespace {

constexpr uint32_t CHECK_REPEAT_MS = 500; // a held check box toggles again only after this long

bool Check_CanToggle(const CCheck& check, DWORD now)
{
    const int64_t since = static_cast<int32_t>(now - check.LastToggle);
    return std::llabs(since) > CHECK_REPEAT_MS;
}

} // namespace

CGUI::~CGUI()
{
    List_Release(WindowFirst);
    WindowLast = nullptr;
}

void CGUI::SetRenderer(CRenderer* renderer)
{
    Renderer = renderer;
    Text.Renderer = renderer;
}

bool CGUI::Window_Add(const char* name, float x, float y, float width, float height)
{
    CWindow* window = new (std::nothrow) CWindow;
    if (!window)
        return false;
    window->GUI = this;
    window->X = x;
    window->Y = y;
    window->Width = width;
    window->Height = height;
    Name_Copy(window->Name, name);
    List_Append(WindowFirst, window);
    WindowLast = window;
    return true;
}

CWindow* CGUI::Window_Find(const char* name)
{
    return List_Find(WindowFirst, name);
}

void CGUI::Window_Raise(CWindow* window)
{
    if (window == WindowFirst)
        return;
    if (window == WindowLast) {
        WindowLast = window->Prev;
        WindowLast->Next = nullptr;
    } else {
        window->Prev->Next = window->Next;
        window->Next->Prev = window->Prev;
    }
    window->Next = WindowFirst;
    window->Prev = nullptr;
    WindowFirst->Prev = window;
    WindowFirst = window;
}

bool CGUI::Window_BrintOnTop(const char* name)
{
    CWindow* window = Window_Find(name);
    if (!window)
        return false;
    Window_Raise(window);
    return true;
}

bool CGUI::Window_Move(const char* name, float dx, float dy)
{
    return Window_With(name, [&](CWindow& window) {
        window.X += dx;
        window.Y += dy;
    });
}

bool CGUI::Window_MoveTo(const char* name, float x, float y)
{
    return Window_With(name, [&](CWindow& window) {
        window.X = x;
        window.Y = y;
    });
}

bool CGUI::Window_Size(const char* name, float dw, float dh)
{
    return Window_With(name, [&](CWindow& window) {
        window.Width += dw;
        window.Height += dh;
    });
}

bool CGUI::Window_SizeTo(const char* name, float w, float h)
{
    return Window_With(name, [&](CWindow& window) {
        window.Width = w;
        window.Height = h;
    });
}

bool CGUI::Window_Center(const char* name)
{
    CWindow* window = Window_Find(name);
    if (!window || !Renderer)
        return false;
    window->X = (Renderer->ViewWidth - window->Width) * 0.5f;
    window->Y = (Renderer->ViewHeight - window->Height) * 0.5f;
    return true;
}

bool CGUI::Window_SetColor(const char* name, int corner, int r, int g, int b)
{
    CWindow* window = Window_Find(name);
    if (!window || corner < 0 || corner > 3)
        return false;
    const int rgb[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        if (rgb[i] >= 0)
            window->Color[corner][i] = static_cast<uint8_t>(rgb[i] & 0xFF);
    return true;
}

bool CGUI::Window_SetAlpha(const char* name, int a0, int a1, int a2, int a3)
{
    CWindow* window = Window_Find(name);
    if (!window)
        return false;
    const int alpha[4] = {a0, a1, a2, a3};
    for (int i = 0; i < 4; ++i)
        if (alpha[i] >= 0)
            window->Alpha[i] = static_cast<uint8_t>(alpha[i] & 0xFF);
    return true;
}

bool CGUI::Window_CloseByX(const char* name, bool on)
{
    return Window_With(name, [&](CWindow& window) {
        window.CloseByX = on;
    });
}

bool CGUI::Window_SizeByBorder(const char* name, bool on)
{
    return Window_With(name, [&](CWindow& window) {
        window.SizeByBorder = on;
    });
}

bool CGUI::Message_Recieve()
{
    const DWORD now = GetTickCount();
    for (CWindow* window = WindowFirst; window; window = window->Next) {
        if (!MouseKeys[0]) {
            Dragging = false;
            continue;
        }
        if (Dragging)
            return true; // the buffers still name the dragged window and "*MOVE"
        if (!window->Active)
            continue;
        const float x = window->X, y = window->Y;
        if (!PointInRect(MouseX, MouseY, x, y, window->Width, window->Height))
            continue;

        Name_Copy(MessageWindow, window->Name);
        if (window->CloseByX && PointInRect(MouseX, MouseY, x + window->Width - 12, y + 2, 10, 10)) {
            Name_Copy(MessageControl, "*X");
            return true; // a close box press leaves the stack order alone
        }
        // Raise the window that was hit (by pointer: a name shared with an upper window must not
        // raise that one instead).
        Window_Raise(window);

        if (PointInRect(MouseX, MouseY, x + 5, y + 1, window->Width - 20, 10)) {
            Name_Copy(MessageControl, "*MOVE");
            Dragging = true;
            DragX = MouseX - x;
            DragY = y - MouseY;
            return true;
        }
        for (CCheck* check = window->Checks; check; check = check->Next) {
            if (!PointInRect(MouseX, MouseY, x + check->X, y + check->Y, check->Width, check->Height) ||
                !Check_CanToggle(*check, now))
                continue;
            check->Mark = !check->Mark;
            check->LastToggle = now;
            Name_Copy(MessageControl, check->Name);
            return true;
        }
        for (CButton* button = window->Buttons; button; button = button->Next) {
            if (PointInRect(MouseX, MouseY, x + button->X, y + button->Y, button->Width, button->Height)) {
                Name_Copy(MessageControl, button->Name);
                return true;
            }
        }
        for (CSlider* slider = window->Sliders; slider; slider = slider->Next) {
            const float left = x + slider->X;
            // The band reaches 3 units above the bar and 5 below it, so a thin bar is easy to hit.
            if (!PointInRect(MouseX, MouseY, left, y + slider->Y - 3, slider->Width, slider->Height + 8))
                continue;
            Name_Copy(MessageControl, slider->Name);
            const float v = slider->Min + (MouseX - left) / slider->Width * (slider->Max - slider->Min);
            if (slider->Min <= v && v <= slider->Max)
                slider->Value = v;
            return true;
        }
        Name_Copy(MessageControl, "-");
        return false;
    }
    Name_Copy(MessageWindow, "-");
    Name_Copy(MessageControl, "-");
    return false;
}

bool CGUI::Message_Progress()
{
    CWindow* window = Window_Find(MessageWindow);
    if (!window)
        return false;
    if (Name_Equals(MessageControl, "*X")) {
        window->Active = false;
        window->Closing = true;
        window->Fade = 100;
        window->FadeStep = 100.0f / FramesPerSecond / FadeTime * 1.5f;
        // A step that is not positive (a negative rate or time factor, or NaN) would never end
        // the fade: finish at the next draw instead. No frame rate yet gives an infinite step,
        // which ends it at the next draw as it is.
        if (!(window->FadeStep > 0))
            window->FadeStep = 100;
    }
    if (Name_Equals(MessageControl, "*MOVE")) {
        window->X = MouseX - DragX;
        window->Y = DragY + MouseY;
    }
    return true;
}

bool CGUI::Draw()
{
    if (!Renderer || !Renderer->D3DDevice)
        return false;
    IDirect3DDevice9* device = Renderer->D3DDevice;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    Batch.Begin(Renderer);
    Batch.Untextured_Set();

    for (CWindow* window = WindowLast; window; window = window->Prev)
        if (window->Visible)
            window->Draw(Renderer);

    if (MouseVisible && MouseTexture < TEXTURE_NONE) {
        Batch.Texture_Set(MouseTexture);
        const float x0 = ToVertexX(MouseX - 2, Renderer->ViewWidth) - MouseOffsetX;
        const float y0 = ToVertexY(MouseY, Renderer->ViewHeight) + MouseOffsetY;
        T_Vertex_PDT1 cursor[4] = {
            {x0, y0, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f},
            {x0 + MouseWidth, y0, 1.0f, 0xDDFFFFFF, 0.95f, 0.0f},
            {x0 + MouseWidth, y0 - MouseHeight, 1.0f, 0xBBFFFFFF, 0.95f, 0.95f},
            {x0, y0 - MouseHeight, 1.0f, 0xDDFFFFFF, 0.0f, 0.95f},
        };
        Batch.Fan_Draw(cursor, 4);
    }
    Batch.End();

    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    return true;
}

bool CGUI::Mouse_SetData(unsigned texture, float width, float height)
{
    MouseTexture = texture;
    MouseWidth = width;
    MouseHeight = height;
    return texture < TEXTURE_NONE;
}

bool CGUI::Mouse_SetPos(float x, float y)
{
    if (!Renderer || Renderer->ScreenWidth == 0 || Renderer->ScreenHeight == 0)
        return false;
    MouseX = x * Renderer->ViewWidth / Renderer->ScreenWidth;
    MouseY = y * Renderer->ViewHeight / Renderer->ScreenHeight;
    return true;
}

void CGUI::Mouse_Show(bool on)
{
    MouseVisible = on;
}

void CGUI::Mouse_SetKeys(bool k0, bool k1, bool k2, bool k3, bool k4)
{
    MouseKeys[0] = k0;
    MouseKeys[1] = k1;
    MouseKeys[2] = k2;
    MouseKeys[3] = k3;
    MouseKeys[4] = k4;
}
