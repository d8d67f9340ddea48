// CCollide in the generated sample house: seeded random walks that must stay finite, inside the
// room that holds them and on its floor or above.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "core/Renderer.h"
#include "world/Collide.h"
#include "world/World.h"

namespace {

const T_Vector3D PLAYER = {0.4f, 0.9f, 0.4f};
constexpr float TOLERANCE = 0.01f;

struct T_Box {
    T_Vector3D Min, Max;
};

// The box around a sector's vertices: a room of the house, walls, floor and ceiling.
T_Box Sector_Box(const T_Sector& sector)
{
    T_Box box = {sector.Vertices[0].Position, sector.Vertices[0].Position};
    for (uint32_t v = 1; v < sector.VertexCount; ++v) {
        const T_Vector3D& p = sector.Vertices[v].Position;
        box.Min = {std::fmin(box.Min.x, p.x), std::fmin(box.Min.y, p.y), std::fmin(box.Min.z, p.z)};
        box.Max = {std::fmax(box.Max.x, p.x), std::fmax(box.Max.y, p.y), std::fmax(box.Max.z, p.z)};
    }
    return box;
}

TEST(CollideHouse, RandomWalksStayFiniteInsideTheirRoomAndOnItsFloor)
{
    CDX dx;
    dx.Device_UseRecording(true);
    D3DDISPLAYMODE mode = {64, 64, 60, D3DFMT_X8R8G8B8};
    ASSERT_TRUE(dx.Device_Init(nullptr, 0, mode, false, false, 0));
    CWorld world;
    world.SetRenderer(&dx);
    CCamera camera;
    std::string folder = QUENTA_INDOOR_DIR "/";
    char file[] = "house.wld";
    ASSERT_TRUE(world.Load(&folder[0], file, &camera));
    const T_Vector3D start = {camera.Position.x, PLAYER.y, camera.Position.z}; // standing in the start room
    const unsigned startSector = world.CamSector;

    std::mt19937 random(20261221);
    std::uniform_real_distribution<float> turn(-0.6f, 0.6f), pace(0.0f, 0.15f);
    CCollide collide;
    collide.Set_Gravity(0.0f, -0.06f, 0.0f);
    for (int walker = 0; walker < 24; ++walker) {
        T_Vector3D at = start;
        camera.Position = at;
        world.CamPos = at;
        world.CamSector = startSector;
        float heading = float(walker) * 0.7f;
        for (int move = 0; move < 600; ++move) {
            heading += turn(random);
            const T_Vector3D step = {std::sin(heading) * pace(random), 0.0f, std::cos(heading) * pace(random)};
            at = collide.GetPlayerWorldCollision(&world, world.CamSector, at, at + step, PLAYER);
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
                << "walker " << walker << " move " << move;
            camera.Position = at;
            world.Get_CamSektor(camera);
            const T_Box room = Sector_Box(world.Sectors[world.CamSector]);
            const bool inside = at.x >= room.Min.x - TOLERANCE && at.x <= room.Max.x + TOLERANCE &&
                                at.z >= room.Min.z - TOLERANCE && at.z <= room.Max.z + TOLERANCE &&
                                at.y >= room.Min.y + PLAYER.y - TOLERANCE && at.y <= room.Max.y - PLAYER.y + TOLERANCE;
            ASSERT_TRUE(inside) << "walker " << walker << " move " << move << " at (" << at.x << ", " << at.y << ", "
                                << at.z << ") in sector " << world.CamSector;
        }
    }
}

} // namespace
