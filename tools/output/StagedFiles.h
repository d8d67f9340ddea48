// Output files written all or nothing: each goes to a temporary name first and is renamed when all are written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStagedFiles {
public:
    // Keeps bytes for path (its folder is created on Commit). A later Add for the same path replaces it.
    void Add(const std::string& path, std::vector<uint8_t> bytes);
    // Writes every file to "<path>.part", then renames each over its path. On any failure every
    // temporary file is removed and false returns with the file and reason in *error; files renamed
    // before a failed rename stay complete (a rename never leaves a half file).
    bool Commit(std::string* error);
    size_t Count() const { return Files.size(); }

private:
    struct T_File {
        std::string Path;
        std::vector<uint8_t> Bytes;
    };
    std::vector<T_File> Files;
};
