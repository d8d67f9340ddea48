// The data generator: command line, determinism, the shaped ground, the object list and its skins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <stb_image.h>
#include <tiny_obj_loader.h>

#include "support/Posix.h"

#include "core/Logfile.h"
#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"
#include "skins/Skin.h"
#include "skins/SkinManager.h"
#include "tools/ObjectListReader.h"

namespace fs = std::filesystem;

namespace {

// Runs the generator with arguments; returns its exit status, its output (both streams) in *output.
int DataGen_Run(const std::string& arguments, std::string* output = nullptr)
{
    std::string command = std::string(QUENTA_DATAGEN) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe))
        text += buffer;
    int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<char> File_Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Every file below root by its relative path.
std::map<std::string, std::vector<char>> Tree_Read(const fs::path& root)
{
    std::map<std::string, std::vector<char>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = File_Bytes(entry.path());
    return files;
}

struct T_ZoneSample {
    float x, y, z, nx, ny, nz;
};

// The generated tree of seed 1, built once for the suite.
class GeneratedTree : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One tree per process: the cases of this suite run as parallel processes.
        Root = fs::current_path() / ("datagen-tree-" + std::to_string(getpid()));
        fs::remove_all(Root);
        ASSERT_EQ(DataGen_Run("--out " + Root.string() + " --seed 1"), 0);
    }

    static std::vector<T_ZoneSample> Zone_Samples()
    {
        std::vector<char> bytes = File_Bytes(Root / "World/Zone_001/area.dat");
        std::vector<T_ZoneSample> samples;
        uint32_t count = 0;
        std::memcpy(&count, bytes.data(), 4);
        for (uint32_t s = 0; s < count; ++s) {
            size_t record = 4 + 6964 * size_t(s);
            for (unsigned v = 0; v < 289; ++v) {
                T_ZoneSample sample;
                std::memcpy(&sample, bytes.data() + record + 28 + 24 * v, sizeof(sample));
                samples.push_back(sample);
            }
        }
        return samples;
    }

    static std::vector<T_ReadObject> Objects_Read()
    {
        std::vector<T_ReadObject> objects;
        EXPECT_TRUE(ObjectList_ReadFile((Root / "World/Zone_001/ObjList.dat").string(), objects));
        return objects;
    }

    static void TearDownTestSuite() { fs::remove_all(Root); }

    static fs::path Root;
};

fs::path GeneratedTree::Root;

} // namespace

TEST(DataGenCommandLine, NonsenseArgumentsAreRefusedWithAMessage)
{
    struct Case {
        const char* Arguments;
        const char* Message;
    };
    const Case cases[] = {
        {"", "--out DIR is required"},
        {"--seed 3", "--out DIR is required"},
        {"--out", "--out needs a value"},
        {"--out datagen-cli-x --seed", "--seed needs a value"},
        {"--out datagen-cli-x --seed -4", "--seed wants an unsigned number"},
        {"--out datagen-cli-x --seed 12abc", "--seed wants an unsigned number"},
        {"--out datagen-cli-x --frobnicate", "unknown argument \"--frobnicate\""},
        {"--out datagen-cli-x --font no-such-font.ttf", "cannot read the font no-such-font.ttf"},
        {"--out datagen-cli-x --wide-font no-such-wide.ttf", "cannot read the font no-such-wide.ttf"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_NE(DataGen_Run(c.Arguments, &output), 0) << c.Arguments;
        EXPECT_NE(output.find(c.Message), std::string::npos) << c.Arguments << " said: " << output;
    }
    std::string help;
    EXPECT_EQ(DataGen_Run("--help", &help), 0);
    EXPECT_NE(help.find("usage: Quenta3DDataGen --out DIR"), std::string::npos);
    fs::remove_all("datagen-cli-x");
}

TEST(DataGenDeterminism, SameSeedGivesTheSameBytesAndAnotherSeedAnotherLand)
{
    const fs::path a = fs::current_path() / "datagen-a", b = fs::current_path() / "datagen-b",
                   c = fs::current_path() / "datagen-c";
    for (const fs::path& p : {a, b, c})
        fs::remove_all(p);
    ASSERT_EQ(DataGen_Run("--out " + a.string() + " --seed 7"), 0);
    ASSERT_EQ(DataGen_Run("--out " + b.string() + " --seed 7"), 0);
    ASSERT_EQ(DataGen_Run("--out " + c.string() + " --seed 8"), 0);
    auto first = Tree_Read(a), second = Tree_Read(b);
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first)
        EXPECT_TRUE(second.count(name) && second[name] == bytes) << name << " differs between two runs";
    EXPECT_NE(File_Bytes(c / "World/Zone_001/area.dat"), first["World/Zone_001/area.dat"]);
    for (const fs::path& p : {a, b, c})
        fs::remove_all(p);
}

TEST_F(GeneratedTree, EveryFileTheDemoLoadsIsThereAndDecodes)
{
    struct Picture {
        const char* Path;
        int Width, Height;
        bool Alpha;
    };
    const Picture pictures[] = {
        {"!final.bmp", 1024, 1024, false}, {"final.bmp", 1024, 1024, false}, {"dm.bmp", 256, 256, false},
        {"Sky/Layer0.tga", 512, 512, true}, {"Sky/Layer1.tga", 512, 512, true}, {"Visual/Font1.tga", 256, 256, true},
        {"Visual/mouse.tga", 32, 32, true}, {"Visual/stars.tga", 16, 16, true}, {"Visual/moon.tga", 128, 128, true},
        {"Visual/SunFlare.tga", 128, 128, true}, {"Visual/splash.tga", 64, 64, true},
        {"Visual/particle.tga", 32, 32, true},
    };
    for (const Picture& p : pictures) {
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load((Root / p.Path).string().c_str(), &w, &h, &channels, 0);
        ASSERT_NE(pixels, nullptr) << p.Path;
        EXPECT_EQ(w, p.Width) << p.Path;
        EXPECT_EQ(h, p.Height) << p.Path;
        EXPECT_EQ(channels, p.Alpha ? 4 : 3) << p.Path;
        stbi_image_free(pixels);
    }
    EXPECT_EQ(fs::file_size(Root / "World/Zone_001/area.dat"), 4u + 6964u * 256u);
}

// The fountain's sprite is drawn with source alpha over inverse source colour and no alpha test: a
// texel brighter than its alpha darkens the frame behind it (dark squares around every particle).
TEST_F(GeneratedTree, TheParticleSpriteFadesToBlackWithItsAlpha)
{
    int w, h, n;
    unsigned char* sprite = stbi_load((Root / "Visual/particle.tga").string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(sprite, nullptr);
    int brighter = 0;
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c)
            brighter += sprite[i * 4 + c] > sprite[i * 4 + 3] + 1 ? 1 : 0;
    EXPECT_EQ(brighter, 0);
    EXPECT_GT(sprite[(16 * w + 16) * 4], 200) << "a bright centre";
    stbi_image_free(sprite);
}

TEST_F(GeneratedTree, SnowLiesOnlyOnTheRidgeAndTheDetailCentresOnGrey)
{
    int w, h, n, dw, dh;
    unsigned char* snow = stbi_load((Root / "!final.bmp").string().c_str(), &w, &h, &n, 3);
    unsigned char* bare = stbi_load((Root / "final.bmp").string().c_str(), &w, &h, &n, 3);
    unsigned char* detail = stbi_load((Root / "dm.bmp").string().c_str(), &dw, &dh, &n, 1);
    ASSERT_TRUE(snow && bare && detail);
    // Picture row j covers z = j / 2: snow only where the ridge rises, north of the valley.
    int differing = 0, southOfRidge = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned char* a = snow + (size_t(j) * w + i) * 3;
            const unsigned char* b = bare + (size_t(j) * w + i) * 3;
            if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) {
                ++differing;
                southOfRidge += j < 620; // z < 310
                EXPECT_GE(a[0] + a[1] + a[2], b[0] + b[1] + b[2]) << "snow only brightens, at " << i << ", " << j;
            }
        }
    EXPECT_GT(differing, w * h / 50);
    EXPECT_EQ(southOfRidge, 0);
    double sum = 0;
    for (int i = 0; i < dw * dh; ++i)
        sum += detail[i];
    EXPECT_NEAR(sum / (dw * dh), 128.0, 6.0) << "a signed add around mid-grey leaves the ground's brightness";
    stbi_image_free(snow);
    stbi_image_free(bare);
    stbi_image_free(detail);
}

TEST_F(GeneratedTree, FontGlyphsFillTheirAdvanceBoxesOnTheBaseline)
{
    int w, h, n;
    unsigned char* atlas = stbi_load((Root / "Visual/Font1.tga").string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(w, 256);
    struct T_Ink {
        int Count = 0, Left = 16, Right = -1, Top = 16, Bottom = -1; // columns and rows of the cell
    };
    auto ink = [&](unsigned code) {
        T_Ink ink;
        const int cx = int(code % 16) * 16, cy = int(code / 16) * 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (atlas[((cy + y) * 256 + cx + x) * 4 + 3] > 128) {
                    ++ink.Count;
                    ink.Left = std::min(ink.Left, x), ink.Right = std::max(ink.Right, x);
                    ink.Top = std::min(ink.Top, y), ink.Bottom = std::max(ink.Bottom, y);
                }
        return ink;
    };
    EXPECT_EQ(ink(' ').Count, 0);
    EXPECT_EQ(ink(31).Count, 0) << "codes below 32 stay empty";
    // CText advances 9.6 of the 16 texels after a character, 12.8 after D, H, M, V, W and m: each
    // letter and digit is centred in that box with blank texels to both sides, so that neighbours
    // never touch and stand evenly apart.
    for (unsigned code = 33; code < 256; ++code) {
        const T_Ink glyph = ink(code);
        if (glyph.Count > 0) {
            EXPECT_GE(glyph.Top, 1) << "code " << code << ": the cell's top row stays blank for filtering";
            EXPECT_LE(glyph.Bottom, 14) << "code " << code << ": so does its bottom row";
        }
        if (code >= 128 || !std::isalnum(int(code)))
            continue;
        ASSERT_GT(glyph.Count, 0) << char(code);
        const bool wide = std::strchr("DHMVWm", int(code)) != nullptr;
        const float box = wide ? 12.8f : 9.6f;
        SCOPED_TRACE(std::string("'") + char(code) + "'");
        EXPECT_GE(glyph.Left, 1);
        EXPECT_LE(glyph.Right, int(box) - 1);
        EXPECT_NEAR((glyph.Left + glyph.Right + 1) * 0.5f, box / 2, 1.0f) << "centred";
        EXPECT_GE(glyph.Right - glyph.Left + 1, int(box / 2)) << "fills its box";
    }
    const T_Ink capital = ink('H'), descender = ink('g'), small = ink('x');
    EXPECT_EQ(capital.Bottom, 11) << "capitals stand on the baseline, row 12 being the first below it";
    EXPECT_EQ(small.Bottom, 11);
    EXPECT_LE(capital.Top, 2);
    EXPECT_GT(descender.Bottom, 11) << "descenders reach below the baseline";
    EXPECT_GT(ink(0x80).Count, 5) << "0x80 is the euro sign of Windows-1252";
    EXPECT_GT(ink(0xB2).Count, 2) << "superscript two, used by the zone loader's log";
    EXPECT_EQ(ink(0x81).Count, 0) << "a byte Windows-1252 leaves undefined";
    // White everywhere, so filtering never darkens a glyph's edge.
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(atlas[i * 4] & atlas[i * 4 + 1] & atlas[i * 4 + 2], 255);
    stbi_image_free(atlas);
}

TEST_F(GeneratedTree, FountainPlazaAndStartMeadowHaveTheirGround)
{
    std::vector<T_ZoneSample> samples = Zone_Samples();
    ASSERT_EQ(samples.size(), 256u * 289u);
    float lowest = 1e9f, highest = -1e9f;
    int plaza = 0, meadow = 0;
    for (const T_ZoneSample& s : samples) {
        lowest = std::min(lowest, s.y), highest = std::max(highest, s.y);
        ASSERT_NEAR(s.nx * s.nx + s.ny * s.ny + s.nz * s.nz, 1.0f, 1e-4f);
        if (std::hypot(s.x - 413.5f, s.z - 170.9f) < 10.0f) {
            ++plaza;
            EXPECT_NEAR(s.y, 16.5f, 0.05f) << "at " << s.x << ", " << s.z;
            EXPECT_GT(s.ny, 0.999f);
        }
        if (std::hypot(s.x - 280.0f, s.z - 180.0f) < 10.0f) {
            ++meadow;
            EXPECT_NEAR(s.y, 13.0f, 0.3f) << "at " << s.x << ", " << s.z;
            EXPECT_GT(s.ny, 0.99f);
        }
    }
    EXPECT_GT(plaza, 50);
    EXPECT_GT(meadow, 50);
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 62.0f);
    EXPECT_GT(highest, 45.0f) << "the ridge has peaks high enough for snow";
}

TEST_F(GeneratedTree, ObjectsNameSkinsThatLoadAndKeepTheStartClear)
{
    std::vector<T_ReadObject> objects = Objects_Read();
    ASSERT_GE(objects.size(), 200u);
    ASSERT_LE(objects.size(), 1000u);
    std::map<std::string, bool> loaded;
    std::map<std::string, int> byFolder;
    for (const T_ReadObject& o : objects) {
        EXPECT_GE(o.Position.x, 0.0f);
        EXPECT_LE(o.Position.x, 512.0f);
        EXPECT_GT(std::hypot(o.Position.x - 280.0f, o.Position.z - 180.0f), 30.0f) << o.Name << " in the start meadow";
        if (loaded.count(o.Name))
            continue;
        // The demo's search order: the zone's own folder first, then the shared one.
        fs::path local = Root / "World/Zone_001/lObj" / o.Name, global = Root / "World/gObj" / o.Name;
        fs::path path = fs::exists(local) ? local : global;
        ++byFolder[fs::exists(local) ? "local" : "global"];
        tinyobj::ObjReaderConfig config;
        config.mtl_search_path = path.parent_path().string();
        tinyobj::ObjReader reader;
        bool ok = reader.ParseFromFile(path.string(), config) && reader.Warning().empty();
        EXPECT_TRUE(ok) << o.Name << ": " << reader.Error() << reader.Warning();
        if (ok) {
            EXPECT_FALSE(reader.GetShapes().empty()) << o.Name;
            for (const tinyobj::material_t& m : reader.GetMaterials()) {
                if (!m.diffuse_texname.empty()) {
                    EXPECT_TRUE(fs::exists(path.parent_path() / m.diffuse_texname)) << o.Name << " " << m.diffuse_texname;
                }
            }
        }
        loaded[o.Name] = ok;
    }
    EXPECT_GE(loaded.size(), 8u);
    EXPECT_GT(byFolder["local"], 0);
    EXPECT_GT(byFolder["global"], 0);
}

TEST_F(GeneratedTree, ObjectSkinsLoadThroughTheSkinsLibraryAndFoliageIsAlphaTested)
{
    CDX dx;
    CLogfile log;
    std::string logPath = (Root / "skins-log.txt").string();
    ASSERT_TRUE(log.Open(&logPath[0]));
    dx.Logfile = &log;
    dx.Device_UseRecording(true);
    D3DDISPLAYMODE mode{64, 64, 60, D3DFMT_X8R8G8B8};
    ASSERT_TRUE(dx.Device_Init(nullptr, 0, mode, false, false, 0));
    auto* device = static_cast<CRecordingDevice*>(dx.D3DDevice);
    CSkinManager skins;
    std::snprintf(skins.LocalObjPath, sizeof(skins.LocalObjPath), "%s/World/Zone_001/lObj/", Root.string().c_str());
    std::snprintf(skins.GlobalObjPath, sizeof(skins.GlobalObjPath), "%s/World/gObj/", Root.string().c_str());
    skins.Link_Renderer(&dx);

    std::map<std::string, bool> seen;
    for (const T_ReadObject& o : Objects_Read()) {
        if (seen[o.Name])
            continue;
        seen[o.Name] = true;
        std::string name = o.Name;
        CSkin* skin = skins.AddSkinToList(&name[0]);
        ASSERT_NE(skin, nullptr) << o.Name;
        device->ClearLog();
        skin->Render_Model();
        bool alphaTested = false;
        for (const T_DeviceCall* draw : device->Draws())
            alphaTested = alphaTested || draw->State->RenderState[D3DRS_ALPHATESTENABLE];
        bool foliage = o.Name == "pine.obj" || o.Name == "oak.obj" || o.Name == "birch.obj" || o.Name == "bush.obj";
        EXPECT_EQ(alphaTested, foliage) << o.Name;
        // Objects stand on the ground: their box reaches below the origin (no gap on a slope), by less
        // than half their height.
        const T_BoundingData& b = skin->BoundingData;
        EXPECT_LE(b.Min.y, 0.0f) << o.Name;
        EXPECT_GT(b.Min.y, -0.5f * (b.Max.y - b.Min.y)) << o.Name;
    }
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);)
        EXPECT_EQ(line.find("Texture"), std::string::npos) << line;
    dx.Logfile = nullptr;
}
