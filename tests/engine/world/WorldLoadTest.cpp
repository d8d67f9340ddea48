// CWorld::Load: the records as the writer stores them, the open attempts and their log lines, the
// texture candidates, refused and damaged files, copies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>
#include <functional>

#include "WorldFixtures.h"
#include "support/Child.h"
#include "support/Posix.h"

namespace {

// Expected value for the degree-to-radian checks: the object's 180, 90 and -45 degrees must load
// as PI, PI / 2 and -PI / 4.
constexpr float PI = 3.14159265f;

// Two sectors: sector 0 written field by field, sector 1 a plain room.
T_WorldSource WorldSource_Records()
{
    // Most values here differ from one another so that swapped fields show up in the checks. The
    // damage tests edit this same world by index, so the number of materials, models, sectors,
    // vertices and corners is also part of their expected log texts.
    T_WorldSource world;
    world.Materials.resize(2);
    T_WorldSourceMaterial& m = world.Materials[0];
    m.Ambient = {0.1f, 0.2f, 0.3f, 0.4f};
    m.Diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
    m.Emissive = {0.9f, 0.8f, 0.7f, 0.6f};
    m.Specular = {0.25f, 0.35f, 0.45f, 0.55f};
    m.Power = 7.0f;
    m.Texture1 = "wall.tga";
    m.Texture2 = "ab";
    world.Models.push_back(ModelSource_Box());
    world.HeaderWord = 0xABCD1234u;
    world.SkyTextures[0] = "wall.tga";
    world.StartPosition = {1, 2, 3};
    // The middle angle lies above a full turn of about 6.283, so a loader that wrapped angles, or
    // took them for degrees, would not return 7.5.
    world.StartRotation = {0.1f, 7.5f, -0.2f};
    // The last valid index of two sectors. Being non-zero, it also shows that the start sector is
    // taken from the file and not left at its initial 0.
    world.StartSector = 1;

    T_WorldSourceSector s;
    // A 4 by 4 square in the plane z = 0. The texture coordinates at the end of each line are the
    // input of the derived second set: 8 and 13 are the divisors, so vertex 1 moves by exactly one
    // unit in both directions.
    s.Vertices = {{{0, 0, 0}, {0, 0, 1}, 0, 0},
                  {{0, 4, 0}, {0, 0, 1}, 8, 13},
                  {{4, 4, 0}, {0, 0, 1}, 1, 1},
                  {{4, 0, 0}, {0, 0, 1}, -2, 2}};
    s.Surfaces.resize(2);
    s.Surfaces[0].MaterialID = 1; // without triangles
    // The flag marks a triangle as solid. The unflagged one stands in the middle, so collecting
    // the solid triangles has to skip an entry rather than just stop early.
    s.Surfaces[1].Triangles = {{0, 1, 2, true}, {0, 2, 3, false}, {2, 0, 1, true}};
    // Four corners in the order of the vertices, leading to sector 1. The order matters because
    // the portal's plane, and with it the side it faces, is computed from the first corners. Three
    // and eleven corners are refused.
    s.Portals.push_back({{0, 1, 2, 3}, 1});
    T_WorldSourceObject object;
    object.ID = 42;
    object.Position = {1, 1, 1};
    // Written in degrees but held in radians once loaded, unlike the start rotation of the camera,
    // which is not converted.
    object.RotationDegrees = {180, 90, -45};
    object.Visible = true;
    object.CastsShadow = true;
    s.Objects.push_back(object);
    s.Ambient = {0.5f, 0.0f, 1.0f, 1.0f}; // r, g, b, a
    // 0, 1 and 2 are the types with a meaning of their own; 3 and 200 stand for unknown values,
    // which must load as directional lights. The type also goes into UserValue and UserFlag, so a
    // light can be traced back to its record.
    for (uint8_t type : {0, 1, 2, 3, 200}) {
        T_WorldSourceLight light;
        light.Type = type;
        light.UserValue = 1000u + type;
        light.UserFlag = type;
        light.Range = 12;
        light.Diffuse = {0.9f, 0.8f, 0.7f, 1};
        light.Position = {1, 2, 3};
        light.Direction = {0, -1, 0};
        light.Attenuation[1] = 0.5f;
        light.Phi = 0.75f;
        light.Theta = 0.25f;
        light.Falloff = 2;
        s.Lights.push_back(light);
    }
    world.Sectors.push_back(s);
    // A room without lights or objects, so the empty tables of a sector are covered too. It is
    // also the portal's target and the start sector, so removing it would make the file invalid.
    Room_Add(world, {0, 0, 0}, {4, 3, 4});
    return world;
}

// Each test gets a new fixture, so World starts unloaded. That matters because a world that
// already holds data refuses another load.
class WorldLoad : public WorldTest {
protected:
    // The records name this texture twice, as a material's and as a sky texture. It has to exist
    // before Load runs, or both lookups would end in TEXTURE_NONE. Four pixels fill the 2 by 2
    // image.
    WorldLoad() { Tga_Write("wall.tga", 2, 2, std::vector<uint32_t>(4, 0xFF808080u)); }
};

TEST_F(WorldLoad, StoresTheRecordsAsWritten)
{
    // An assertion and not an expectation, since the checks below index tables that stay null when
    // the load fails.
    ASSERT_TRUE(Load(WorldSource_Records()));
    ASSERT_EQ(2u, World.MaterialCount);
    const D3DMATERIAL9& m = World.Materials[0].Material;
    // The file's order is ambient, diffuse, emissive, specular.
    EXPECT_FLOAT_EQ(0.1f, m.Ambient.r);
    EXPECT_FLOAT_EQ(0.8f, m.Diffuse.a);
    EXPECT_FLOAT_EQ(0.9f, m.Emissive.r);
    EXPECT_FLOAT_EQ(0.55f, m.Specular.a);
    EXPECT_FLOAT_EQ(7.0f, m.Power);
    // Real texture ids lie below TEXTURE_NONE, the result of a failed lookup. TEXTURE_CLEAR is a
    // different result: it stands where no lookup was made.
    EXPECT_LT(World.Materials[0].Texture1, TEXTURE_NONE);
    EXPECT_EQ(TEXTURE_CLEAR, World.Materials[0].Texture2); // two characters: not looked up
    EXPECT_EQ(TEXTURE_CLEAR, World.Materials[1].Texture1);
    // Two lookups of one path give the same id, so the image is not registered twice.
    EXPECT_EQ(World.Materials[0].Texture1, World.SkyTextures[0]);
    EXPECT_EQ(TEXTURE_CLEAR, World.SkyTextures[1]);

    ASSERT_EQ(1u, World.ModelCount);
    EXPECT_EQ(1u, World.Models[0].MeshCount);
    EXPECT_EQ(&Renderer.Dx, World.Models[0].Renderer);
    EXPECT_EQ(0xABCD1234u, World.HeaderWord);

    // The start view is stored as read, angles included.
    EXPECT_EQ(1u, World.CamSector);
    EXPECT_FLOAT_EQ(3.0f, Camera.Position.z);
    EXPECT_FLOAT_EQ(7.5f, Camera.Rotation.y);
    EXPECT_FLOAT_EQ(-0.2f, Camera.Rotation.z);
    // The start position goes both to the camera passed to Load and to the world's own CamPos.
    EXPECT_FLOAT_EQ(2.0f, World.CamPos.y);

    ASSERT_EQ(2u, World.SectorCount);
    const T_Sector& s = World.Sectors[0];
    ASSERT_EQ(4u, s.VertexCount);
    // The second texture coordinates are not in the file but derived on loading: tu2 = tu / 8 +
    // 0.5 and tv2 = tv / 13 + 0.3. Vertex 3 has tu -2 and tv 2, which gives -0.25 + 0.5 = 0.25 and
    // 2 / 13 + 0.3.
    struct {
        uint32_t vertex;
        float tu2, tv2;
    } const derived[] = {{0, 0.5f, 0.3f}, {1, 1.5f, 1.3f}, {3, 0.25f, 0.3f + 2.0f / 13.0f}};
    for (const auto& d : derived) {
        EXPECT_FLOAT_EQ(d.tu2, s.Vertices[d.vertex].tu2) << "vertex " << d.vertex;
        EXPECT_NEAR(d.tv2, s.Vertices[d.vertex].tv2, 1e-6f) << "vertex " << d.vertex;
    }
    ASSERT_EQ(2u, s.SurfaceCount);
    // A surface without triangles still gets a span of 1. Surface 1 uses vertices 0 to 3 and so
    // spans 4.
    EXPECT_EQ(1u, s.Surfaces[0].VertexSpan);
    EXPECT_EQ(0u, s.Surfaces[0].TriangleCount);
    EXPECT_EQ(1u, s.Surfaces[0].MaterialID);
    EXPECT_EQ(4u, s.Surfaces[1].VertexSpan);
    ASSERT_EQ(3u, s.Surfaces[1].TriangleCount);
    // Indices lie flat, three to a triangle, so entry 5 is the last corner of the second triangle
    // {0, 2, 3}.
    EXPECT_EQ(3, s.Surfaces[1].Indices[5]);
    ASSERT_EQ(2u, s.SolidCount);
    // Triangles 0 and 2 of surface 1, copied in file order with their corners unchanged.
    const uint16_t solid[] = {0, 1, 2, 2, 0, 1};
    EXPECT_EQ(0, std::memcmp(solid, s.SolidTriangles, sizeof(solid)));

    ASSERT_EQ(1u, s.PortalCount);
    EXPECT_EQ(4, s.Portals[0].VertexCount);
    EXPECT_EQ(1u, s.Portals[0].Target);
    // Through (0,0,0), (0,4,0), (4,4,0): normal (0,4,0) x (4,4,0) points along -z.
    EXPECT_FLOAT_EQ(-1.0f, s.Portals[0].Plane.c);
    EXPECT_FLOAT_EQ(0.0f, s.Portals[0].Plane.d);

    ASSERT_EQ(1u, s.ObjectCount);
    const T_WorldObject& o = s.Objects[0];
    EXPECT_EQ(42u, o.ID);
    EXPECT_FLOAT_EQ(PI, o.Rotation.x);
    EXPECT_FLOAT_EQ(PI / 2, o.Rotation.y);
    EXPECT_FLOAT_EQ(-PI / 4, o.Rotation.z);
    EXPECT_TRUE(o.Visible);
    EXPECT_TRUE(o.CastsShadow);
    EXPECT_EQ(0u, o.LastFrame);

    // Packed as alpha, red, green, blue: 0.5 * 255 = 127.5 is cut to 127 = 0x7F, while 1 becomes
    // 0xFF and 0 stays 0x00.
    EXPECT_EQ(0xFF7F00FFu, s.Ambient);
    ASSERT_EQ(5u, s.LightCount);
    const D3DLIGHTTYPE types[] = {D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT, D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL,
                                  D3DLIGHT_DIRECTIONAL};
    for (int l = 0; l < 5; ++l)
        EXPECT_EQ(types[l], s.Lights[l].Light.Type) << "light " << l;
    const T_WorldLight& spot = s.Lights[2];
    EXPECT_EQ(1002u, spot.UserValue);
    EXPECT_EQ(2u, spot.UserFlag);
    EXPECT_FLOAT_EQ(12.0f, spot.Light.Range);
    EXPECT_FLOAT_EQ(0.8f, spot.Light.Diffuse.g);
    EXPECT_FLOAT_EQ(3.0f, spot.Light.Position.z);
    EXPECT_FLOAT_EQ(-1.0f, spot.Light.Direction.y);
    EXPECT_FLOAT_EQ(0.5f, spot.Light.Attenuation1);
    EXPECT_FLOAT_EQ(0.75f, spot.Light.Phi);
    EXPECT_FLOAT_EQ(0.25f, spot.Light.Theta);
    EXPECT_FLOAT_EQ(2.0f, spot.Light.Falloff);
    EXPECT_EQ(nullptr, World.Sectors[1].Lights);
}

TEST_F(WorldLoad, PacksTheAmbientColourByTruncation)
{
    // Each channel is multiplied by 255, cut to an integer and masked to eight bits, with no
    // rounding or clamping. In the second case 0.999 gives 254.745 and so 0xFE, and 0.2 gives 51 =
    // 0x33. In the third, 510 = 0x1FE leaves 0xFE and -255 leaves 0x01.
    const struct {
        D3DCOLORVALUE colour;
        uint32_t packed;
    } cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF7F00u},
        {{0.999f, 0.0f, 0.2f, 0.0f}, 0x00FE0033u},
        {{2.0f, -1.0f, 0.0f, 1.0f}, 0xFFFE0100u}, // 510 and -255 keep their low eight bits
    };
    // One sector per case, added in the order of the table, so the sector index equals the case
    // index when the results are compared.
    T_WorldSource source = WorldSource_Empty();
    for (const auto& c : cases) {
        Room_Add(source, {0, 0, 0}, {1, 1, 1});
        source.Sectors.back().Ambient = c.colour;
    }
    ASSERT_TRUE(Load(source));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].packed, World.Sectors[i].Ambient) << "case " << i;
}

TEST_F(WorldLoad, TriesTheJoinedPathThenTheFileAsGiven)
{
    WorldFile_Write("plain.wld", WorldSource_Records());
    // The part of the first argument after its last slash is dropped before the file name is
    // joined on: "elsewhere/program" gives "elsewhere/plain.wld". That file does not exist, so the
    // second attempt opens the name as given.
    EXPECT_TRUE(World.Load(const_cast<char*>("elsewhere/program"), const_cast<char*>("plain.wld"), &Camera));
    EXPECT_EQ("Loading \"elsewhere/plain.wld\" ... failed: no such file\nLoading \"plain.wld\" ... okay\n",
              Renderer.LogText());
    EXPECT_EQ(2u, World.SectorCount);

    CWorld other;
    other.SetRenderer(&Renderer.Dx);
    // The log keeps growing over the test, so its length is noted first and only the text added
    // after it is compared.
    const size_t before = Renderer.LogText().size();
    EXPECT_FALSE(other.Load(const_cast<char*>("elsewhere/program"), const_cast<char*>("none.wld"), &Camera));
    EXPECT_EQ("Loading \"elsewhere/none.wld\" ... failed: no such file\n"
              "Loading \"none.wld\" ... failed: no such file\n",
              Renderer.LogText().substr(before));
    ExpectWorldEmpty(other);
}

// A folder once opened "okay" and then read as damaged; a FIFO blocked the open; one path is tried once.
TEST_F(WorldLoad, PathsThatAreNotRegularFilesAreRefusedBeforeOpening)
{
    std::filesystem::create_directories("folder.wld");
    struct T_Case {
        const char* File;
        const char* Log;
    };
    std::vector<T_Case> cases = {{"folder.wld", "Loading \"folder.wld\" ... failed: not a regular file\n"},
                                 {"none.wld", "Loading \"none.wld\" ... failed: no such file\n"}};
#ifndef _WIN32 // FIFOs and /dev/zero are POSIX file kinds
    // mkfifo fails when the name already exists, so a pipe left by an interrupted run has to go
    // first.
    std::remove("pipe.wld");
    ASSERT_EQ(0, mkfifo("pipe.wld", 0600));
    cases.push_back({"pipe.wld", "Loading \"pipe.wld\" ... failed: not a regular file\n"});
    cases.push_back({"/dev/zero", "Loading \"/dev/zero\" ... failed: not a regular file\n"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const size_t before = Renderer.LogText().size();
        // Opening a FIFO that has no writer can block forever, and /dev/zero never ends, so the
        // load runs in a child instead of the test itself. The body returns 0 for a refusal, which
        // is what the check on the child expects.
        const T_ChildResult child = Child_Run([&] {
            CWorld world;
            world.SetRenderer(&Renderer.Dx);
            // With an empty first argument the joined path equals the name as given, so the log
            // must hold one line and not two.
            return world.Load(const_cast<char*>(""), const_cast<char*>(c.File), &Camera) ? 1 : 0;
        });
        EXPECT_TRUE(child.Ok()) << child.Describe();
        EXPECT_EQ(c.Log, Renderer.LogText().substr(before));
    }
    std::remove("pipe.wld");
}

TEST_F(WorldLoad, RefusesASecondLoad)
{
    ASSERT_TRUE(Load(WorldSource_Records()));
    // Keeping the pointer shows that the refused load neither frees nor replaces the tables. The
    // count alone would not show a reload of the same world.
    T_Sector* sectors = World.Sectors;
    T_WorldSource other = WorldSource_Empty();
    Room_Add(other, {0, 0, 0}, {1, 1, 1});
    // The second file is valid and would load into a new world. Load of the fixture also returns
    // false when writing fails, so the log text is needed to prove the reason.
    EXPECT_FALSE(Load(other, "other.wld"));
    EXPECT_NE(std::string::npos, Renderer.LogText().find("already loaded"));
    EXPECT_EQ(sectors, World.Sectors);
    EXPECT_EQ(2u, World.SectorCount);
}

TEST_F(WorldLoad, LoadsSilentlyWithoutALogFile)
{
    // A null log file must simply turn logging off. The load itself has to give the same result.
    Renderer.Dx.Logfile = nullptr;
    ASSERT_TRUE(Load(WorldSource_Records()));
    EXPECT_EQ(2u, World.SectorCount);
    EXPECT_EQ("", Renderer.LogText());
}

TEST_F(WorldLoad, LooksTexturesUpInFourPlaces)
{
    // mkdir makes one level at a time, so the parent comes before its GFX folder. The results are
    // ignored because folders left from an earlier run serve just as well.
    mkdir("beside", 0755);
    mkdir("base", 0755);
    mkdir("base/GFX", 0755);
    mkdir("extra", 0755);
    mkdir("extra/GFX", 0755);
    const std::vector<uint32_t> pixels(4, 0xFF204060u);
    Tga_Write("beside/second.tga", 2, 2, pixels);
    Tga_Write("base/GFX/third.tga", 2, 2, pixels);
    Tga_Write("extra/GFX/fourth.tga", 2, 2, pixels);
    // Every texture is stored with the folder "art/", but just one of them exists there. The later
    // attempts drop that folder and keep the bare file name, so "art/second.tga" is found as
    // "beside/second.tga".
    T_WorldSource source = WorldSource_Empty();
    source.Materials.resize(4);
    source.Materials[0].Texture1 = "art/wall.tga";     // found as stored
    source.Materials[1].Texture1 = "art/second.tga";   // beside the world file
    source.Materials[2].Texture1 = "art/third.tga";    // folder + /GFX/
    source.Materials[3].Texture1 = "art/fourth.tga";   // TextureFolder + /GFX/
    source.Materials[3].Texture2 = "art/nowhere.tga";
    source.SkyTextures[0] = "art/second.tga";
    source.SkyTextures[1] = "art/third.tga"; // the sky box stops after the second attempt
    // A world needs a sector to start in; without one the file is refused before the textures can
    // be checked.
    Room_Add(source, {0, 0, 0}, {1, 1, 1});
    mkdir("art", 0755);
    Tga_Write("art/wall.tga", 2, 2, pixels);
    WorldFile_Write("beside/world.wld", source);
    // Has to be set before Load, which looks the textures up while it runs.
    std::strcpy(World.TextureFolder, "extra");
    ASSERT_TRUE(World.Load(const_cast<char*>("base"), const_cast<char*>("beside/world.wld"), &Camera));
    const struct {
        unsigned id;
        const char* path;
    } found[] = {
        {World.Materials[0].Texture1, "art/wall.tga"},
        {World.Materials[1].Texture1, "beside/second.tga"},
        {World.Materials[2].Texture1, "base/GFX/third.tga"},
        {World.Materials[3].Texture1, "extra/GFX/fourth.tga"},
        {World.SkyTextures[0], "beside/second.tga"},
    };
    for (const auto& f : found) {
        // Guards the next line: TEXTURE_NONE from a failed lookup would index far outside
        // TextureList.
        ASSERT_LT(f.id, Renderer.Dx.Texture_GetCount()) << f.path;
        EXPECT_STREQ(f.path, Renderer.Dx.TextureList[f.id].Path);
    }
    EXPECT_EQ(TEXTURE_NONE, World.Materials[3].Texture2); // the last candidate's failure remains
    // third.tga does exist under base/GFX, where material 2 finds it, so this failure proves that
    // the sky box does not try that folder.
    EXPECT_EQ(TEXTURE_NONE, World.SkyTextures[1]);
}

TEST_F(WorldLoad, RefusesDamagedFilesAndStaysEmpty)
{
    // Each entry spoils one thing in a good world. Most use the first value out of range, such as
    // material 2 of 2, to catch an off-by-one in the checks. The solid counts 1 and 3 surround the
    // true 2, and 0x7FFFFFFF must be refused as a count. Without sectors even start sector 0 is
    // invalid.
    const struct {
        const char* name;
        std::function<void(T_WorldSource&)> damage;
        const char* logged; // part of the log line naming the problem
    } cases[] = {
        {"material index", [](T_WorldSource& w) { w.Sectors[0].Surfaces[1].MaterialID = 2; }, "uses material 2 of 2"},
        {"triangle vertex", [](T_WorldSource& w) { w.Sectors[0].Surfaces[1].Triangles[1].c = 4; }, "uses vertex 4 of 4"},
        {"huge triangle vertex", [](T_WorldSource& w) { w.Sectors[0].Surfaces[1].Triangles[0].a = 0xFFFFFFFFu; },
         "uses vertex 4294967295"},
        {"portal vertex", [](T_WorldSource& w) { w.Sectors[0].Portals[0].Indices[3] = -1; }, "portal 0 uses vertex -1"},
        {"portal target", [](T_WorldSource& w) { w.Sectors[0].Portals[0].Target = 2; }, "leads to sector 2 of 2"},
        {"three corners", [](T_WorldSource& w) { w.Sectors[0].Portals[0].Indices.pop_back(); }, "has 3 corners"},
        {"eleven corners", [](T_WorldSource& w) { w.Sectors[0].Portals[0].Indices.resize(11, 0); },
         "has 11 corners"},
        {"object model", [](T_WorldSource& w) { w.Sectors[0].Objects[0].Model = 1; }, "uses model 1 of 1"},
        {"start sector", [](T_WorldSource& w) { w.StartSector = 2; }, "start sector 2 of 2"},
        {"no sectors", [](T_WorldSource& w) { w.Sectors.clear(); w.StartSector = 0; }, "start sector 0 of 0"},
        {"solid count low", [](T_WorldSource& w) { w.Sectors[0].SolidCount = 1; }, "more solid triangles"},
        {"solid count high", [](T_WorldSource& w) { w.Sectors[0].SolidCount = 3; }, "flags 2 solid triangles"},
        {"vertex count", [](T_WorldSource& w) { w.Sectors[1].SolidCount = 0x7FFFFFFF; }, "solid triangle count"},
        {"model block", [](T_WorldSource& w) { w.Models[0].Meshes[0].Indices[2] = 9; }, "model block 0"},
    };
    for (const auto& c : cases) {
        // A new world per case, so that nothing from the previous case can affect the result or
        // pass for a leftover of this one.
        CWorld world;
        world.SetRenderer(&Renderer.Dx);
        T_WorldSource source = WorldSource_Records();
        c.damage(source);
        WorldFile_Write("damaged.wld", source);
        CCamera camera;
        const size_t before = Renderer.LogText().size();
        EXPECT_FALSE(world.Load(const_cast<char*>("./"), const_cast<char*>("damaged.wld"), &camera)) << c.name;
        ExpectWorldEmpty(world);
        // The file's start position has z = 3, so a camera still at 0 shows that Load does not
        // touch it before the whole file has been accepted.
        EXPECT_FLOAT_EQ(0.0f, camera.Position.z) << c.name;
        const std::string logged = Renderer.LogText().substr(before);
        EXPECT_NE(std::string::npos, logged.find("World \"./damaged.wld\" is damaged: ")) << logged;
        EXPECT_NE(std::string::npos, logged.find(c.logged)) << c.name << ": " << logged;
    }
}

TEST_F(WorldLoad, RefusesEveryTruncatedFile)
{
    std::vector<uint8_t> bytes;
    WorldFile_Append(bytes, WorldSource_Records());
    Renderer.Dx.Logfile = nullptr; // thousands of attempts
    // Every length within the sectors, a sample of those inside the name-heavy head.
    const size_t sectorsFrom = bytes.size() > 1500 ? bytes.size() - 1500 : 0;
    // Starts with an empty file and ends one byte short of the whole.
    for (size_t length = 0; length < bytes.size(); length += length < sectorsFrom ? 7 : 1) {
        ModelBytes_Write("short.wld", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        CWorld world;
        world.SetRenderer(&Renderer.Dx);
        CCamera camera;
        ASSERT_FALSE(world.Load(const_cast<char*>("./"), const_cast<char*>("short.wld"), &camera)) << length;
        ASSERT_EQ(0u, world.SectorCount) << length;
        ASSERT_EQ(0.0f, camera.Position.x) << length;
    }
    ModelBytes_Write("whole.wld", bytes);
    // Confirms that the uncut bytes do load, so the refusals above come from the missing tail and
    // not from bad data.
    EXPECT_TRUE(World.Load(const_cast<char*>("./"), const_cast<char*>("whole.wld"), &Camera));
}

TEST_F(WorldLoad, CopiesShareTheTables)
{
    // Declared outside the inner block so that it is still alive when the world it was copied from
    // is destroyed.
    CWorld copy;
    {
        CWorld loaded;
        loaded.SetRenderer(&Renderer.Dx);
        WorldFile_Write("shared.wld", WorldSource_Records());
        ASSERT_TRUE(loaded.Load(const_cast<char*>("./"), const_cast<char*>("shared.wld"), &Camera));
        copy = loaded;
        // Equal pointers mean that the assignment shares the tables instead of duplicating them.
        // They must therefore stay allocated until the last world using them is gone, and a change
        // made through one is visible in the other.
        EXPECT_EQ(loaded.Sectors, copy.Sectors);
        EXPECT_EQ(loaded.Models, copy.Models);
    }
    // The copy outlives the world it came from and still reads its tables.
    ASSERT_EQ(2u, copy.SectorCount);
    EXPECT_EQ(42u, copy.Sectors[0].Objects[0].ID);
    EXPECT_EQ(1u, copy.Models[0].MeshCount);
    // The lookup by ID walks the shared tables as well. Sector 0 holds the one object with this
    // ID.
    EXPECT_EQ(1u, copy.GetObjectCountByID(42));
}

} // namespace
