// Win32-shaped core services on Linux: tick count (with a manual clock), module file name, path
// splitting, memory status and file deletion.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint32_t DWORD;
typedef int32_t BOOL;
typedef struct HWND__* HWND;           // a window of the shim (wraps an SDL window)
typedef struct HINSTANCE__* HINSTANCE; // the program; its value carries no meaning here

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr size_t MAX_PATH = 260;
constexpr size_t _MAX_PATH = 260;
constexpr size_t _MAX_DRIVE = 3;
constexpr size_t _MAX_DIR = 256;
constexpr size_t _MAX_FNAME = 256;
constexpr size_t _MAX_EXT = 256;

// The path separator that paths formed by the engine use.
constexpr char PATH_SEPARATOR = '/';

// Milliseconds since the first call (32-bit, wraps after about 49.7 days). In manual mode the
// value moves only through Shim_AdvanceClock, so runs are reproducible frame for frame.
DWORD GetTickCount();

// Writes the running program's full path into name (at most size bytes, always terminated);
// returns the length written, 0 on failure. The module handle is ignored.
DWORD GetModuleFileName(HINSTANCE module, char* name, DWORD size);

// Splits path into drive (always empty on Linux), directory with its trailing separator, file name
// without extension and extension with its dot. Any output may be null; each is cut to its _MAX_ size.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;    // percent in use
    size_t dwTotalPhys;    // bytes
    size_t dwAvailPhys;    // bytes available to new allocations (MemAvailable)
    size_t dwTotalPageFile;
    size_t dwAvailPageFile;
    size_t dwTotalVirtual;
    size_t dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

BOOL DeleteFile(const char* path); // TRUE when the file was removed

#include "detail/Win32Program.h"
