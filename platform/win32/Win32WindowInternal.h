// The shim's window record behind HWND: private to the platform layer (it names SDL types).
#pragma once

#include <SDL.h>

#include "win32/Win32Core.h"

struct HWND__ {
    SDL_Window* Window; // the SDL window, created with SDL_WINDOW_OPENGL; owned by the window's creator
};
