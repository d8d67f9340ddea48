// CSlider: a raised dark bar, its caption above and a small triangle marking the value.
#include "gui/Slider.h"

#include <cmath>

#include "core/Renderer.h"
#include "gui/GUIInternal.h"
#include "gui/Window.h"

using gui_internal::Vertex_Make;

bool CSlider::Draw(CRenderer* renderer)
{
    if (!renderer || !Window)
        return false;
    CGUIBatch& batch = Window->Batch_Get();
    batch.Begin(renderer);
    const T_ControlBox box = Window->ControlBox_Begin(renderer, X, Y, Width, Height);
    Window->ControlBox_Draw(renderer, box, GUI_COLOR_DARK, false);
    Window->Caption_Write(Caption, box.L - 15, -box.T - 15,
                          Window->Corner_GetColor(0, GUI_COLOR_LIGHT), 0.8f);

    // Whole units from the left end; an empty range (or a value too far out to place) keeps the
    // marker at the left end.
    float k = std::trunc((Value - Min) / (Max - Min) * (box.R - box.L));
    if (!std::isfinite(k))
        k = 0;
    const float h = std::trunc(box.T);
    const float px = box.L + k;
    const T_Vertex_PDT1 p = Vertex_Make(px, h - 3, Window->Corner_GetColor(0, GUI_COLOR_LIGHT));
    const T_Vertex_PDT1 q = Vertex_Make(px + 1, h - 6, Window->Corner_GetColor(1, GUI_COLOR_LIGHT));
    const T_Vertex_PDT1 r = Vertex_Make(px - 1, h - 6, Window->Corner_GetColor(3, GUI_COLOR_LIGHT));
    const T_Vertex_PDT1 marker[6] = {p, q, q, r, p, r};
    batch.Lines_Add(marker, 3);
    batch.End();
    return true;
}
