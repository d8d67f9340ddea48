// Quenta3DZoneGen as a user runs it: the data folder it writes, what the terrain makes of it, a real
// 16-bit height map (a Terragen terrain from Debian's assimp-testmodels), and every refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "support/PngWrite.h"
#include "tools/ObjectListReader.h"
#include "formats/ZoneWriter.h"

#include "core/Logfile.h"
#include "core/Renderer.h"
#include "outdoor/Outdoor.h"

namespace {

const std::string kZoneGen = QUENTA_ZONEGEN;


// A 65 x 65 16-bit map (16 sectors): height rises along x, a bump at sample (40, 20).
std::vector<uint16_t> Samples_Slope(unsigned side)
{
    std::vector<uint16_t> samples(size_t(side) * side);
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x)
            samples[size_t(y) * side + x] = uint16_t(x * 1000 + (x == 40 && y == 20 ? 333 : 0));
    return samples;
}

// The terrain as the demo loads it, on the recording device.
struct T_LoadedZone {
    CLogfile Log;
    CDX Dx;
    COutdoor Terrain;
    bool Loaded = false;
    explicit T_LoadedZone(const std::string& folder)
    {
        std::string log = folder + "load_log.txt";
        Log.Open(&log[0]);
        Dx.Logfile = &Log;
        Dx.Device_UseRecording(true);
        D3DDISPLAYMODE mode = {64, 64, 60, D3DFMT_X8R8G8B8};
        if (!Dx.Device_Init(nullptr, 0, mode, false, false, 0))
            return;
        Terrain.Link_Renderer(&Dx);
        std::string zone = folder + "World/Zone_001/area.dat";
        Loaded = Terrain.Zone_Load(&zone[0]);
    }
    float Height(float x, float z) { return Terrain.Terrain_GetHeight(T_Vector3D{x, 0.0f, z}); }
};

TEST(ZoneGenProgram, writes_a_data_folder_the_terrain_loads)
{
    const std::string dir = Test_Folder("zonegen");
    ASSERT_TRUE(Png_WriteFile(dir + "map.png", Png_Encode(65, 65, 16, 0, Samples_Slope(65))));
    ASSERT_TRUE(File_Save(dir + "objects.txt", "place rock.obj 20 0 30 rotate 0 180 0\n"
                                               "scatter 5 tree.obj slope 80 seed 2\n"));
    const T_ToolResult run =
        Tool_Run(Shell_Quote(kZoneGen) + " --heightmap " + dir + "map.png --out " + dir + "out --height-scale 65.535" +
                 " --height-offset -10 --objects " + dir + "objects.txt");
    ASSERT_EQ(0, run.Status) << run.Output;
    EXPECT_NE(std::string::npos, run.Output.find("16 sectors (4 x 4), 128 x 128 units")) << run.Output;
    const std::vector<std::string> files = Folder_Files(dir + "out");
    const std::vector<std::string> expected = {"!final.bmp", "World/Zone_001/ObjList.dat", "World/Zone_001/area.dat",
                                               "dm.bmp", "final.bmp"};
    EXPECT_EQ(expected, files);
    EXPECT_EQ(4u + 16u * ZONE_SECTOR_BYTES, File_Text(dir + "out/World/Zone_001/area.dat").size());

    T_LoadedZone zone(dir + "out/");
    ASSERT_TRUE(zone.Loaded);
    EXPECT_EQ(16u, zone.Terrain.SectorCount);
    // Sample (column c, row r) lies at x = 2c, z = 2r; height = -10 + 65.535 * value / 65535.
    EXPECT_NEAR(-10.0f + 10.0f * 1.0f, zone.Height(20.0f, 8.0f), 1e-3f);
    EXPECT_NEAR(-10.0f + 40.333f, zone.Height(80.0f, 40.0f), 1e-3f);
    EXPECT_NEAR(-10.0f + 64.0f, zone.Height(128.0f, 100.0f), 1e-3f);

    std::vector<T_ReadObject> objects;
    ASSERT_TRUE(ObjectList_ReadFile(dir + "out/World/Zone_001/ObjList.dat", objects));
    ASSERT_EQ(6u, objects.size());
    EXPECT_EQ("rock.obj", objects[0].Name);
    EXPECT_FLOAT_EQ(20.0f, objects[0].Position.x);
    EXPECT_FLOAT_EQ(30.0f, objects[0].Position.z);
    EXPECT_NEAR(3.14159f, objects[0].Rotation.y, 1e-4f);
    for (size_t i = 1; i < objects.size(); ++i) {
        EXPECT_EQ("tree.obj", objects[i].Name);
        EXPECT_GE(objects[i].Position.x, 0.0f);
        EXPECT_LE(objects[i].Position.x, 128.0f);
    }
}

// Other sizes are resampled up to the next 16 * 2^k + 1 and the log says so; an 8-bit map works too.
TEST(ZoneGenProgram, resamples_other_sizes_and_says_so)
{
    const std::string dir = Test_Folder("zonegen");
    std::vector<uint16_t> samples(40 * 30, 255);
    ASSERT_TRUE(Png_WriteFile(dir + "map.png", Png_Encode(40, 30, 8, 0, samples)));
    const T_ToolResult run = Tool_Run(Shell_Quote(kZoneGen) + " --heightmap " + dir + "map.png --out " + dir + "out");
    ASSERT_EQ(0, run.Status) << run.Output;
    EXPECT_NE(std::string::npos, run.Output.find("resampled from 40 x 30 to 65 x 65 samples")) << run.Output;
    T_LoadedZone zone(dir + "out/");
    ASSERT_TRUE(zone.Loaded);
    EXPECT_EQ(16u, zone.Terrain.SectorCount);
    EXPECT_NEAR(64.0f, zone.Height(50.0f, 70.0f), 1e-3f); // the default scale: white is 64 units
}

// Skins named by the object text are copied with their material library and texture; a scaled object
// gets a scaled copy. The demo tree's other files come from --demo-data.
TEST(ZoneGenProgram, copies_skins_scaled_and_the_demo_data)
{
    const std::string dir = Test_Folder("zonegen");
    ASSERT_TRUE(Png_WriteFile(dir + "map.png", Png_Encode(17, 17, 8, 0, std::vector<uint16_t>(17 * 17, 0))));
    std::filesystem::create_directories(dir + "skins");
    ASSERT_TRUE(File_Save(dir + "skins/post.obj", "mtllib post.mtl\nv 0 0 0\nv 1 0 0\nv 0 2.5 0\nusemtl wood\nf 1 2 3\n"));
    ASSERT_TRUE(File_Save(dir + "skins/post.mtl", "newmtl wood\nKd 1 1 1\nmap_Kd wood.tga\n"));
    ASSERT_TRUE(File_Save(dir + "skins/wood.tga", "not really a picture"));
    std::filesystem::create_directories(dir + "demo/Sky");
    std::filesystem::create_directories(dir + "demo/Visual");
    std::filesystem::create_directories(dir + "demo/World/gObj");
    ASSERT_TRUE(File_Save(dir + "demo/Sky/Layer0.tga", "sky"));
    ASSERT_TRUE(File_Save(dir + "demo/Visual/Font1.tga", "font"));
    ASSERT_TRUE(File_Save(dir + "demo/World/gObj/pine.obj", "pine"));
    ASSERT_TRUE(File_Save(dir + "objects.txt", "place post.obj 4 0 4\nplace post.obj 8 0 8 scale 2\n"));
    const T_ToolResult run = Tool_Run(Shell_Quote(kZoneGen) + " --heightmap " + dir + "map.png --out " + dir + "out" +
                                      " --objects " + dir + "objects.txt --skins " + dir + "skins --demo-data " + dir + "demo");
    ASSERT_EQ(0, run.Status) << run.Output;
    const std::string lObj = dir + "out/World/Zone_001/lObj/";
    EXPECT_EQ(File_Text(dir + "skins/post.obj"), File_Text(lObj + "post.obj"));
    EXPECT_EQ(File_Text(dir + "skins/post.mtl"), File_Text(lObj + "post.mtl"));
    EXPECT_EQ("not really a picture", File_Text(lObj + "wood.tga"));
    EXPECT_EQ("mtllib post.mtl\nv 0 0 0\nv 2 0 0\nv 0 5 0\nusemtl wood\nf 1 2 3\n", File_Text(lObj + "post_s200.obj"));
    EXPECT_EQ("sky", File_Text(dir + "out/Sky/Layer0.tga"));
    EXPECT_EQ("font", File_Text(dir + "out/Visual/Font1.tga"));
    EXPECT_EQ("pine", File_Text(dir + "out/World/gObj/pine.obj"));
    std::vector<T_ReadObject> objects;
    ASSERT_TRUE(ObjectList_ReadFile(dir + "out/World/Zone_001/ObjList.dat", objects));
    ASSERT_EQ(2u, objects.size());
    EXPECT_EQ("post.obj", objects[0].Name);
    EXPECT_EQ("post_s200.obj", objects[1].Name);
}

// Bad input: the file and the reason, exit status 2, and the output folder as it was (an earlier
// zone in it untouched, no temporary files).
TEST(ZoneGenProgram, refuses_bad_input_and_writes_nothing)
{
    const std::string dir = Test_Folder("zonegen");
    ASSERT_TRUE(Png_WriteFile(dir + "good.png", Png_Encode(17, 17, 8, 0, std::vector<uint16_t>(17 * 17, 9))));
    ASSERT_TRUE(Png_WriteFile(dir + "rgb.png", Png_Encode(17, 17, 8, 2, std::vector<uint16_t>(17 * 17 * 3, 9))));
    ASSERT_TRUE(Png_WriteFile(dir + "small.png", Png_Encode(9, 9, 16, 0, std::vector<uint16_t>(81, 9))));
    ASSERT_TRUE(Png_WriteFile(dir + "huge.png", Png_Encode(4200, 17, 8, 0, std::vector<uint16_t>(4200 * 17, 9))));
    std::string cut = File_Text(dir + "good.png");
    ASSERT_TRUE(File_Save(dir + "cut.png", cut.substr(0, cut.size() - 40)));
    ASSERT_TRUE(File_Save(dir + "bad_objects.txt", "place a.obj 1 2 3\nscatter many b.obj\n"));
    ASSERT_TRUE(File_Save(dir + "scaled.txt", "place a.obj 1 2 3 scale 2\n"));
    ASSERT_TRUE(File_Save(dir + "escape.txt", "place ../../escape.obj 1 2 3\n"));
    std::filesystem::create_directories(dir + "out/World/Zone_001");
    ASSERT_TRUE(File_Save(dir + "out/World/Zone_001/area.dat", "an earlier zone"));

    const std::string good = " --heightmap " + dir + "good.png";
    const struct {
        std::string arguments, file, reason;
    } cases[] = {
        {" --heightmap " + dir + "rgb.png", dir + "rgb.png", "not greyscale"},
        {" --heightmap " + dir + "small.png", dir + "small.png", "too small: 9 x 9 samples"},
        {" --heightmap " + dir + "huge.png", dir + "huge.png", "too large: 4200 x 17 samples exceed the zone limit"},
        {" --heightmap " + dir + "cut.png", dir + "cut.png", "damaged PNG: the chunk at offset 33 runs past the end"},
        {" --heightmap " + dir + "missing.png", dir + "missing.png", "cannot open: No such file or directory"},
        {good + " --objects " + dir + "bad_objects.txt", dir + "bad_objects.txt", "line 2: scatter wants a count"},
        {good + " --objects " + dir + "scaled.txt", dir + "scaled.txt", "skin a.obj is scaled, which needs its OBJ file"},
        {good + " --objects " + dir + "escape.txt", dir + "escape.txt", "skin \"../../escape.obj\" is not a plain file name"},
        {good + " --base " + dir + "bad_objects.txt", dir + "bad_objects.txt", "not an image this tool reads"},
        {good + " --demo-data " + dir + "nowhere", dir + "nowhere", "not a folder"},
        {good + " --height-scale tall", "", "--height-scale wants a number, not \"tall\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const T_ToolResult run = Tool_Run(Shell_Quote(kZoneGen) + c.arguments + " --out " + dir + "out");
        EXPECT_EQ(2, run.Status) << run.Output;
        EXPECT_NE(std::string::npos, run.Output.find(c.file.empty() ? c.reason : c.file + ": " + c.reason)) << run.Output;
        EXPECT_EQ(std::vector<std::string>{"World/Zone_001/area.dat"}, Folder_Files(dir + "out"));
        EXPECT_EQ("an earlier zone", File_Text(dir + "out/World/Zone_001/area.dat"));
    }
}

// A real 16-bit height map: Terragen's sample terrain (257 x 257 elevations) as a 16-bit PNG.
struct T_Terragen {
    unsigned Width = 0, Height = 0;
    std::vector<int16_t> Elevations; // row by row
};

bool Terragen_Read(const std::string& text, T_Terragen* out)
{
    if (text.size() < 16 || text.compare(0, 16, "TERRAGENTERRAIN ") != 0)
        return false;
    size_t at = 16;
    auto u16 = [&](size_t p) { return uint16_t(uint8_t(text[p]) | uint8_t(text[p + 1]) << 8); };
    while (at + 4 <= text.size()) {
        const std::string tag = text.substr(at, 4);
        at += 4;
        if (tag == "SIZE") {
            out->Width = out->Height = u16(at) + 1u;
            at += 4;
        } else if (tag == "XPTS") {
            out->Width = u16(at);
            at += 4;
        } else if (tag == "YPTS") {
            out->Height = u16(at);
            at += 4;
        } else if (tag == "SCAL") {
            at += 12;
        } else if (tag == "CRAD" || tag == "CRVM") {
            at += 4;
        } else if (tag == "ALTW") {
            at += 4; // height scale, base height
            const size_t count = size_t(out->Width) * out->Height;
            if (at + 2 * count > text.size())
                return false;
            for (size_t i = 0; i < count; ++i)
                out->Elevations.push_back(int16_t(u16(at + 2 * i)));
            return true;
        } else {
            return false;
        }
    }
    return false;
}

TEST(ZoneGenProgram, real_sixteen_bit_terrain)
{
    const std::string dir = Test_Folder("zonegen");
    T_Terragen terrain;
    ASSERT_TRUE(Terragen_Read(File_Text(QUENTA_ASSIMP_MODELS "/TER/RealisticTerrain.ter"), &terrain));
    ASSERT_EQ(257u, terrain.Width);
    ASSERT_EQ(257u, terrain.Height);
    const auto [low, high] = std::minmax_element(terrain.Elevations.begin(), terrain.Elevations.end());
    ASSERT_GT(*high - *low, 1000) << "a real terrain uses far more than 256 steps";
    std::vector<uint16_t> samples;
    for (int16_t e : terrain.Elevations)
        samples.push_back(uint16_t(e - *low));
    const float range = float(*high - *low);
    ASSERT_TRUE(Png_WriteFile(dir + "terrain.png", Png_Encode(257, 257, 16, 0, samples)));

    // Scaled so that one step of the map is 0.01 units: an 8-bit path would be off by up to 2.5 units.
    const float scale = 65535.0f * 0.01f;
    const T_ToolResult run = Tool_Run(Shell_Quote(kZoneGen) + " --heightmap " + dir + "terrain.png --out " + dir + "out" +
                                      " --height-scale " + std::to_string(scale));
    ASSERT_EQ(0, run.Status) << run.Output;
    T_LoadedZone zone(dir + "out/");
    ASSERT_TRUE(zone.Loaded);
    EXPECT_EQ(256u, zone.Terrain.SectorCount);
    for (unsigned row : {0u, 37u, 128u, 200u, 256u})
        for (unsigned col : {0u, 91u, 129u, 255u}) {
            const float expected = 0.01f * float(samples[row * 257 + col]);
            EXPECT_NEAR(expected, zone.Height(2.0f * col, 2.0f * row), 2e-3f) << col << "," << row;
        }
    EXPECT_GT(range * 0.01f, 10.0f);
}

} // namespace
