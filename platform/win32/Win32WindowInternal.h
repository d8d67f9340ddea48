// The shim's window record behind HWND: private to the platform layer (it names SDL types).
#pragma once

#include <SDL.h>

#include <string>

#include "win32/Win32Core.h"
#include "win32/Win32Window.h"

struct Shim_Dialog;

struct HWND__ {
    SDL_Window* Window;        // the SDL window, created with SDL_WINDOW_OPENGL; owned by the window's creator
    WNDPROC Proc = nullptr;    // the class's window procedure
    std::string ClassName;     // the class it was created from
    Uint32 WindowID = 0;       // SDL's id of Window; 0 for a message-only window
    Uint32 HeldSubsystem = 0;  // the SDL subsystem this window holds a reference on
    Shim_Dialog* Dialog = nullptr; // set for a dialog box: its controls live there, not in SDL
};

// Takes one counted reference on SDL's video subsystem (the off-screen driver without a display
// server, unless the user chose a driver); false with SDL's reason in Shim_GetLastError.
bool Shim_VideoAcquire();
void Shim_SetLastError(const char* text);
