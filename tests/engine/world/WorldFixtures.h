// Fixtures of the world tests: a renderer on the recording device with a log, box rooms and doorways
// written with the world writer, and a world loaded from them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Camera.h"
#include "d3d9/RecordingDevice.h"
#include "engine/model/ModelFixtures.h"
#include "formats/WorldWriter.h"
#include "model/QuentaModel.h"
#include "world/World.h"

// A sector whose six walls face into the box min..max, all of one material.
inline uint32_t Room_Add(T_WorldSource& world, T_Vector3D min, T_Vector3D max, uint32_t material = 0)
{
    T_WorldSourceSector sector;
    sector.Name = "room";
    const T_Vector3D a = min, b = max;
    const T_Vector3D faces[6][4] = {
        {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}}, // floor
        {{a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}}, // ceiling
        {{a.x, a.y, a.z}, {a.x, b.y, a.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}}, // -x wall
        {{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}}, // +x wall
        {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}}, // -z wall
        {{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}}, // +z wall
    };
    const T_Vector3D inward[6] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f)
        WorldSector_AddQuad(sector, material, faces[f], inward[f], true);
    world.Sectors.push_back(sector);
    return static_cast<uint32_t>(world.Sectors.size() - 1);
}

// A rectangle x0..x1, y0..y1 in the plane z.
inline void Rect_AtZ(T_Vector3D out[4], float z, float x0, float x1, float y0, float y1)
{
    out[0] = {x0, y0, z};
    out[1] = {x0, y1, z};
    out[2] = {x1, y1, z};
    out[3] = {x1, y0, z};
}

// A doorway in the plane z between sector near (on the side of smaller z) and sector far.
inline void Doorway_AtZ(T_WorldSource& world, uint32_t front, uint32_t back, float z, float x0, float x1, float y0,
                        float y1)
{
    T_Vector3D corners[4];
    Rect_AtZ(corners, z, x0, x1, y0, y1);
    WorldSector_AddPortal(world.Sectors[front], corners, {0, 0, -1}, back);
    WorldSector_AddPortal(world.Sectors[back], corners, {0, 0, 1}, front);
}

// One opaque grey material.
inline T_WorldSource WorldSource_Empty()
{
    T_WorldSource world;
    world.Materials.resize(1);
    world.Materials[0].Name = "grey";
    return world;
}

// A box model of two materials: an opaque mesh and, when transparentAlpha < 1, a second mesh of
// that diffuse alpha. Bounds -0.5..0.5, radius 0.87.
inline T_ModelSource ModelSource_Box(float transparentAlpha = 1.0f)
{
    T_ModelSource model;
    model.Materials.resize(2);
    model.Materials[1].Diffuse.a = transparentAlpha;
    model.Meshes.resize(transparentAlpha < 1.0f ? 2 : 1);
    for (size_t m = 0; m < model.Meshes.size(); ++m) {
        model.Meshes[m].MaterialID = static_cast<uint32_t>(m);
        model.Meshes[m].Vertices = {Vertex(-0.5f, -0.5f, 0, 0, 0), Vertex(-0.5f, 0.5f, 0, 0, 1),
                                    Vertex(0.5f, 0.5f, 0, 1, 1)};
        model.Meshes[m].Indices = {0, 1, 2};
    }
    model.Bounds = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 0.8660254f};
    return model;
}

class WorldTest : public ::testing::Test {
protected:
    WorldTest() : Renderer("world_log.txt")
    {
        World.SetRenderer(&Renderer.Dx);
        World.SetWorldCamera(&Camera);
        Renderer.Dx.Projection_SetPerspective(60.0f, 64, 64, 0.1f, 100.0f, 0);
    }

    bool Load(const T_WorldSource& source, const char* name = "world.wld")
    {
        if (!WorldFile_Write(name, source))
            return false;
        return World.Load(const_cast<char*>("./"), const_cast<char*>(name), &Camera);
    }
    CRecordingDevice* Device() { return static_cast<CRecordingDevice*>(Renderer.Dx.D3DDevice); }
    void Place(T_Vector3D position, float turn = 0.0f)
    {
        Camera.Position = position;
        Camera.Rotation = {0.0f, turn, 0.0f};
    }

    ModelRendererFixture Renderer;
    CCamera Camera;
    CWorld World;
};

inline void ExpectWorldEmpty(const CWorld& world)
{
    EXPECT_EQ(0u, world.MaterialCount);
    EXPECT_EQ(nullptr, world.Materials);
    EXPECT_EQ(0u, world.SectorCount);
    EXPECT_EQ(nullptr, world.Sectors);
    EXPECT_EQ(0u, world.ModelCount);
    EXPECT_EQ(nullptr, world.Models);
    EXPECT_EQ(0u, world.CamSector);
}
