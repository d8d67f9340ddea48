// Texture re-encoding over stb_image and stb_image_write.
#include "ModelTextures.h"

#include "FileBytes.h"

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

constexpr unsigned TEXTURE_SIDE_MAX = 16384;

void Bytes_Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool ModelTexture_Encode(const T_ModelTexture& texture, std::vector<uint8_t>* png, std::string* error)
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (texture.SourcePath.empty() && texture.Encoded.empty()) {
        if (texture.Width == 0 || texture.Height == 0 || texture.Width > TEXTURE_SIDE_MAX ||
            texture.Height > TEXTURE_SIDE_MAX || texture.Bgra.size() != size_t(texture.Width) * texture.Height * 4)
            return Fail(error, "embedded texture of " + std::to_string(texture.Width) + " x " +
                                   std::to_string(texture.Height) + " texels has the wrong size");
        width = int(texture.Width);
        height = int(texture.Height);
        rgba.resize(texture.Bgra.size());
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = texture.Bgra[i + 2];
            rgba[i + 1] = texture.Bgra[i + 1];
            rgba[i + 2] = texture.Bgra[i];
            rgba[i + 3] = texture.Bgra[i + 3];
        }
    } else {
        std::vector<uint8_t> bytes;
        const std::string label = texture.SourcePath.empty() ? std::string("embedded texture") : texture.SourcePath;
        std::string reason;
        if (!texture.SourcePath.empty() && !File_ReadAll(texture.SourcePath.c_str(), &bytes, &reason))
            return Fail(error, texture.SourcePath + ": " + reason);
        const std::vector<uint8_t>& encoded = texture.SourcePath.empty() ? texture.Encoded : bytes;
        if (encoded.size() > size_t(INT_MAX))
            return Fail(error, label + ": too large");
        int w = 0, h = 0, c = 0;
        if (!stbi_info_from_memory(encoded.data(), int(encoded.size()), &w, &h, &c))
            return Fail(error, label + ": not an image (" + stbi_failure_reason() + ")");
        if (w <= 0 || h <= 0 || unsigned(w) > TEXTURE_SIDE_MAX || unsigned(h) > TEXTURE_SIDE_MAX)
            return Fail(error, label + ": " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large");
        std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
            stbi_load_from_memory(encoded.data(), int(encoded.size()), &width, &height, &c, 4), stbi_image_free);
        if (!pixels)
            return Fail(error, label + ": cannot decode (" + stbi_failure_reason() + ")");
        rgba.assign(pixels.get(), pixels.get() + size_t(width) * height * 4);
    }
    png->clear();
    if (!stbi_write_png_to_func(Bytes_Append, png, width, height, 4, rgba.data(), width * 4))
        return Fail(error, "cannot encode the texture as PNG");
    return true;
}
