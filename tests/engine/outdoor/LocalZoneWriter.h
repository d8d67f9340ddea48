// Zone file images for the tests until the shared zone writer is available.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Types.h"

struct T_ZoneVertex {
    T_Vector3D Position;
    T_Vector3D Normal;
};

struct T_ZoneSector {
    T_Vector3D Min, Max;
    std::vector<T_ZoneVertex> Vertices;
};

struct T_ZoneHeightField {
    unsigned Width = 0;
    std::vector<float> Heights; // (16 W + 1)^2, rows along z
};

inline std::vector<T_ZoneSector> Zone_FromHeightField(const T_ZoneHeightField& field)
{
    const unsigned side = 16 * field.Width + 1;
    std::vector<T_ZoneSector> sectors(size_t(field.Width) * field.Width);
    for (unsigned sz = 0; sz < field.Width; ++sz)
        for (unsigned sx = 0; sx < field.Width; ++sx) {
            T_ZoneSector& s = sectors[sz * field.Width + sx];
            float low = INFINITY, high = -INFINITY;
            for (unsigned r = 0; r < 17; ++r)
                for (unsigned c = 0; c < 17; ++c) {
                    const unsigned row = sz * 16 + r, col = sx * 16 + c;
                    const float h = field.Heights[size_t(row) * side + col];
                    s.Vertices.push_back({{2.0f * float(col), h, 2.0f * float(row)}, {0, 1, 0}});
                    low = std::fmin(low, h);
                    high = std::fmax(high, h);
                }
            s.Min = {32.0f * float(sx), low, 32.0f * float(sz)};
            s.Max = {32.0f * float(sx + 1), high, 32.0f * float(sz + 1)};
        }
    return sectors;
}

inline std::vector<uint8_t> Zone_Serialize(const std::vector<T_ZoneSector>& sectors)
{
    std::vector<uint8_t> out;
    auto put = [&out](const void* p, size_t n) { out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    const uint32_t count = uint32_t(sectors.size());
    put(&count, 4);
    for (const T_ZoneSector& s : sectors) {
        put(&s.Min, 12);
        put(&s.Max, 12);
        const uint32_t v = uint32_t(s.Vertices.size());
        put(&v, 4);
        put(s.Vertices.data(), s.Vertices.size() * 24);
    }
    return out;
}
