// The box-rooms level: rooms, staircases and corridors as solid quads of one sector.
#include "formats/WorldRooms.h"

namespace {

// The rectangle u0..u1 x v0..v1 in the plane where the given axis (0 x, 1 y, 2 z) equals at,
// u and v being the other two axes in order; facing is +1 or -1 along the axis.
void Rect_Add(T_WorldSourceSector& sector, int axis, float at, float u0, float u1, float v0, float v1, float facing)
{
    auto point = [&](float u, float v) {
        return axis == 0 ? T_Vector3D{at, u, v} : axis == 1 ? T_Vector3D{u, at, v} : T_Vector3D{u, v, at};
    };
    const T_Vector3D corners[4] = {point(u0, v0), point(u1, v0), point(u1, v1), point(u0, v1)};
    const T_Vector3D normal = axis == 0   ? T_Vector3D{facing, 0.0f, 0.0f}
                              : axis == 1 ? T_Vector3D{0.0f, facing, 0.0f}
                                          : T_Vector3D{0.0f, 0.0f, facing};
    WorldSector_AddQuad(sector, 0, corners, normal, true, 2.0f);
}

// Tiles of size step over u0..u1 x v0..v1; skip(u, v) leaves the tile at its lower corner out.
template <typename Skip>
void Tiles_Add(T_WorldSourceSector& sector, int axis, float at, float u0, float u1, float du, float v0, float v1,
               float dv, float facing, Skip skip)
{
    for (float u = u0; u < u1 - 1e-3f; u += du)
        for (float v = v0; v < v1 - 1e-3f; v += dv)
            if (!skip(u, v))
                Rect_Add(sector, axis, at, u, u + du, v, v + dv, facing);
}

// A wall along x at z (y going up, rows of 1), with the doorway x 2..4 of a room at ox left out.
void Wall_AlongX(T_WorldSourceSector& sector, float z, float x0, float x1, float facing, bool doorway, float ox)
{
    Tiles_Add(sector, 2, z, x0, x1, 2.0f, 0.0f, WORLDROOMS_HEIGHT, 1.0f, facing, [&](float x, float y) {
        return doorway && x >= ox + 2.0f - 1e-3f && x < ox + 4.0f - 1e-3f && y < 2.0f - 1e-3f;
    });
}

void Room_Add(T_WorldSourceSector& sector, float ox, float oz)
{
    const float size = WORLDROOMS_ROOM, height = WORLDROOMS_HEIGHT;
    auto none = [](float, float) { return false; };
    Tiles_Add(sector, 1, 0.0f, ox, ox + size, 2.0f, oz, oz + size, 2.0f, 1.0f, none);     // floor
    Tiles_Add(sector, 1, height, ox, ox + size, 2.0f, oz, oz + size, 2.0f, -1.0f, none); // ceiling
    Tiles_Add(sector, 0, ox, 0.0f, height, 1.0f, oz, oz + size, 2.0f, 1.0f, none);       // -x wall
    Tiles_Add(sector, 0, ox + size, 0.0f, height, 1.0f, oz, oz + size, 2.0f, -1.0f, none);
    Wall_AlongX(sector, oz, ox, ox + size, 1.0f, false, ox);
    Wall_AlongX(sector, oz + size, ox, ox + size, -1.0f, true, ox);
    // The staircase: tread, riser and both sides of each step, then its back.
    const float rise = 0.2f, run = 0.5f, z0 = oz + 1.0f, z1 = oz + 3.0f;
    for (int k = 0; k < 6; ++k) {
        const float x0 = ox + 1.0f + run * float(k), x1 = x0 + run, top = rise * float(k + 1);
        Rect_Add(sector, 1, top, x0, x1, z0, z1, 1.0f);
        Rect_Add(sector, 0, x0, top - rise, top, z0, z1, -1.0f);
        Rect_Add(sector, 2, z0, x0, x1, 0.0f, top, -1.0f);
        Rect_Add(sector, 2, z1, x0, x1, 0.0f, top, 1.0f);
    }
    Rect_Add(sector, 0, ox + 1.0f + 6.0f * run, 0.0f, 6.0f * rise, z0, z1, 1.0f);
}

void Corridor_Add(T_WorldSourceSector& sector, float oz, unsigned columns)
{
    const float length = WORLDROOMS_ROOM * float(columns), z0 = oz + WORLDROOMS_ROOM, z1 = z0 + WORLDROOMS_CORRIDOR;
    auto none = [](float, float) { return false; };
    Tiles_Add(sector, 1, 0.0f, 0.0f, length, 2.0f, z0, z1, WORLDROOMS_CORRIDOR, 1.0f, none);
    Tiles_Add(sector, 1, WORLDROOMS_HEIGHT, 0.0f, length, 2.0f, z0, z1, WORLDROOMS_CORRIDOR, -1.0f, none);
    for (unsigned c = 0; c < columns; ++c) {
        const float ox = WORLDROOMS_ROOM * float(c);
        Wall_AlongX(sector, z0, ox, ox + WORLDROOMS_ROOM, 1.0f, true, ox);
    }
    Wall_AlongX(sector, z1, 0.0f, length, -1.0f, false, 0.0f);
    Tiles_Add(sector, 0, 0.0f, 0.0f, WORLDROOMS_HEIGHT, 1.0f, z0, z1, WORLDROOMS_CORRIDOR, 1.0f, none);
    Tiles_Add(sector, 0, length, 0.0f, WORLDROOMS_HEIGHT, 1.0f, z0, z1, WORLDROOMS_CORRIDOR, -1.0f, none);
}

} // namespace

T_WorldSource WorldSource_Rooms(unsigned rows, unsigned columns)
{
    T_WorldSource world;
    world.Materials.resize(1);
    world.Materials[0].Name = "rooms";
    world.Sectors.resize(1);
    T_WorldSourceSector& sector = world.Sectors[0];
    sector.Name = "rooms";
    for (unsigned r = 0; r < rows; ++r) {
        const float oz = WORLDROOMS_ROW * float(r);
        for (unsigned c = 0; c < columns; ++c)
            Room_Add(sector, WORLDROOMS_ROOM * float(c), oz);
        Corridor_Add(sector, oz, columns);
    }
    world.StartPosition = {WORLDROOMS_ROOM * 0.5f + 1.0f, 1.0f, WORLDROOMS_ROOM * 0.5f};
    return world;
}
