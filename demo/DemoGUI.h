// CDemoGUI: the demo's GUI, a CGUI with the demo's option fields.
#pragma once

#include <Quenta3D.h>

class COutdoor;
class CRain;

class CDemoGUI : public CGUI {
public:
    bool ShowFramesPerSecond = false;
    bool ShowTime = false;
    bool ShowPolyCount = false;
    bool Wireframe = false;
    bool TerrainCollision = true;
    bool AntiAliasing = true;
    float SkyUpdateInterval = 2000.0f;  // ms between sun updates
    float DayLength = 3600.0f;          // seconds of a simulated day
    char ProgramFolder[260] = "";       // copy of the program folder, with its trailing separator
    COutdoor* Outdoor = nullptr;        // not owned
    CRain* Rain = nullptr;              // not owned
    CRenderer* Renderer = nullptr;      // not owned; also handed to CGUI
    char IntroText[4096] = "";          // shown by the "Intro" window's text area

    // Keeps the renderer and passes it to CGUI::SetRenderer; false for a null renderer.
    bool SetRenderer(CRenderer* renderer)
    {
        Renderer = renderer;
        CGUI::SetRenderer(renderer);
        return renderer != nullptr;
    }
};
