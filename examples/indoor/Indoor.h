// IndoorDemo's shared state: the renderer, the world and its camera, the command line, the loop's flags.
#pragma once

#include <Quenta3D.h>

#include <string>
#include <vector>

#include "RunOptions.h"
#include "Script.h"

struct T_IndoorOptions : T_RunOptions {
    std::string WorldFile;      // empty: Indoor/house.wld beside the program
    unsigned Width = 800, Height = 600; // pixels
    bool Walk = false;          // move level with the floor instead of flying
    bool Fly = false;           // start in fly mode: no collision (F switches)
    bool NoMirrors = false;     // draw mirrors as openings without the reflection
};

enum T_IndoorParse { INDOOR_RUN, INDOOR_HELP, INDOOR_ERROR };

T_IndoorParse Options_Parse(int argc, char** argv, bool hasDisplay, T_IndoorOptions* options, std::string* error);
const char* Options_Usage();

extern CDX* Renderer;
extern HWND Indoor_Window;
extern bool Indoor_Quit;
extern bool Indoor_LookMode;     // right button: the mouse turns the camera
extern bool Indoor_PickPending;  // a left click waits for the next frame's pick
extern int Indoor_MouseX, Indoor_MouseY; // client pixels
extern T_IndoorOptions Indoor_Options;
extern std::vector<T_ScriptEvent> Indoor_Script;
extern unsigned Indoor_FrameCount;
extern char Path_Program[MAX_PATH];  // the log's folder, with a trailing separator
extern char Path_Binary[MAX_PATH];   // the executable's folder, with a trailing separator

extern CLogfile Logfile;
extern CCamera Camera;
extern CWorld World;

// Log, device, font, world, camera, input and clock; false (with a line on stderr) when the world
// cannot be loaded.
bool Indoor_InitScene();
void Indoor_Update();
LRESULT CALLBACK Indoor_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
