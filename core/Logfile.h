// CLogfile: a plain-text progress log that opens, appends and closes the file for every message.
#pragma once

#include <cstdio>

// Checks Print's arguments as C99's printf does: GCC's gnu_printf, also under MinGW-w64 (where
// plain printf means msvcrt's, which lacks %zu; the build uses MinGW-w64's own printf family).
#if defined(__clang__)
#define QUENTA_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))
#else
#define QUENTA_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(gnu_printf, formatIndex, firstArg)))
#endif

class CLogfile {
public:
    FILE* File;        // held only while one operation runs; null otherwise
    bool Opened;       // set by a successful Open
    char Path[260];    // the file passed to Open
    bool Enabled;      // when false, Print writes nothing
    bool DeleteOnExit; // when true, the destructor deletes the file after its last line

    CLogfile();
    ~CLogfile();

    // Creates or truncates the file and writes its first line; false when it cannot be created or
    // its path does not fit Path (every later Print is then a no-op returning false).
    bool Open(char* path);
    // printf-style; the message is written whole, whatever its length, and never used as a format
    // again. Recreates a deleted file (with a reinitialisation line only when appending fails).
    bool Print(const char* format, ...) QUENTA_PRINTF_FORMAT(2, 3);
};
