// Fuzz target: the zone's object list (ObjList.dat) through the demo's reader.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ObjectList.h"

namespace {

bool Vector_IsFinite(const T_Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FILE* file = size ? fmemopen(bytes.data(), bytes.size(), "r") : std::fopen("/dev/null", "r");
    if (!file)
        return 0;
    std::vector<T_ObjectListItem> items;
    const bool read = ObjectList_Read(file, "fuzz", &items, nullptr);
    std::fclose(file);
    // Every item kept has finite values and a name within its record; a list without a count has none.
    if (!read && items.empty())
        return 0;
    for (const T_ObjectListItem& item : items)
        if (!Vector_IsFinite(item.Position) || !Vector_IsFinite(item.Rotation) ||
            !std::memchr(item.Name, '\0', sizeof(item.Name)) || std::strchr(item.Name, '"'))
            __builtin_trap();
    return 0;
}
