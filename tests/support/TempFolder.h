// A fresh, empty folder under the system's temporary folder, on Linux and Windows alike.
#pragma once

#include <filesystem>
#include <random>
#include <string>

// Creates <temp>/<prefix>-<random> and returns it; an empty path if no name was free after some tries.
inline std::filesystem::path TempFolder_Create(const std::string& prefix)
{
    std::random_device seed;
    std::mt19937 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = base / (prefix + "-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error))
            return folder;
    }
    return {};
}
