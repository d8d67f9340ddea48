// OutdoorDemo's shared state: the renderer, the choices of the start-up dialog, the loop's flags,
// the data folders, and the functions that the entry point, the dialog, the window and the frame share.
#pragma once

#include <Quenta3D.h>

#include "DemoGUI.h"
#include "Options.h"
#include "Script.h"

constexpr int IDD_STARTUP = 101;   // the start-up dialog
constexpr int IDB_PICTURE = 102;   // its picture
constexpr int IDC_ADAPTERS = 1000;
constexpr int IDC_DRIVER = 1001;
constexpr int IDC_MODES = 1002;
constexpr int IDC_VERSION = 1003;
constexpr int IDC_BUILD = 1004;
constexpr int IDC_FULLSCREEN = 1005;
constexpr int IDC_VSYNC = 1006;
constexpr int IDC_FSAA = 1013;

extern CRenderer* Renderer;     // the one CDX, created by WinMain
extern HWND Demo_Window;        // the main window (message-only when off-screen)
extern HINSTANCE Demo_Instance;
extern int Demo_Adapter;        // index into the renderer's adapters
extern int Demo_DisplayMode;    // index into Renderer->DisplayModes
extern bool Demo_Fullscreen;
extern bool Demo_VSync;
extern uint8_t Demo_Samples;    // anti-aliasing samples, 0 for none
extern bool Demo_Quit;          // ends the main loop after the frame in progress
extern bool Demo_LookMode;      // right button: the mouse turns the camera

// Data folders, each with a trailing separator.
extern char Path_Program[MAX_PATH];
extern char Path_Visual[MAX_PATH];
extern char Path_Audio[MAX_PATH];
extern char Path_Screens[MAX_PATH];
extern char Path_Sky[MAX_PATH];
extern char Path_World[MAX_PATH];

extern T_DemoOptions Demo_Options;           // the command line
extern std::vector<T_ScriptEvent> Demo_Script; // its input script
extern unsigned Demo_FrameCount;             // frames run so far

// Frame clock (tick counts, ms), set at the end of the scene set-up.
extern DWORD Demo_LastTick;        // tick of the previous input step
extern DWORD Demo_SkyTick;         // tick of the last sun update
extern DWORD Demo_IntervalStart;   // start of the frame-rate interval
extern DWORD Demo_TitleStart;      // start of the title fade

extern CDemoGUI DemoGUI;
extern CParticles Particles;
extern CRain Rain;
extern CLogfile Logfile;
extern CCamera Camera;
extern COutdoor Outdoor;
extern CGras Gras;
extern CSkinManager SkinManager;

void Demo_InitPaths();
// The settings of the command line in place of the dialog's; false with the reason in error.
bool Demo_ApplyOptions(std::string* error);
INT_PTR CALLBACK Demo_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void Demo_FillAdapterInfo(HWND dialog, int adapter);
void Demo_FillFsaaModes(HWND dialog, int adapter, int displayMode);
// Registers dialog 101 and its picture with the shim; safe to call more than once.
void Demo_RegisterResources();
LRESULT CALLBACK Demo_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void Demo_InitScene();
void Demo_Update();
