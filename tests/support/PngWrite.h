// Minimal PNG encoder for test fixtures: 8- or 16-bit grey, grey + alpha or RGB, stored (uncompressed) deflate.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace png_write {

inline uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc32(out.data() + start, out.size() - start));
}

} // namespace png_write

// samples: width * height * channels values, row by row from the top; each is masked to bits.
// colourType: 0 grey, 2 RGB, 4 grey + alpha (channels 1, 3, 2).
inline std::vector<uint8_t> Png_Encode(unsigned width, unsigned height, unsigned bits, unsigned colourType,
                                       const std::vector<uint16_t>& samples)
{
    using namespace png_write;
    const unsigned channels = colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
    const size_t rowBytes = size_t(width) * channels * (bits / 8);
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * height);
    for (unsigned y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (size_t i = 0; i < size_t(width) * channels; ++i) {
            const uint16_t v = samples[size_t(y) * width * channels + i];
            if (bits == 16)
                raw.push_back(uint8_t(v >> 8));
            raw.push_back(uint8_t(v));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        z.push_back(at + length >= raw.size() ? 1 : 0);
        z.push_back(uint8_t(length));
        z.push_back(uint8_t(length >> 8));
        z.push_back(uint8_t(~length));
        z.push_back(uint8_t(~length >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + length));
        if (raw.empty())
            break;
    }
    Put32(z, (b << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    Put32(header, width);
    Put32(header, height);
    header.push_back(uint8_t(bits));
    header.push_back(uint8_t(colourType));
    header.push_back(0);
    header.push_back(0);
    header.push_back(0);
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

inline bool Png_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
