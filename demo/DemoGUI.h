// CDemoGUI: the demo's GUI, a CGUI with the demo's option fields and its five screens.
#pragma once

#include <Quenta3D.h>

class COutdoor;
class CRain;

class CDemoGUI : public CGUI {
public:
    bool ShowFramesPerSecond = false;   // overlay line "FPS: ..."
    bool ShowTime = false;              // overlay line "Time: ..."
    bool ShowPolyCount = false;         // overlay line "PolyCount: ..."
    bool Wireframe = false;             // world drawn in wireframe
    bool TerrainCollision = true;       // the eye kept 1.65 units above the ground
    bool AntiAliasing = true;           // render flag 8 during the world passes
    float SkyUpdateInterval = 2000.0f;  // ms between sun updates
    float DayLength = 3600.0f;          // seconds of a simulated day
    char ProgramFolder[260] = "";       // copy of the program folder, with its trailing separator
    COutdoor* Outdoor = nullptr;        // not owned; set during the scene set-up
    CRain* Rain = nullptr;              // not owned; set during the scene set-up
    CRenderer* Renderer = nullptr;      // not owned; also handed to CGUI
    char IntroText[512] = "";           // shown by the "Intro" window's text area, which keeps a pointer to it

    // Keeps the renderer and passes it to CGUI::SetRenderer; false for a null renderer.
    bool SetRenderer(CRenderer* renderer)
    {
        Renderer = renderer;
        CGUI::SetRenderer(renderer);
        return renderer != nullptr;
    }

    // Sets the initial options and builds "Chat", "Options", "Team", "Intro" and "Video", all
    // invisible and inactive. Needs the renderer (for centring), Outdoor and Rain; always true.
    bool Screens_Create();
    // Once per frame: carries out the GUI's message, applies the "Video" window while the left button
    // is held on it, and switches between "Options", "Intro" and "Video". Always true.
    bool Screens_Update();
    // 2D state for the GUI (culling and alpha test off, flags 7 and 2 off, 800 x 600, format 5),
    // then CGUI::Draw. Always true; draws nothing without a renderer.
    bool Screens_Draw();

private:
    void Video_Apply(); // reads every control of "Video" into the options and the objects
    void Screen_Switch(const char* open); // closes "Options" with its fade and opens open
};
