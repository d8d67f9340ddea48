// CTextArea: a sunken dark box with the caller's text.
#include "gui/TextArea.h"

#include "core/Renderer.h"
#include "gui/Window.h"

bool CTextArea::Draw(CRenderer* renderer)
{
    if (!renderer || !Window)
        return false;
    CGUIBatch& batch = Window->Batch_Get();
    batch.Begin(renderer);
    const T_ControlBox box = Window->ControlBox_Get(renderer, X, Y, Width, Height);
    Window->ControlBox_Draw(renderer, box, GUI_COLOR_DARK, true);
    if (Text)
        Window->Caption_Write(Text, box.L + 3, 2 - box.T,
                              Window->Corner_GetColor(0, GUI_COLOR_LIGHT), 0.8f);
    batch.End();
    return true;
}
