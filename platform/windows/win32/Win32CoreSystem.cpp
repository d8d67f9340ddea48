// The Windows side of the core services: the system tick count unless the manual clock runs.
#include "win32/Win32Core.h"
#include "win32/Win32CoreInternal.h"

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
