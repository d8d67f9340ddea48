// Little-endian field writers shared by the format writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

template <class T>
void Bytes_Put(std::vector<uint8_t>& out, const T& value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

inline void Bytes_Zero(std::vector<uint8_t>& out, size_t count) { out.insert(out.end(), count, 0); }

// A zero-terminated string in a fixed field of size bytes (longer text is cut to size - 1).
inline void Bytes_Name(std::vector<uint8_t>& out, const std::string& text, size_t size)
{
    const size_t kept = text.size() < size ? text.size() : size - 1;
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
    Bytes_Zero(out, size - kept);
}
