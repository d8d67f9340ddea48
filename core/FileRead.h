// Bounded reads of outside files: regular files only, no larger than their format allows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Opens path for binary reading when it names a regular file (after links) of at most maxBytes.
// Otherwise null, nothing opened, and the reason in *fault (static text): "no such file", "not a
// regular file" (a folder, FIFO or device, which would block or never end), "larger than any valid
// file of its format" or "cannot be read". *size, when given, receives the file's size in bytes.
// The checks come before the open, so a FIFO never blocks it.
FILE* File_OpenBounded(const char* path, uint64_t maxBytes, const char** fault, uint64_t* size = nullptr);

// Reads the whole file as File_OpenBounded admits it; false with the reason in *fault (also "changed
// size while being read") and bytes empty. Memory is taken only after the checks.
bool File_ReadBounded(const char* path, uint64_t maxBytes, std::vector<uint8_t>* bytes, const char** fault);
