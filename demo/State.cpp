// OutdoorDemo's plain state: renderer, dialog choices, loop flags, folders, clock and command line.
#include "Demo.h"

CRenderer* Renderer = nullptr;
HWND Demo_Window = nullptr;
HINSTANCE Demo_Instance = nullptr;
int Demo_Adapter = 0;
int Demo_DisplayMode = 0;
bool Demo_Fullscreen = false;
bool Demo_VSync = false;
uint8_t Demo_Samples = 0;
bool Demo_Quit = false;
bool Demo_LookMode = false;

char Path_Program[MAX_PATH];
char Path_Visual[MAX_PATH];
char Path_Audio[MAX_PATH];
char Path_Screens[MAX_PATH];
char Path_Sky[MAX_PATH];
char Path_World[MAX_PATH];

T_DemoOptions Demo_Options;
std::vector<T_ScriptEvent> Demo_Script;
unsigned Demo_FrameCount = 0;

DWORD Demo_LastTick = 0;
DWORD Demo_SkyTick = 0;
DWORD Demo_IntervalStart = 0;
DWORD Demo_TitleStart = 0;
