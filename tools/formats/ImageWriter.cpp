// Images encoded with stb_image_write, for test fixtures and fuzz seeds.
#include "ImageWriter.h"

#include <algorithm>
#include <cstdio>

#include <stb_image_write.h>

namespace {

void Bytes_Append(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* from = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), from, from + size);
}

void Bytes_PutU32BE(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

uint32_t Crc32(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends a chunk with its CRC.
void Png_PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Bytes_PutU32BE(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Bytes_PutU32BE(out, Crc32(&out[start], out.size() - start));
}

// Signature and the header of a 1 x 1 RGBA image.
std::vector<uint8_t> Png_Head()
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Png_PutChunk(out, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
    return out;
}

} // namespace

std::vector<uint8_t> Png_HugeSecondData()
{
    std::vector<uint8_t> out = Png_Head();
    Png_PutChunk(out, "IDAT", {0x78, 0x9c, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02});
    Bytes_PutU32BE(out, 1u << 30);
    out.insert(out.end(), {'I', 'D', 'A', 'T'});
    return out;
}

std::vector<uint8_t> Png_EmptyFirstData()
{
    std::vector<uint8_t> out = Png_Head();
    Bytes_PutU32BE(out, 0);
    out.insert(out.end(), {'I', 'D', 'A', 'T'});
    return out;
}

std::vector<uint8_t> Png_InsertEmptyData(const std::vector<uint8_t>& png)
{
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
                                png[at + 3];
        if (std::equal(png.begin() + long(at) + 4, png.begin() + long(at) + 8, "IDAT")) {
            std::vector<uint8_t> out(png.begin(), png.begin() + long(at));
            Png_PutChunk(out, "IDAT", {});
            out.insert(out.end(), png.begin() + long(at), png.end());
            return out;
        }
        at += 12 + length;
    }
    return {};
}

std::vector<uint8_t> Image_Encode(E_ImageFormat format, unsigned width, unsigned height,
                                  const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        rgba[i * 4 + 0] = uint8_t(argb[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(argb[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(argb[i]);
        rgba[i * 4 + 3] = uint8_t(argb[i] >> 24);
    }
    std::vector<uint8_t> bytes;
    const int w = int(width), h = int(height);
    int written = 0;
    switch (format) {
    case E_ImageFormat::Tga:
    case E_ImageFormat::TgaRle:
        stbi_write_tga_with_rle = format == E_ImageFormat::TgaRle;
        written = stbi_write_tga_to_func(&Bytes_Append, &bytes, w, h, 4, rgba.data());
        break;
    case E_ImageFormat::Bmp:
        written = stbi_write_bmp_to_func(&Bytes_Append, &bytes, w, h, 4, rgba.data());
        break;
    case E_ImageFormat::Png:
        written = stbi_write_png_to_func(&Bytes_Append, &bytes, w, h, 4, rgba.data(), w * 4);
        break;
    }
    if (!written)
        bytes.clear();
    return bytes;
}

bool File_Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool whole = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && whole;
}
