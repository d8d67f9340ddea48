// Fuzz target: Quenta3DZoneGen's height-map path, from PNG bytes to the zone file image.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HeightMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    T_HeightMap map;
    std::string error;
    if (!HeightMap_Decode(data, size, &map, &error)) {
        if (error.empty())
            std::abort(); // every refusal says why
        return 0;
    }
    if (map.Samples.size() != size_t(map.Width) * map.Height)
        std::abort();
    const unsigned sectors = HeightMap_SectorsPerSide(map);
    if (sectors > 16)
        return 0; // larger zones take the same path, only longer
    const T_HeightMap grid = HeightMap_Resample(map, 16 * sectors + 1);
    const T_ZoneHeightField field = HeightMap_ToField(grid, 100.0f, -20.0f);
    const std::vector<uint8_t> zone = Zone_Serialize(Zone_FromHeightField(field));
    if (zone.size() != 4 + size_t(sectors) * sectors * ZONE_SECTOR_BYTES)
        std::abort();
    return 0;
}
