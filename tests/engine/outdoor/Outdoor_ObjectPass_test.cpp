// The object pass on the recording device: objects of nodes in view, newest first, a run of one skin
// drawn with Render_Model and then Render_Model_Again, objects outside the view skipped.
#include <algorithm>

#include "OutdoorFixtures.h"
#include "core/Camera.h"
#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"
#include "skins/Skin.h"
#include "skins/SkinManager.h"

namespace {

const char* const BOX_OBJ = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                            "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";

class ObjectPass : public ::testing::Test {
protected:
    CDX Dx;
    COutdoor Terrain;
    CCamera Camera;
    CSkinManager Skins;
    CRecordingDevice* Device = nullptr;
    CSkin* Box = nullptr;

    void SetUp() override
    {
        Dx.Device_UseRecording(true);
        ASSERT_TRUE(Dx.Device_Init(nullptr, 0, D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8}, false, false, 0));
        Device = static_cast<CRecordingDevice*>(Dx.D3DDevice);
        Terrain.Link_Renderer(&Dx);
        ASSERT_TRUE(Terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(2, [](float, float) { return 2.0f; }))[0]));
        ASSERT_TRUE(Terrain.SkyDome.Create(&Dx));
        const std::string name = Fixture_Path(".obj");
        FILE* file = std::fopen(name.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(BOX_OBJ, file);
        std::fclose(file);
        std::snprintf(Skins.LocalObjPath, sizeof(Skins.LocalObjPath), "./");
        std::snprintf(Skins.GlobalObjPath, sizeof(Skins.GlobalObjPath), "./");
        Skins.Link_Renderer(&Dx);
        Box = Skins.AddSkinToList(const_cast<char*>(name.c_str()));
        ASSERT_NE(Box, nullptr);
        Dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
    }
    void Object_Add(float x, float z)
    {
        T_Vector3D position{x, 2.0f, z}, rotation{0, 0, 0};
        Terrain.Sector_sObj_Add(Terrain.Get_BoundingQuad(&Box->BoundingData, &position, &rotation), Box, position,
                                rotation);
    }
    void Frame_Render()
    {
        Device->ClearLog();
        Dx.View_Set(Camera.GetCameraMatrix());
        Terrain.Terrain_Render(&Camera);
        ObjectsStart = Device->Calls().size();
        Dx.View_Set(Camera.GetCameraMatrix());
        Terrain.Terrain_Render_Objects(&Camera);
    }
    // Indices into the call log of the draws made after the terrain pass: the objects. (The sky now
    // follows the sectors inside that pass, drawn where the terrain left the stencil clear, so the
    // draws after the last sector draw are no longer the objects alone.)
    std::vector<size_t> Object_Draws() const
    {
        const auto& calls = Device->Calls();
        std::vector<size_t> draws;
        for (size_t i = ObjectsStart; i < calls.size(); ++i)
            if (calls[i].Name.rfind("Draw", 0) == 0)
                draws.push_back(i);
        return draws;
    }
    size_t ObjectsStart = 0; // log size after the terrain pass
};

TEST_F(ObjectPass, OneSkinInOneNodeDrawsNewestFirstThenAgainWithoutState)
{
    Object_Add(10, 10); // A
    Object_Add(14, 12); // B
    Object_Add(18, 14); // C
    Object_Add(10, -400); // behind the camera, on the root
    Camera.SetPosition(32.0f, 30.0f, -20.0f);
    Camera.Rotation = {0.6f, 0.0f, 0.0f};
    Frame_Render();
    const std::vector<size_t> draws = Object_Draws();
    ASSERT_EQ(draws.size(), 3u);
    const auto& calls = Device->Calls();
    const float expectedX[3] = {18, 14, 10}; // C, B, A
    for (size_t k = 0; k < 3; ++k) {
        const D3DMATRIX& world = calls[draws[k]].State->Transform[0];
        EXPECT_EQ(world._41, expectedX[k]);
        EXPECT_EQ(world._42, 2.0f);
    }
    // Render_Model sets the skin's material before the first draw; Render_Model_Again sets nothing.
    EXPECT_TRUE(std::any_of(calls.begin() + long(draws[0]) - 8, calls.begin() + long(draws[0]),
                            [](const T_DeviceCall& c) { return c.Name == "SetMaterial"; }));
    for (size_t i = draws[0] + 1; i < draws[2]; ++i)
        EXPECT_TRUE(calls[i].Name == "SetTransform" || calls[i].Name.rfind("Draw", 0) == 0) << calls[i].Name;
    EXPECT_EQ(Terrain.LastSkin, Box);
}

TEST_F(ObjectPass, NothingOfAFrameOutsideTheZoneIsDrawn)
{
    Object_Add(10, 10);
    Object_Add(40, 40);
    Camera.SetPosition(32.0f, 10.0f, -300.0f);
    Camera.Rotation = {0.0f, 3.14159265f, 0.0f};
    Frame_Render();
    EXPECT_EQ(Device->Count("DrawIndexedPrimitive"), 0u);
    EXPECT_GT(Device->Draws().size(), 0u); // the sky
}

} // namespace
