// The SDL window behind a shim window, for the other Linux platform libraries (renderer, input).
#pragma once

#include <SDL.h>

#include "win32/Win32Core.h"

// The SDL window of a shim window; null for a null handle and for windows without one (dialogs,
// message-only windows).
SDL_Window* Shim_SdlWindow(HWND window);
// SDL's id of that window; 0 when there is none.
Uint32 Shim_SdlWindowID(HWND window);
