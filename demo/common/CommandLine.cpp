// Checked parsing of command-line numbers and sizes.
#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

bool Number_Parse(const char* text, long low, long high, long* out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || *end || value < low || value > high)
        return false;
    *out = value;
    return true;
}

bool Mode_Parse(const char* text, long low, unsigned* width, unsigned* height)
{
    const char* x = text ? std::strchr(text, 'x') : nullptr;
    if (!x)
        return false;
    long wide = 0, high = 0;
    if (!Number_Parse(std::string(text, size_t(x - text)).c_str(), low, 8192, &wide) ||
        !Number_Parse(x + 1, low, 8192, &high))
        return false;
    *width = unsigned(wide);
    *height = unsigned(high);
    return true;
}
