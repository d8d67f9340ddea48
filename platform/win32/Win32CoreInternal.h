// What the two platforms' core services share: the manual clock and the program folder.
#pragma once

#include <string>

#include "win32/Win32Core.h"

// True while the manual clock runs, with its value in ticks.
bool Clock_ReadManual(DWORD* ticks);
// The running program's folder with a trailing separator; empty when it cannot be asked.
std::string Program_ExecutableFolder();
