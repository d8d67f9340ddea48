// Object placement rules for the zone.
#include "Placement.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Image.h"
#include "Noise.h"
#include "Random.h"

namespace {

T_ObjectListEntry Entry_Make(const CLandscape& land, float x, float z, float yaw, const char* skin)
{
    T_ObjectListEntry entry;
    entry.Position = {x, land.Grid_Height(x, z), z};
    entry.Rotation = {0.0f, yaw, 0.0f};
    entry.Skin = skin;
    return entry;
}

// Whether the start meadow, the view north from it, the plaza, the pads or a path keep (x, z) clear.
bool Ground_IsKeptClear(const CLandscape& land, float x, float z)
{
    const T_Place start = CLandscape::Start, fountain = CLandscape::Fountain;
    if (std::hypot(x - start.x, z - start.z) < 32.0f)
        return true;
    float ahead = z - start.z; // the demo's camera starts looking along +z
    if (ahead > 0.0f && ahead < 130.0f && std::fabs(x - start.x) < 14.0f + 0.35f * ahead)
        return true;
    if (std::hypot(x - fountain.x, z - fountain.z) < CLandscape::PlazaRadius + 8.0f)
        return true;
    for (const T_Pad& pad : land.Pads())
        if (std::hypot(x - pad.Centre.x, z - pad.Centre.z) < pad.Radius * 2.0f + 2.0f)
            return true;
    return land.Path_Distance(x, z) < 4.0f;
}

// The vegetation or rock for a spot, or null for none: by height, slope and the forest patches.
const char* Spot_Skin(float h, float slope, float forest, CRandom& random)
{
    float roll = random.Unit();
    if (h > 46.0f)
        return roll < 0.01f ? "rock_large" : (roll < 0.025f ? "rock_small" : nullptr);
    if (slope > 0.25f || h > 32.0f) {
        if (roll < 0.012f)
            return "rock_large";
        if (roll < 0.025f)
            return "rock_small";
        roll = random.Unit();
    }
    float woods = SmoothStep(0.12f, 0.3f, forest) * 0.3f + 0.002f;
    float edge = SmoothStep(0.0f, 0.12f, forest) * (1.0f - SmoothStep(0.12f, 0.25f, forest)) * 0.06f;
    if (roll < woods) {
        float kind = random.Unit();
        if (h < 6.0f)
            return kind < 0.45f ? "oak" : (kind < 0.8f ? "birch" : "bush");
        if (h < 24.0f)
            return kind < 0.4f ? "oak" : (kind < 0.68f ? "birch" : "pine");
        if (h < 40.0f)
            return kind < 0.85f ? "pine" : "birch";
        return kind < 0.4f ? "pine" : nullptr;
    }
    if (roll < woods + edge)
        return h < 36.0f ? "bush" : nullptr;
    if (roll < woods + edge + 0.003f)
        return "rock_small";
    return nullptr;
}

} // namespace

float Yaw_Turning(float modelX, float modelZ, float worldX, float worldZ)
{
    // World_Set turns about y with x' = x cos a + z sin a, z' = z cos a - x sin a: clockwise seen from
    // above in the (x, z) plane, so the angle is the model direction's minus the world direction's.
    return std::atan2(modelZ, modelX) - std::atan2(worldZ, worldX);
}

std::vector<T_ObjectListEntry> Objects_Place(const CLandscape& land, uint64_t seed)
{
    CRandom random(seed);
    const T_Place fountain = CLandscape::Fountain;
    std::vector<T_ObjectListEntry> fixed;

    T_ObjectListEntry basin = Entry_Make(land, fountain.x, fountain.z, 0.0f, "fountain.obj");
    basin.Comments = {"The basin of the particle fountain, in the middle of the plaza."};
    fixed.push_back(basin);

    const char* buildings[] = {"house.obj", "cottage.obj", "house.obj"};
    for (size_t i = 0; i < land.Pads().size(); ++i) {
        const T_Pad& pad = land.Pads()[i];
        float yaw = Yaw_Turning(0.0f, -1.0f, fountain.x - pad.Centre.x, fountain.z - pad.Centre.z); // door to the plaza
        T_ObjectListEntry entry = Entry_Make(land, pad.Centre.x, pad.Centre.z, yaw, buildings[i % 3]);
        if (i == 0) {
            entry.Comments = {"Buildings on their pads around the plaza, doors toward the fountain."};
            entry.BlankLine = true;
        }
        fixed.push_back(entry);
    }

    // Fences on both sides of the path's last stretch into the plaza, 4-unit segments end to end.
    const std::vector<T_Place>& path = land.MainPath();
    T_Place from = path[path.size() - 2], to = path.back();
    float dx = to.x - from.x, dz = to.z - from.z, length = std::hypot(dx, dz);
    dx /= length, dz /= length;
    float fenceYaw = Yaw_Turning(1.0f, 0.0f, dx, dz);
    bool firstFence = true;
    for (float along = length - CLandscape::PlazaRadius - 3.0f; along > length - CLandscape::PlazaRadius - 27.0f;
         along -= 4.0f) {
        for (float side : {-2.8f, 2.8f}) {
            float x = from.x + dx * along - dz * side, z = from.z + dz * along + dx * side;
            T_ObjectListEntry entry = Entry_Make(land, x, z, fenceYaw, "fence.obj");
            if (firstFence)
                entry.Comments = {"Fences along the path into the plaza."};
            firstFence = false;
            fixed.push_back(entry);
        }
    }

    // Vegetation and rocks on a jittered grid, one candidate per cell.
    std::vector<T_ObjectListEntry> nature;
    const float cell = 5.0f, forestX = random.Range(0.0f, 100.0f), forestZ = random.Range(0.0f, 100.0f);
    for (float cz = 0.0f; cz < CLandscape::Size; cz += cell) {
        for (float cx = 0.0f; cx < CLandscape::Size; cx += cell) {
            float x = cx + cell * 0.5f + random.Range(-1.8f, 1.8f), z = cz + cell * 0.5f + random.Range(-1.8f, 1.8f);
            CRandom spot = random.Fork(uint64_t(cz) * 4096 + uint64_t(cx));
            if (x < 3.0f || z < 3.0f || x > CLandscape::Size - 3.0f || z > CLandscape::Size - 3.0f ||
                Ground_IsKeptClear(land, x, z))
                continue;
            float h = land.Grid_Height(x, z), slope = 1.0f - land.Grid_Normal(x, z).y;
            float forest = Noise_Fbm(x / 110.0f + forestX, z / 110.0f + forestZ, 3.3f, 3);
            const char* skin = Spot_Skin(h, slope, forest, spot);
            if (!skin)
                continue;
            T_ObjectListEntry entry = Entry_Make(land, x, z, spot.Range(0.0f, 6.2831853f), skin);
            entry.Skin += ".obj";
            if (entry.Skin.compare(0, 4, "rock") == 0)
                entry.Rotation = {spot.Range(-0.15f, 0.15f), entry.Rotation.y, spot.Range(-0.15f, 0.15f)};
            nature.push_back(entry);
        }
    }
    std::stable_sort(nature.begin(), nature.end(),
                     [](const T_ObjectListEntry& a, const T_ObjectListEntry& b) { return a.Skin < b.Skin; });
    std::map<std::string, int> counts;
    for (const T_ObjectListEntry& e : nature)
        ++counts[e.Skin];
    for (size_t i = 0; i < nature.size(); ++i) {
        if (i == 0 || nature[i].Skin != nature[i - 1].Skin) {
            nature[i].BlankLine = true;
            nature[i].Comments = {std::to_string(counts[nature[i].Skin]) + " x " + nature[i].Skin};
        }
    }
    fixed.insert(fixed.end(), nature.begin(), nature.end());
    return fixed;
}
