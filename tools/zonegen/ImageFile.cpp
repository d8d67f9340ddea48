// stb_image and stb_image_write behind the few calls Quenta3DZoneGen needs.
#include "ImageFile.h"

#include <climits>
#include <cstdio>
#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

void Bytes_Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

bool Image_Info(const uint8_t* bytes, size_t size, int* width, int* height, int* channels, bool* wide,
                std::string* error)
{
    if (size > size_t(INT_MAX))
        return Fail(error, "file too large to decode");
    const int length = static_cast<int>(size);
    if (!stbi_info_from_memory(bytes, length, width, height, channels))
        return Fail(error, std::string("damaged image header (") + stbi_failure_reason() + ")");
    *wide = stbi_is_16_bit_from_memory(bytes, length) != 0;
    return true;
}

bool Image_DecodeGrey(const uint8_t* bytes, size_t size, bool wide, unsigned width, unsigned height,
                      std::vector<float>* samples, std::string* error)
{
    if (size > size_t(INT_MAX))
        return Fail(error, "file too large to decode");
    const int length = static_cast<int>(size);
    int w = 0, h = 0, c = 0;
    void* pixels = wide ? static_cast<void*>(stbi_load_16_from_memory(bytes, length, &w, &h, &c, 1))
                        : static_cast<void*>(stbi_load_from_memory(bytes, length, &w, &h, &c, 1));
    std::unique_ptr<void, void (*)(void*)> owner(pixels, stbi_image_free);
    if (!pixels)
        return Fail(error, std::string("cannot decode the pixels (") + stbi_failure_reason() + ")");
    if (unsigned(w) != width || unsigned(h) != height)
        return Fail(error, "the pixels disagree with the header's size");
    const size_t count = size_t(width) * height;
    samples->resize(count);
    if (wide) {
        const uint16_t* in = static_cast<const uint16_t*>(pixels);
        for (size_t i = 0; i < count; ++i)
            (*samples)[i] = in[i] / 65535.0f;
    } else {
        const uint8_t* in = static_cast<const uint8_t*>(pixels);
        for (size_t i = 0; i < count; ++i)
            (*samples)[i] = in[i] / 255.0f;
    }
    return true;
}

bool Picture_Load(const char* path, T_Picture* picture, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!File_ReadAll(path, &bytes, error))
        return false;
    if (bytes.size() > size_t(INT_MAX))
        return Fail(error, "file too large to decode");
    int w = 0, h = 0, c = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &c, 3), stbi_image_free);
    if (!pixels)
        return Fail(error, std::string("not an image this tool reads (") + stbi_failure_reason() + ")");
    picture->Width = unsigned(w);
    picture->Height = unsigned(h);
    picture->Rgb.assign(pixels.get(), pixels.get() + size_t(w) * h * 3);
    return true;
}

std::vector<uint8_t> Picture_EncodeBmp(const T_Picture& picture)
{
    std::vector<uint8_t> out;
    stbi_write_bmp_to_func(Bytes_Append, &out, int(picture.Width), int(picture.Height), 3, picture.Rgb.data());
    return out;
}
