// Images encoded with stb_image_write, for test fixtures and fuzz seeds.
#include "ImageWriter.h"

#include <cstdio>

#include <stb_image_write.h>

namespace {

void Bytes_Append(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* from = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), from, from + size);
}

} // namespace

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
