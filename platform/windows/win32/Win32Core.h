// The Win32 core services on Windows: the system's own (windows.h), with GetTickCount routed
// through the manual clock that tests and scripted runs drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib> // _splitpath

#include <windows.h>

// Paths the engine forms use '/', which every Windows file call takes as well.
constexpr char PATH_SEPARATOR = '/';

// The system tick count, or the manual clock's value while that runs (Shim_SetManualClock).
DWORD Shim_GetTickCount();
#define GetTickCount Shim_GetTickCount

#include "win32/detail/Win32Program.h"
