// CButton: a raised dark box with its caption.
#include "gui/Button.h"

#include "core/Renderer.h"
#include "gui/Window.h"

bool CButton::Draw(CRenderer* renderer)
{
    if (!renderer || !Window)
        return false;
    CGUIBatch& batch = Window->Batch_Get();
    batch.Begin(renderer);
    const T_ControlBox box = Window->ControlBox_Begin(renderer, X, Y, Width, Height);
    Window->ControlBox_Draw(renderer, box, GUI_COLOR_DARK, false);
    Window->Caption_Write(Caption, box.L + 3, 2 - box.T, Window->Corner_GetColor(0, GUI_COLOR_LIGHT),
                          0.9f);
    batch.End();
    return true;
}
