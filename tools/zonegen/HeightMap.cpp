// Height-map checks and decoding, bilinear resampling and the conversion to heights.
#include "HeightMap.h"

#include <cstring>

#include "ImageFile.h"

namespace {

bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool Png_IsSignature(const uint8_t* bytes, size_t size)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= 8 && std::memcmp(bytes, signature, 8) == 0;
}

uint32_t Png_U32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Walks the chunks: each must fit in the file, IHDR first, image data present, IEND last. stb_image
// copies through a null buffer on an empty image-data chunk (legal, if pointless), so *cleaned gets
// the file without such chunks when it has any.
bool Png_CheckChunks(const uint8_t* bytes, size_t size, std::vector<uint8_t>* cleaned, std::string* error)
{
    size_t at = 8;
    bool header = false, data = false, end = false;
    std::vector<std::pair<size_t, size_t>> empty; // offset and size of empty IDAT chunks
    while (at < size && !end) {
        if (size - at < 12)
            return Fail(error, "damaged PNG: a chunk is cut at offset " + std::to_string(at));
        const uint32_t length = Png_U32(bytes + at);
        if (length > size - at - 12)
            return Fail(error, "damaged PNG: the chunk at offset " + std::to_string(at) + " runs past the end");
        const std::string type(reinterpret_cast<const char*>(bytes + at + 4), 4);
        if (!header && (type != "IHDR" || length != 13))
            return Fail(error, "damaged PNG: it does not start with its header chunk");
        header = true;
        if (type == "IDAT") {
            data = true;
            if (length == 0)
                empty.push_back({at, 12});
        }
        end = type == "IEND";
        at += 12 + size_t(length);
    }
    if (!data || !end)
        return Fail(error, std::string("damaged PNG: no ") + (data ? "end chunk" : "image data"));
    if (!empty.empty()) {
        cleaned->assign(bytes, bytes + size);
        for (auto it = empty.rbegin(); it != empty.rend(); ++it)
            cleaned->erase(cleaned->begin() + long(it->first), cleaned->begin() + long(it->first + it->second));
    }
    return true;
}

} // namespace

bool HeightMap_Decode(const uint8_t* bytes, size_t size, T_HeightMap* map, std::string* error)
{
    if (!bytes || !Png_IsSignature(bytes, size))
        return Fail(error, "not a PNG image");
    std::vector<uint8_t> cleaned;
    if (!Png_CheckChunks(bytes, size, &cleaned, error))
        return false;
    if (!cleaned.empty()) {
        bytes = cleaned.data();
        size = cleaned.size();
    }
    int width = 0, height = 0, channels = 0;
    bool wide = false;
    if (!Image_Info(bytes, size, &width, &height, &channels, &wide, error))
        return false;
    if (channels != 1 && channels != 2)
        return Fail(error, "not greyscale (" + std::to_string(channels) +
                               " colour channels; save it as 8- or 16-bit greyscale)");
    if (width < int(HEIGHTMAP_SIDE_MIN) || height < int(HEIGHTMAP_SIDE_MIN))
        return Fail(error, "too small: " + std::to_string(width) + " x " + std::to_string(height) +
                               " samples, a zone needs at least " + std::to_string(HEIGHTMAP_SIDE_MIN) + " a side");
    if (width > int(HEIGHTMAP_SIDE_MAX) || height > int(HEIGHTMAP_SIDE_MAX))
        return Fail(error, "too large: " + std::to_string(width) + " x " + std::to_string(height) +
                               " samples exceed the zone limit of " + std::to_string(HEIGHTMAP_SECTORS_MAX) +
                               " sectors (" + std::to_string(HEIGHTMAP_SIDE_MAX) + " samples a side)");
    std::vector<float> samples;
    if (!Image_DecodeGrey(bytes, size, wide, unsigned(width), unsigned(height), &samples, error))
        return false;
    map->Width = unsigned(width);
    map->Height = unsigned(height);
    map->Bits = wide ? 16 : 8;
    map->Samples = std::move(samples);
    return true;
}

bool HeightMap_Load(const char* path, T_HeightMap* map, std::string* error)
{
    std::vector<uint8_t> bytes;
    return File_ReadAll(path, &bytes, error) && HeightMap_Decode(bytes.data(), bytes.size(), map, error);
}

unsigned HeightMap_SectorsPerSide(const T_HeightMap& map)
{
    const unsigned side = map.Width > map.Height ? map.Width : map.Height;
    unsigned sectors = 1;
    while (16 * sectors + 1 < side)
        sectors *= 2;
    return sectors;
}

T_HeightMap HeightMap_Resample(const T_HeightMap& map, unsigned side)
{
    if (map.Width == side && map.Height == side)
        return map;
    T_HeightMap out;
    out.Width = out.Height = side;
    out.Bits = map.Bits;
    out.Samples.resize(size_t(side) * side);
    const float sx = side > 1 ? float(map.Width - 1) / float(side - 1) : 0.0f;
    const float sy = side > 1 ? float(map.Height - 1) / float(side - 1) : 0.0f;
    for (unsigned y = 0; y < side; ++y) {
        const float fy = y * sy;
        const unsigned y0 = unsigned(fy), y1 = y0 + 1 < map.Height ? y0 + 1 : y0;
        const float ty = fy - float(y0);
        for (unsigned x = 0; x < side; ++x) {
            const float fx = x * sx;
            const unsigned x0 = unsigned(fx), x1 = x0 + 1 < map.Width ? x0 + 1 : x0;
            const float tx = fx - float(x0);
            auto at = [&](unsigned c, unsigned r) { return map.Samples[size_t(r) * map.Width + c]; };
            const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
            const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
            out.Samples[size_t(y) * side + x] = top + (bottom - top) * ty;
        }
    }
    return out;
}

T_ZoneHeightField HeightMap_ToField(const T_HeightMap& map, float scale, float offset)
{
    T_ZoneHeightField field;
    if (map.Width != map.Height || map.Width < HEIGHTMAP_SIDE_MIN || (map.Width - 1) % 16 != 0)
        return field;
    const unsigned side = map.Width;
    field.Width = (side - 1) / 16;
    field.Heights.resize(size_t(side) * side);
    // Field rows run along z from z = 0, image rows from the top: the top row lies at z = 0, as the
    // top row of the terrain texture does.
    for (unsigned row = 0; row < side; ++row) {
        const float* source = &map.Samples[size_t(row) * side];
        float* target = &field.Heights[size_t(row) * side];
        for (unsigned col = 0; col < side; ++col)
            target[col] = offset + scale * source[col];
    }
    return field;
}
