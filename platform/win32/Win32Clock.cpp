// The manual clock behind GetTickCount and the program folder, the same on both platforms.
#include "win32/Win32CoreInternal.h"

namespace {

bool g_ManualClock = false;
DWORD g_ManualTicks = 0;
std::string g_ProgramFolder;

} // namespace

bool Clock_ReadManual(DWORD* ticks)
{
    if (g_ManualClock)
        *ticks = g_ManualTicks;
    return g_ManualClock;
}

void Shim_SetManualClock(bool manual, DWORD startMs)
{
    g_ManualClock = manual;
    g_ManualTicks = startMs;
}

bool Shim_IsManualClock() { return g_ManualClock; }

void Shim_AdvanceClock(DWORD ms) { g_ManualTicks += ms; }

void Shim_SetProgramFolder(const char* folder)
{
    if (!folder || !folder[0]) {
        g_ProgramFolder.clear();
        return;
    }
    g_ProgramFolder = folder;
    if (g_ProgramFolder.back() != PATH_SEPARATOR)
        g_ProgramFolder += PATH_SEPARATOR;
}

const char* Shim_GetProgramFolder()
{
    static std::string executableFolder;
    if (!g_ProgramFolder.empty())
        return g_ProgramFolder.c_str();
    if (executableFolder.empty()) {
        executableFolder = Program_ExecutableFolder();
        if (executableFolder.empty())
            executableFolder = "./";
    }
    return executableFolder.c_str();
}
