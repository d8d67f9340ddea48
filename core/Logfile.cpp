// CLogfile: open, append and close for every message, so the log is complete up to a crash.
#include "core/Logfile.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "win32/Win32Core.h"

CLogfile::CLogfile() : File(nullptr), Opened(false), Path{}, Enabled(true), DeleteOnExit(false) {}

CLogfile::~CLogfile()
{
    File = Path[0] ? std::fopen(Path, "ab") : nullptr;
    if (File) {
        std::fputs("\nDestructor: Logfile complete", File);
        std::fclose(File);
    }
    if (DeleteOnExit && Path[0])
        DeleteFile(Path);
    File = nullptr;
    Opened = false;
}

bool CLogfile::Open(char* path)
{
    if (!path || std::strlen(path) >= sizeof(Path))
        return false; // a cut path would name another file
    std::strncpy(Path, path, sizeof(Path) - 1);
    Path[sizeof(Path) - 1] = '\0';
    // Binary: the log holds the same bytes on every platform ('\n' line ends on Windows too).
    File = std::fopen(Path, "wb");
    if (!File)
        return false;
    std::fputs("Constructor: Logfile initialized ... \n\n", File);
    std::fclose(File);
    File = nullptr;
    Opened = true;
    return true;
}

bool CLogfile::Print(const char* format, ...)
{
    if (!Enabled || !Opened || !format)
        return false;

    // Format into a 256-byte buffer; a longer message is formatted again into one that fits.
    char small[256];
    std::string large;
    const char* message = small;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (length >= static_cast<int>(sizeof(small))) {
        large.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&large[0], large.size(), format, again);
        large.resize(static_cast<size_t>(length));
        message = large.c_str();
    }
    va_end(again);
    if (length < 0)
        return false;

    File = std::fopen(Path, "ab");
    if (!File) {
        File = std::fopen(Path, "wb");
        if (!File)
            return false;
        std::fputs("Logfile reinitialized ... \n\n", File);
    }
    std::fwrite(message, 1, static_cast<size_t>(length), File);
    std::fclose(File);
    File = nullptr;
    return true;
}
