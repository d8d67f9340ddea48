// CCheck: a light box, raised or sunken and crossed, with its caption to the right.
#include "gui/Check.h"

#include "core/Renderer.h"
#include "gui/GUIInternal.h"
#include "gui/Window.h"

using gui_internal::Vertex_Make;

bool CCheck::Draw(CRenderer* renderer)
{
    if (!renderer || !Window)
        return false;
    CGUIBatch& batch = Window->Batch_Get();
    batch.Begin(renderer);
    const T_ControlBox box = Window->ControlBox_Begin(renderer, X, Y, Width, Height);
    Window->ControlBox_Draw(renderer, box, GUI_COLOR_LIGHT, Mark);
    Window->Caption_Write(Caption, box.R + 5, -box.T - 2,
                          Window->Corner_GetColor(0, GUI_COLOR_LIGHT), 0.8f);
    if (Mark) {
        // A cross inset 2 units from every edge (vertex y grows upward).
        T_Vertex_PDT1 cross[4] = {
            Vertex_Make(box.L + 2, box.T - 2, Window->Corner_GetColor(0, GUI_COLOR_MARK)),
            Vertex_Make(box.R - 2, box.B + 2, Window->Corner_GetColor(1, GUI_COLOR_MARK)),
            Vertex_Make(box.R - 2, box.T - 2, Window->Corner_GetColor(3, GUI_COLOR_MARK)),
            Vertex_Make(box.L + 2, box.B + 2, Window->Corner_GetColor(2, GUI_COLOR_MARK)),
        };
        batch.Lines_Add(cross, 2);
    }
    batch.End();
    return true;
}
