// CGUI: check-box and slider lookups and accessors, addressed by window name and control name.
#include "gui/Check.h"
#include "gui/GUI.h"
#include "gui/GUIInternal.h"
#include "gui/Slider.h"

using gui_internal::List_Find;

CCheck* CGUI::Check_Find(const char* window, const char* name)
{
    CWindow* owner = Window_Find(window);
    return owner ? List_Find(owner->Checks, name) : nullptr;
}

void CGUI::Check_Mark(const char* window, const char* name, bool mark)
{
    if (CCheck* check = Check_Find(window, name))
        check->Mark = mark;
}

bool CGUI::Check_MarkToggle(const char* window, const char* name)
{
    CCheck* check = Check_Find(window, name);
    if (!check)
        return false;
    check->Mark = !check->Mark;
    return check->Mark;
}

bool CGUI::Check_IsMark(const char* window, const char* name)
{
    CCheck* check = Check_Find(window, name);
    return check && check->Mark;
}

CSlider* CGUI::Slider_Find(const char* window, const char* name)
{
    CWindow* owner = Window_Find(window);
    return owner ? List_Find(owner->Sliders, name) : nullptr;
}

void CGUI::Slider_SetRange(const char* window, const char* name, float min, float max)
{
    if (CSlider* slider = Slider_Find(window, name)) {
        slider->Min = min;
        slider->Max = max;
    }
}

bool CGUI::Slider_SetValue(const char* window, const char* name, float value)
{
    CSlider* slider = Slider_Find(window, name);
    if (!slider || !(slider->Min <= value && value <= slider->Max))
        return false;
    slider->Value = value;
    return true;
}

float CGUI::Slider_GetValue(const char* window, const char* name)
{
    CSlider* slider = Slider_Find(window, name);
    return slider ? slider->Value : 0.0f;
}
