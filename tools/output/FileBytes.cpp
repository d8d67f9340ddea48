// Whole-file reads in chunks, with the system's reason on failure.
#include "FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool File_ReadAll(const char* path, std::vector<uint8_t>* bytes, std::string* error)
{
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        if (error)
            *error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    bytes->clear();
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed && error)
        *error = "cannot read the file";
    return !failed;
}
