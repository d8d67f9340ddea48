// Writes the seed inputs of the world fuzz target into the folder given as the first argument.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/WorldWriter.h"

namespace {

// Two rooms joined by a doorway, a mirror in the first, an object with a transparent mesh, lights.
T_WorldSource Seed_World()
{
    T_WorldSource world;
    world.Materials.resize(2);
    world.Materials[1].Diffuse.a = 0.5f;
    world.Materials[0].Texture1 = "seed.tga";
    T_ModelSource model;
    model.Materials.resize(1);
    model.Materials[0].Diffuse.a = 0.5f;
    model.Meshes.resize(1);
    model.Meshes[0].Vertices = {{{0, 0, 0}, {0, 0, -1}, 0, 0}, {{0, 1, 0}, {0, 0, -1}, 0, 1}, {{1, 1, 0}, {0, 0, -1}, 1, 1}};
    model.Meshes[0].Indices = {0, 1, 2};
    model.Bounds = {{0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, 0.9f};
    world.Models.push_back(model);
    world.StartPosition = {2, 1.5f, 1};
    for (int room = 0; room < 2; ++room) {
        T_WorldSourceSector sector;
        const float z0 = 4.0f * room;
        const T_Vector3D floor[4] = {{0, 0, z0}, {4, 0, z0}, {4, 0, z0 + 4}, {0, 0, z0 + 4}};
        WorldSector_AddQuad(sector, 0, floor, {0, 1, 0}, true);
        const T_Vector3D pane[4] = {{0, 2, z0}, {4, 2, z0}, {4, 2, z0 + 4}, {0, 2, z0 + 4}};
        WorldSector_AddQuad(sector, 1, pane, {0, -1, 0}, false);
        T_WorldSourceObject object;
        object.Position = {2, 0.5f, z0 + 2};
        sector.Objects.push_back(object);
        sector.Lights.resize(room + 1);
        sector.Lights[0].Type = uint8_t(room * 2);
        world.Sectors.push_back(sector);
    }
    const T_Vector3D door[4] = {{1, 0, 4}, {1, 2, 4}, {3, 2, 4}, {3, 0, 4}};
    WorldSector_AddPortal(world.Sectors[0], door, {0, 0, -1}, 1);
    WorldSector_AddPortal(world.Sectors[1], door, {0, 0, 1}, 0);
    const T_Vector3D mirror[4] = {{0, 0, 1}, {0, 2, 1}, {0, 2, 3}, {0, 0, 3}};
    WorldSector_AddPortal(world.Sectors[0], mirror, {1, 0, 0}, 0);
    return world;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 1;
    }
    const std::string folder = std::string(argv[1]) + "/";
    std::vector<uint8_t> bytes;
    WorldFile_Append(bytes, Seed_World());
    bool ok = WorldFile_Write((folder + "two_rooms.wld").c_str(), Seed_World());
    bytes.resize(bytes.size() - 60);
    ok = ModelBytes_Write((folder + "two_rooms_cut.wld").c_str(), bytes) && ok;
    return ok ? 0 : 1;
}
