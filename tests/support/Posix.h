// The POSIX calls the tests use that MinGW-w64's C runtime lacks, for the Windows build; on Linux the
// system's own.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <direct.h>
#include <io.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value);
}
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
inline int mkdir(const char* path, int /*mode*/) { return _mkdir(path); }

// system() and pclose() answer the program's exit code itself.
#define WIFEXITED(status) ((status) != -1)
#define WEXITSTATUS(status) (status)

// A read stream over a copy of the bytes (a temporary file: the C runtime has no memory streams).
inline FILE* fmemopen(void* data, size_t size, const char* /*mode*/)
{
    FILE* file = std::tmpfile();
    if (!file)
        return nullptr;
    if (size > 0 && (!data || std::fwrite(data, 1, size, file) != size)) {
        std::fclose(file);
        return nullptr;
    }
    std::rewind(file);
    return file;
}
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
