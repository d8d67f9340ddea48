// Zone files: sectors from a height field, and their little-endian file image.
#include "ZoneWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void Bytes_PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void Bytes_PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    Bytes_PutU32(out, bits);
}

void Bytes_PutVector(std::vector<uint8_t>& out, const T_Vector3D& v)
{
    Bytes_PutFloat(out, v.x);
    Bytes_PutFloat(out, v.y);
    Bytes_PutFloat(out, v.z);
}

// Normal of the field at sample (row, col) from the neighbouring heights, one-sided at the border.
T_Vector3D Field_Normal(const T_ZoneHeightField& field, unsigned side, unsigned row, unsigned col)
{
    const float spacing = 2.0f;
    auto at = [&](unsigned r, unsigned c) { return field.Heights[r * side + c]; };
    unsigned c0 = col > 0 ? col - 1 : col, c1 = col + 1 < side ? col + 1 : col;
    unsigned r0 = row > 0 ? row - 1 : row, r1 = row + 1 < side ? row + 1 : row;
    float dx = (at(row, c1) - at(row, c0)) / (spacing * float(c1 - c0));
    float dz = (at(r1, col) - at(r0, col)) / (spacing * float(r1 - r0));
    float length = std::sqrt(dx * dx + 1.0f + dz * dz);
    return {-dx / length, 1.0f / length, -dz / length};
}

} // namespace

std::vector<T_ZoneSector> Zone_FromHeightField(const T_ZoneHeightField& field)
{
    std::vector<T_ZoneSector> sectors;
    const unsigned side = field.Width * ZONE_SECTOR_CELLS + 1;
    if (field.Width == 0 || field.Heights.size() != size_t(side) * side)
        return sectors;
    if (!field.Normals.empty() && field.Normals.size() != field.Heights.size())
        return sectors;

    const unsigned grid = ZONE_SECTOR_CELLS + 1;
    sectors.resize(size_t(field.Width) * field.Width);
    for (unsigned sz = 0; sz < field.Width; ++sz) {
        for (unsigned sx = 0; sx < field.Width; ++sx) {
            T_ZoneSector& sector = sectors[sz * field.Width + sx];
            sector.Vertices.resize(ZONE_SECTOR_VERTICES);
            float low = INFINITY, high = -INFINITY;
            for (unsigned r = 0; r < grid; ++r) {
                for (unsigned c = 0; c < grid; ++c) {
                    unsigned row = sz * ZONE_SECTOR_CELLS + r, col = sx * ZONE_SECTOR_CELLS + c;
                    size_t sample = size_t(row) * side + col;
                    float h = field.Heights[sample];
                    T_ZoneVertex& v = sector.Vertices[r * grid + c];
                    v.Position = {float(col) * 2.0f, h, float(row) * 2.0f};
                    v.Normal = field.Normals.empty() ? Field_Normal(field, side, row, col) : field.Normals[sample];
                    low = std::fmin(low, h);
                    high = std::fmax(high, h);
                }
            }
            float x0 = float(sx * ZONE_SECTOR_SIZE), z0 = float(sz * ZONE_SECTOR_SIZE);
            sector.Min = {x0, low, z0};
            sector.Max = {x0 + ZONE_SECTOR_SIZE, high, z0 + ZONE_SECTOR_SIZE};
        }
    }
    return sectors;
}

std::vector<uint8_t> Zone_Serialize(const std::vector<T_ZoneSector>& sectors)
{
    std::vector<uint8_t> out;
    size_t total = 4;
    for (const T_ZoneSector& s : sectors)
        total += 28 + 24 * s.Vertices.size();
    out.reserve(total);
    Bytes_PutU32(out, static_cast<uint32_t>(sectors.size()));
    for (const T_ZoneSector& s : sectors) {
        Bytes_PutVector(out, s.Min);
        Bytes_PutVector(out, s.Max);
        Bytes_PutU32(out, static_cast<uint32_t>(s.Vertices.size()));
        for (const T_ZoneVertex& v : s.Vertices) {
            Bytes_PutVector(out, v.Position);
            Bytes_PutVector(out, v.Normal);
        }
    }
    return out;
}

bool Zone_Write(const char* path, const std::vector<T_ZoneSector>& sectors)
{
    std::vector<uint8_t> bytes = Zone_Serialize(sectors);
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
