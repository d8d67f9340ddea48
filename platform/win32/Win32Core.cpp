// Win32-shaped core services implemented on POSIX and Linux /proc.
#include "win32/Win32Core.h"
#include "win32/Win32CoreInternal.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::chrono::steady_clock::time_point Clock_Start()
{
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}

void Copy_Cut(char* out, size_t size, const char* from, size_t length)
{
    if (!out)
        return;
    if (length >= size)
        length = size - 1;
    std::memcpy(out, from, length);
    out[length] = '\0';
}

// Reads one "Name:   value kB" line of /proc/meminfo, in bytes; 0 when absent.
size_t MemInfo_Read(const char* text, const char* name)
{
    const char* at = std::strstr(text, name);
    if (!at)
        return 0;
    unsigned long long kib = 0;
    if (std::sscanf(at + std::strlen(name), " %llu", &kib) != 1)
        return 0;
    return static_cast<size_t>(kib) * 1024u;
}

} // namespace

DWORD GetTickCount()
{
    DWORD ticks = 0;
    if (Clock_ReadManual(&ticks))
        return ticks;
    auto elapsed = std::chrono::steady_clock::now() - Clock_Start();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<DWORD>(static_cast<unsigned long long>(ms));
}

DWORD GetModuleFileName(HINSTANCE, char* name, DWORD size)
{
    if (!name || size == 0)
        return 0;
    ssize_t length = readlink("/proc/self/exe", name, size - 1);
    if (length < 0) {
        name[0] = '\0';
        return 0;
    }
    name[length] = '\0';
    return static_cast<DWORD>(length);
}

std::string Program_ExecutableFolder()
{
    char path[4096];
    if (GetModuleFileName(nullptr, path, sizeof(path)) == 0)
        return "";
    const char* slash = std::strrchr(path, PATH_SEPARATOR);
    return slash ? std::string(path, size_t(slash - path) + 1) : "";
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    if (drive)
        drive[0] = '\0';
    if (!path)
        path = "";
    const char* slash = std::strrchr(path, PATH_SEPARATOR);
    const char* name = slash ? slash + 1 : path;
    Copy_Cut(dir, _MAX_DIR, path, static_cast<size_t>(name - path));
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name)
        dot = name + std::strlen(name);
    Copy_Cut(fname, _MAX_FNAME, name, static_cast<size_t>(dot - name));
    Copy_Cut(ext, _MAX_EXT, dot, std::strlen(dot));
}

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    if (!status)
        return;
    std::memset(status, 0, sizeof(*status));
    status->dwLength = sizeof(*status);
    char text[8192] = {};
    if (FILE* file = std::fopen("/proc/meminfo", "r")) {
        size_t got = std::fread(text, 1, sizeof(text) - 1, file);
        text[got] = '\0';
        std::fclose(file);
    }
    status->dwTotalPhys = MemInfo_Read(text, "MemTotal:");
    status->dwAvailPhys = MemInfo_Read(text, "MemAvailable:");
    status->dwTotalPageFile = MemInfo_Read(text, "SwapTotal:");
    status->dwAvailPageFile = MemInfo_Read(text, "SwapFree:");
    status->dwTotalVirtual = status->dwTotalPhys + status->dwTotalPageFile;
    status->dwAvailVirtual = status->dwAvailPhys + status->dwAvailPageFile;
    if (status->dwTotalPhys)
        status->dwMemoryLoad = static_cast<DWORD>(100 - (status->dwAvailPhys * 100) / status->dwTotalPhys);
}

BOOL DeleteFile(const char* path) { return path && unlink(path) == 0 ? TRUE : FALSE; }
