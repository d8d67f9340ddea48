// Checked parsing of command-line numbers, sizes and folders.
#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

bool Number_Parse(const char* text, long long low, long long high, long long* out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno || *end || value < low || value > high)
        return false;
    *out = value;
    return true;
}

bool Mode_Parse(const char* text, long long low, unsigned* width, unsigned* height)
{
    const char* x = text ? std::strchr(text, 'x') : nullptr;
    if (!x)
        return false;
    long long wide = 0, high = 0;
    if (!Number_Parse(std::string(text, size_t(x - text)).c_str(), low, 8192, &wide) ||
        !Number_Parse(x + 1, low, 8192, &high))
        return false;
    *width = unsigned(wide);
    *height = unsigned(high);
    return true;
}

bool Folder_Fits(const char* folder, size_t longestName, size_t pathLimit, std::string* error)
{
    const size_t length = std::strlen(folder);
    if (length + longestName <= pathLimit)
        return true;
    *error = "the data folder " + std::string(folder) + " is too long: " + std::to_string(length) +
             " characters, and its files' paths must fit " + std::to_string(pathLimit) + ", so at most " +
             std::to_string(pathLimit > longestName ? pathLimit - longestName : 0);
    return false;
}
