// The Windows side of our Win32 additions: the tick count under the manual clock, the program
// folder, the last error as text.
#include "win32/Win32Core.h"
#include "win32/Win32CoreInternal.h"
#include "win32/Win32Window.h"

#include <cstdio>

#undef GetTickCount

DWORD Shim_GetTickCount()
{
    DWORD ticks = 0;
    if (Clock_ReadManual(&ticks))
        return ticks;
    return ::GetTickCount();
}

std::string Program_ExecutableFolder()
{
    char path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length == 0 || length >= sizeof(path))
        return "";
    std::string folder(path, length);
    const size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? "" : folder.substr(0, slash + 1);
}

const char* Shim_GetLastError()
{
    static char text[512];
    const DWORD error = GetLastError();
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        text, sizeof(text), nullptr);
    if (length == 0)
        std::snprintf(text, sizeof(text), "error %lu", static_cast<unsigned long>(error));
    return text;
}
