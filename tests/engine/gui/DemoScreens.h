// The demo's five GUI windows, built by the demo's own CDemoGUI, for GUI tests and benchmarks.
#pragma once

#include "DemoGUI.h"

// The demo's GUI with "Chat", "Options", "Team", "Intro" and "Video" built by Screens_Create, all
// invisible and inactive; rain is on, as in the demo. Build after SetRenderer (centring needs the view).
struct T_DemoScreens {
    CRain Rain;
    CDemoGUI Gui;

    void Build()
    {
        Gui.Rain = &Rain;
        Gui.Screens_Create();
    }
};

// Makes the named window visible and active and raises it, as the demo shows a window.
inline void DemoScreens_Show(CGUI& gui, const char* name)
{
    if (CWindow* window = gui.Window_Find(name)) {
        window->Visible = true;
        window->Active = true;
        gui.Window_BrintOnTop(name);
    }
}
