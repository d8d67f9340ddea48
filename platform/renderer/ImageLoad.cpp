// Texture image decoding on stb_image, behind structural checks of the TGA and BMP headers and
// of the PNG chunk layout.
#include "renderer/ImageLoad.h"

#include <cstdio>
#include <cstring>

#include "core/FileRead.h"

// The decoder is compiled here, for the three formats only, so that sanitizers and the fuzzer see
// inside it; its functions stay private to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

uint32_t Read_U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Read_U32(const uint8_t* p) { return Read_U16(p) | Read_U16(p + 2) << 16; }
uint32_t Read_U32BE(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool Fail(const char** error, const char* reason)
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

bool Bmp_IsSignature(const uint8_t* bytes, size_t size) { return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

// stb_image reads a short TGA or BMP as if the missing bytes were zero; these checks refuse
// such files before decoding, so a damaged file never becomes a half-black texture.
bool Tga_Check(const uint8_t* bytes, size_t size, const char** error)
{
    if (size < 18)
        return Fail(error, "not a TGA, BMP or PNG image");
    const unsigned idLength = bytes[0], mapType = bytes[1], type = bytes[2];
    const unsigned mapLength = Read_U16(bytes + 5), mapEntryBits = bytes[7];
    const uint64_t width = Read_U16(bytes + 12), height = Read_U16(bytes + 14);
    const unsigned bits = bytes[16];
    const bool typeKnown = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    if (mapType > 1 || !typeKnown)
        return Fail(error, "not a TGA, BMP or PNG image");
    if ((type == 1 || type == 9) && mapType != 1)
        return Fail(error, "TGA colour-mapped image without a colour map");
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return Fail(error, "TGA pixel depth not supported");
    if (width == 0 || height == 0)
        return Fail(error, "TGA image of zero size");
    uint64_t at = 18 + idLength + (mapType ? uint64_t(mapLength) * ((mapEntryBits + 7) / 8) : 0);
    const uint64_t pixelBytes = (bits + 7) / 8, pixels = width * height;
    if (type < 9) {
        if (at + pixels * pixelBytes > size)
            return Fail(error, "TGA pixel data truncated");
        return true;
    }
    for (uint64_t done = 0; done < pixels;) {
        if (at >= size)
            return Fail(error, "TGA run-length data truncated");
        const uint8_t packet = bytes[at++];
        const uint64_t count = (packet & 0x7f) + 1u;
        at += (packet & 0x80) ? pixelBytes : count * pixelBytes;
        if (at > size)
            return Fail(error, "TGA run-length data truncated");
        done += count;
    }
    return true;
}

bool Bmp_Check(const uint8_t* bytes, size_t size, const char** error)
{
    if (size < 26)
        return Fail(error, "BMP header truncated");
    const uint64_t dataOffset = Read_U32(bytes + 10), headerSize = Read_U32(bytes + 14);
    int64_t width, height;
    unsigned bits, compression = 0;
    if (headerSize == 12) {
        width = Read_U16(bytes + 18);
        height = Read_U16(bytes + 20);
        bits = Read_U16(bytes + 24);
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        if (size < 14 + headerSize)
            return Fail(error, "BMP header truncated");
        width = int32_t(Read_U32(bytes + 18));
        height = int32_t(Read_U32(bytes + 22));
        bits = Read_U16(bytes + 28);
        compression = Read_U32(bytes + 30);
    } else {
        return Fail(error, "BMP header size not supported");
    }
    if (height < 0)
        height = -height; // top-down rows
    if (width <= 0 || height <= 0)
        return Fail(error, "BMP image of zero or negative size");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail(error, "BMP pixel depth not supported");
    if (compression != 0 && compression != 3)
        return Fail(error, "BMP compression not supported");
    if (width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
        return Fail(error, "image larger than the texture size limit");
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    if (dataOffset < 14 + headerSize || dataOffset > size || rowBytes * uint64_t(height) > size - dataOffset)
        return Fail(error, "BMP pixel data truncated");
    return true;
}

constexpr size_t PNG_SIGNATURE_BYTES = 8;
constexpr size_t PNG_CHUNK_HEAD_BYTES = 8;   // length and type
constexpr size_t PNG_CHUNK_FRAME_BYTES = 12; // length, type and CRC around the data

bool Png_IsChunk(const uint8_t* chunk, const char* type) { return std::memcmp(chunk + 4, type, 4) == 0; }

// Walks the chunks from the signature to IEND: each must lie whole within the file, since the
// decoder sizes its buffers from the lengths. *emptyData tells whether an IDAT chunk is empty
// (the decoder copies from a null buffer for one that comes first).
bool Png_Check(const uint8_t* bytes, size_t size, const char** error, bool* emptyData)
{
    *emptyData = false;
    for (size_t at = PNG_SIGNATURE_BYTES;;) {
        if (size - at < PNG_CHUNK_HEAD_BYTES)
            return Fail(error, "PNG ends before its IEND chunk");
        const uint64_t length = Read_U32BE(bytes + at);
        if (length + PNG_CHUNK_FRAME_BYTES > size - at)
            return Fail(error, "PNG chunk longer than the file");
        if (Png_IsChunk(bytes + at, "IDAT") && length == 0)
            *emptyData = true;
        if (Png_IsChunk(bytes + at, "IEND"))
            return true;
        at += PNG_CHUNK_FRAME_BYTES + size_t(length);
    }
}

// The same PNG without its empty IDAT chunks, which hold no data.
std::vector<uint8_t> Png_WithoutEmptyData(const uint8_t* bytes, size_t size)
{
    std::vector<uint8_t> out(bytes, bytes + PNG_SIGNATURE_BYTES);
    for (size_t at = PNG_SIGNATURE_BYTES; at < size;) {
        const size_t chunk = PNG_CHUNK_FRAME_BYTES + Read_U32BE(bytes + at);
        if (!(chunk == PNG_CHUNK_FRAME_BYTES && Png_IsChunk(bytes + at, "IDAT")))
            out.insert(out.end(), bytes + at, bytes + at + chunk);
        if (Png_IsChunk(bytes + at, "IEND"))
            break;
        at += chunk;
    }
    return out;
}

} // namespace

bool Image_Decode(const uint8_t* bytes, size_t size, T_Image* image, const char** error)
{
    *image = T_Image();
    if (!bytes || size == 0)
        return Fail(error, "empty file");
    if (size > IMAGE_MAX_FILE_BYTES || size > size_t(INT32_MAX))
        return Fail(error, "file larger than the texture size limit");
    std::vector<uint8_t> png;
    if (Bmp_IsSignature(bytes, size)) {
        if (!Bmp_Check(bytes, size, error))
            return false;
    } else if (Png_IsSignature(bytes, size)) {
        bool emptyData = false;
        if (!Png_Check(bytes, size, error, &emptyData))
            return false;
        if (emptyData) {
            png = Png_WithoutEmptyData(bytes, size);
            bytes = png.data();
            size = png.size();
        }
    } else if (!Tga_Check(bytes, size, error)) {
        return false;
    }
    int width = 0, height = 0, channels = 0;
    const int length = int(size);
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels))
        return Fail(error, "image header not readable");
    if (width <= 0 || height <= 0 || unsigned(width) > IMAGE_MAX_SIDE || unsigned(height) > IMAGE_MAX_SIDE)
        return Fail(error, "image larger than the texture size limit");
    stbi_uc* rgba = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (!rgba)
        return Fail(error, "image data corrupt");
    image->Width = unsigned(width);
    image->Height = unsigned(height);
    image->Pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < image->Pixels.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        image->Pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

bool Image_Load(const char* path, T_Image* image, const char** error)
{
    *image = T_Image();
    std::vector<uint8_t> bytes;
    const char* fault = nullptr;
    if (!File_ReadBounded(path, IMAGE_MAX_FILE_BYTES, &bytes, &fault))
        return Fail(error, fault);
    return Image_Decode(bytes.data(), bytes.size(), image, error);
}
