// The manual clock behind GetTickCount and the program folder: ours on both platforms.
#pragma once

#include "win32/Win32Core.h"

void Shim_SetManualClock(bool manual, DWORD startMs = 0);
bool Shim_IsManualClock();
void Shim_AdvanceClock(DWORD ms);

// Overrides the program folder that Shim_GetProgramFolder reports (for --data); null resets.
void Shim_SetProgramFolder(const char* folder);
// The program folder with a trailing separator: the override if set, else the executable's folder.
const char* Shim_GetProgramFolder();
