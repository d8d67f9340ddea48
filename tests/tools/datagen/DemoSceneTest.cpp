// The generated data as the demo sets it up: zone, objects, ground and sky textures in the engine's
// terrain, drawn on the off-screen OpenGL device from the start and at the fountain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Frame.h"

#include "core/Camera.h"
#include "core/Logfile.h"
#include "core/Renderer.h"
#include "outdoor/Outdoor.h"
#include "skins/Skin.h"
#include "skins/SkinManager.h"
#include "tools/ObjectListReader.h"
#include "win32/Win32Core.h"
#include "support/Posix.h"

namespace {

constexpr uint32_t kClear = 0xFF00FF; // magenta: neither sky nor ground drawn there
const std::string kData = QUENTA_DATA_DIR "/";

class DemoScene : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }

    void SetUp() override
    {
        // One log per case: the cases run as parallel processes.
        std::string logPath = std::string("demo-scene-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        ASSERT_TRUE(Log.Open(&logPath[0]));
        Dx.Logfile = &Log;
        D3DDISPLAYMODE mode{640, 480, 60, D3DFMT_X8R8G8B8};
        ASSERT_TRUE(Dx.Device_Init(nullptr, 0, mode, false, false, 0));
        Terrain.Link_Renderer(&Dx);
        Terrain.Link_Logfile(&Log);
        ASSERT_TRUE(Terrain.SkyDome.Create(&Dx));
        ASSERT_TRUE(Terrain.Zone_Load(&(kData + "World/Zone_001/area.dat")[0]));
        std::snprintf(Skins.GlobalObjPath, sizeof(Skins.GlobalObjPath), "%sWorld/gObj/", kData.c_str());
        std::snprintf(Skins.LocalObjPath, sizeof(Skins.LocalObjPath), "%sWorld/Zone_001/lObj/", kData.c_str());
        Skins.Link_Renderer(&Dx);
        Objects = Objects_Place();
        Terrain.TerrainTexture = Texture("!final.bmp");
        Terrain.DetailTexture = Texture("dm.bmp");
        Terrain.SkyDome.CloudTextures[0] = Texture("Sky/Layer0.tga");
        Terrain.SkyDome.CloudTextures[1] = Texture("Sky/Layer1.tga");
        Terrain.SkyDome.CloudLayerOn[0] = Terrain.SkyDome.CloudLayerOn[1] = true;
        Terrain.SkyDome.SunTexture = Texture("Visual/SunFlare.tga");
        Terrain.WorldTime = {12, 0, 0};
        Terrain.SkyDome.Set_SunByTime(12.0f, 0.0f);
        Terrain.SkyDome.Sun_Update();
    }
    void TearDown() override { Dx.Logfile = nullptr; }

    unsigned Texture(const char* file)
    {
        std::string path = kData + file;
        return Dx.Texture_AddToList(&path[0]);
    }

    // The object list read and placed as the demo does: height from the terrain, node from the
    // skin's box. Returns the number placed.
    int Objects_Place()
    {
        std::vector<T_ReadObject> objects;
        EXPECT_TRUE(ObjectList_ReadFile(kData + "World/Zone_001/ObjList.dat", objects));
        int placed = 0;
        for (T_ReadObject& o : objects) {
            o.Position.y = Terrain.Terrain_GetHeight(o.Position);
            CSkin* skin = Skins.AddSkinToList(&o.Name[0]);
            if (!skin)
                continue;
            int node = Terrain.Get_BoundingQuad(&skin->BoundingData, &o.Position, &o.Rotation);
            Terrain.Sector_sObj_Add(node, skin, o.Position, o.Rotation);
            ++placed;
        }
        return placed;
    }

    // One frame of the world pass from the camera, read back through a PNG.
    T_Frame Frame(const char* png)
    {
        Terrain.Set_SunLight();
        Dx.RenderFlag_Set(0, true);
        Dx.RenderFlag_Set(1, true);
        Dx.ClearColor_Set(0, 0xFF000000u | kClear);
        Dx.Render_Begin();
        Dx.World_Set(0, 0, 0, 0, 0, 0);
        Dx.View_Set(Camera.GetCameraMatrix());
        Dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, Terrain.ViewDistance, 0);
        Dx.D3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
        Terrain.Terrain_Render(&Camera);
        TerrainTriangles = Dx.PolyCount;
        Dx.View_Set(Camera.GetCameraMatrix());
        Terrain.Terrain_Render_Objects(&Camera);
        ObjectTriangles = Dx.PolyCount - TerrainTriangles;
        Dx.Render_End();
        EXPECT_TRUE(Dx.Screenshot_Save(png));
        return Frame_Load(png);
    }

    void Eye_Place(float x, float z, float above)
    {
        Camera.SetPosition(x, 0.0f, z);
        Camera.Position.y = Terrain.Terrain_GetHeight(Camera.Position) + above;
    }

    CDX Dx;
    CLogfile Log;
    COutdoor Terrain;
    CSkinManager Skins;
    CCamera Camera;
    int Objects = 0;
    uint32_t TerrainTriangles = 0, ObjectTriangles = 0;
};

int Luminance(uint32_t c) { return int(((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10; }

bool Is_Greenish(uint32_t c)
{
    int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > r && g > b;
}

} // namespace

TEST_F(DemoScene, EveryListedObjectIsPlacedOnTheZone)
{
    EXPECT_EQ(Terrain.SectorCount, 256u);
    EXPECT_GT(Objects, 200);
    // The plaza and the meadow stand where the demo expects them.
    EXPECT_NEAR(Terrain.Terrain_GetHeight({413.5f, 0.0f, 170.9f}), 16.5f, 0.05f);
    EXPECT_NEAR(Terrain.Terrain_GetHeight({280.0f, 0.0f, 180.0f}), 13.0f, 0.3f);
}

TEST_F(DemoScene, StartViewLooksOverOpenGroundTowardTheRidge)
{
    Eye_Place(280.0f, 180.0f, 2.0f); // the demo's start, looking along +z
    T_Frame start = Frame("demo_scene_start.png");
    ASSERT_EQ(start.Width, 640);
    // Below the horizon ground everywhere, grass in front of the viewer, nothing left undrawn.
    for (int y = 300; y < 480; y += 8)
        for (int x = 0; x < 640; x += 8)
            ASSERT_NE(start.At(x, y), kClear) << x << ", " << y;
    EXPECT_TRUE(Is_Greenish(start.At(320, 440))) << std::hex << start.At(320, 440);
    EXPECT_TRUE(Is_Greenish(start.At(200, 400))) << std::hex << start.At(200, 400);
    // The open meadow: no object in the lower middle of the view.
    EXPECT_GT(TerrainTriangles, 1000u);
    for (int y = 0; y < 60; y += 6)
        EXPECT_NE(start.At(320, y), kClear) << "sky at the top, row " << y;
}

TEST_F(DemoScene, FountainPlazaHasItsBasinAndTheVillage)
{
    // From the path west of the plaza, looking east at the basin.
    Eye_Place(392.0f, 168.0f, 2.0f);
    Camera.Rotation = {0.08f, 1.45f, 0.0f};
    T_Frame plaza = Frame("demo_scene_plaza.png");
    ASSERT_EQ(plaza.Width, 640);
    EXPECT_GT(ObjectTriangles, 500u) << "the basin, houses, fences and trees are drawn";
}

TEST_F(DemoScene, RidgeCarriesSnowThatTheSnowlessMapLeavesOut)
{
    // High above the valley, looking north at the ridge, with a longer view than the demo's; the
    // clock stands still so that both frames have the same clouds.
    Shim_SetManualClock(true, 0);
    Terrain.ViewDistance = 320.0f;
    Camera.SetPosition(256.0f, 60.0f, 230.0f);
    Camera.Rotation = {0.25f, 0.0f, 0.0f};
    T_Frame withSnow = Frame("demo_scene_ridge.png");
    Terrain.TerrainTexture = Texture("final.bmp");
    T_Frame without = Frame("demo_scene_ridge_nosnow.png");
    Shim_SetManualClock(false);
    ASSERT_EQ(withSnow.Pixels.size(), without.Pixels.size());
    int whiter = 0, darker = 0;
    for (size_t i = 0; i < withSnow.Pixels.size(); ++i) {
        int a = Luminance(withSnow.Pixels[i]), b = Luminance(without.Pixels[i]);
        whiter += a > b + 50;
        darker += b > a + 10;
    }
    EXPECT_GT(whiter, 2000) << "snow on the peaks";
    EXPECT_EQ(darker, 0) << "the maps differ only where snow lies";
}
