// Fuzz target: zone files from bytes through COutdoor::Zone_Load, then queries on what it accepted.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/Camera.h"
#include "core/Logfile.h"
#include "outdoor/Outdoor.h"

namespace {

const std::string& Fuzz_ZonePath()
{
    static std::string path = [] {
        char name[] = "/tmp/zone_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = Fuzz_ZonePath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    static CLogfile log;
    static bool opened = log.Open(const_cast<char*>("/dev/null"));
    (void)opened;
    COutdoor terrain;
    terrain.Link_Logfile(&log);
    std::string zone = path;
    if (!terrain.Zone_Load(&zone[0]))
        return 0;

    CCamera camera;
    camera.Position = {40.0f, 12.0f, 40.0f};
    terrain.Camera = &camera;
    const float extent = terrain.Nodes[0].Box.Max.x;
    for (uint32_t node = 0; node < terrain.NodeCount; ++node) {
        bool flags[4];
        const int level = terrain.Sector_GetLOD(int(node), flags);
        terrain.Sector_Update(int(node), level, flags);
    }
    for (int i = 0; i <= 16; ++i) {
        const float t = float(i) / 16.0f;
        terrain.Terrain_GetHeight(T_Vector3D{t * extent, 0.0f, (1.0f - t) * extent});
    }
    T_BoundingData box{};
    box.Min = {-1, 0, -1};
    box.Max = {1, 2, 1};
    T_Vector3D position{extent / 3, 0, extent / 5}, rotation{0, 0.5f, 0};
    terrain.Sector_sObj_Add(terrain.Get_BoundingQuad(&box, &position, &rotation), nullptr, position, rotation);
    return 0;
}
