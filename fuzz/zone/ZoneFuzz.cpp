// Fuzz target: zone files from bytes through COutdoor::Zone_Load, then queries on what it accepted.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/Camera.h"
#include "core/Logfile.h"
#include "outdoor/Outdoor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The loader opens a path: an in-memory file reached through /proc leaves nothing on disk.
    static int fd = memfd_create("zone-file", 0);
    static char path[64];
    if (fd < 0)
        return 0;
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        return 0;

    static CLogfile log;
    static bool opened = log.Open(const_cast<char*>("/dev/null"));
    (void)opened;
    COutdoor terrain;
    terrain.Link_Logfile(&log);
    if (!terrain.Zone_Load(path))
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
