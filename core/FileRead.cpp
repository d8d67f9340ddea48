// Bounded reads of outside files: the regular-file and size checks before any open or allocation.
#include "core/FileRead.h"

#include <filesystem>
#include <system_error>

FILE* File_OpenBounded(const char* path, uint64_t maxBytes, const char** fault, uint64_t* size)
{
    if (!path || !*path) {
        *fault = "no such file";
        return nullptr;
    }
    std::error_code failure;
    const std::filesystem::file_type type = std::filesystem::status(path, failure).type();
    if (type == std::filesystem::file_type::not_found) {
        *fault = "no such file";
        return nullptr;
    }
    if (type == std::filesystem::file_type::none) {
        *fault = "cannot be read"; // a folder on the way is not searchable
        return nullptr;
    }
    if (type != std::filesystem::file_type::regular) {
        *fault = "not a regular file";
        return nullptr;
    }
    const uintmax_t length = std::filesystem::file_size(path, failure);
    if (failure) {
        *fault = "cannot be read";
        return nullptr;
    }
    if (length > maxBytes) {
        *fault = "larger than any valid file of its format";
        return nullptr;
    }
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        *fault = "cannot be read";
        return nullptr;
    }
    if (size)
        *size = length;
    return file;
}

bool File_ReadBounded(const char* path, uint64_t maxBytes, std::vector<uint8_t>* bytes, const char** fault)
{
    bytes->clear();
    uint64_t size = 0;
    FILE* file = File_OpenBounded(path, maxBytes, fault, &size);
    if (!file)
        return false;
    bytes->resize(size_t(size));
    const bool whole = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size() && std::fgetc(file) == EOF;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (!whole || failed) {
        std::vector<uint8_t>().swap(*bytes);
        *fault = failed ? "cannot be read" : "changed size while being read";
        return false;
    }
    return true;
}
