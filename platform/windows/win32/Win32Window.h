// Windows, messages and the window procedure on Windows: the system's own (windows.h).
#pragma once

#include "win32/Win32Core.h"

// The last failure of the window calls (GetLastError), as text (never null).
const char* Shim_GetLastError();
