// Zone loading: quadtree shape and numbering, sector placement, levels of detail, damaged files.
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "OutdoorFixtures.h"
#include "support/Child.h"
#include "support/Posix.h"

namespace {

float Flat(float, float) { return 0.0f; }
float Bumpy(float x, float z) { return 3.0f * std::sin(x * 0.11f) + 2.0f * std::cos(z * 0.07f); }

struct TreeCase {
    uint32_t sectors, width;
    int depth;
    uint32_t nodes, area;
};

class ZoneTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(ZoneTree, NodeCountDepthAndLogLinesFollowTheSectorCount)
{
    const TreeCase& tc = GetParam();
    const std::string path = Zone_WriteFixture(Zone_Sectors(tc.width, Flat));
    T_TestLog log;
    COutdoor terrain;
    terrain.Link_Logfile(&log.Log);
    ASSERT_TRUE(terrain.Zone_Load(&std::string(path)[0]));

    EXPECT_EQ(terrain.SectorCount, tc.sectors);
    EXPECT_EQ(terrain.NodeCount, tc.nodes);
    char expected[512];
    std::snprintf(expected, sizeof(expected),
                  " Land: Sector Total : %u\n Land: witdh : %u\n Land: Area  : %u m\xB2\n"
                  " Land: Quadtree Depth : %i\n Land: Quadsize : %u\nSec: 0, Vertices: 289\n",
                  tc.sectors, tc.width, tc.area, tc.depth, tc.nodes);
    const std::string text = log.Text();
    EXPECT_NE(text.find(expected), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("Zone " + path + " Loaded ...\n"), std::string::npos);

    // Pre-order numbering: the first child follows its parent, each next child follows the
    // previous child's subtree. Children quarter their parent; every leaf is 32 wide and holds a sector.
    unsigned leaves = 0;
    std::function<unsigned(unsigned)> subtree = [&](unsigned i) -> unsigned {
        const T_QuadNode& node = terrain.Nodes[i];
        if (!node.HasChildren) {
            ++leaves;
            EXPECT_FLOAT_EQ(node.Box.Max.x - node.Box.Min.x, 32.0f);
            EXPECT_FLOAT_EQ(node.Box.Max.z - node.Box.Min.z, 32.0f);
            EXPECT_NE(node.Vertices[0], nullptr) << "leaf " << i;
            return 1;
        }
        unsigned size = 1, next = i + 1;
        for (unsigned c = 0; c < 4; ++c) {
            EXPECT_EQ(node.Child[c], next) << "node " << i << " child " << c;
            const T_BoundingData& box = terrain.Nodes[node.Child[c]].Box;
            EXPECT_FLOAT_EQ(box.Max.x - box.Min.x, (node.Box.Max.x - node.Box.Min.x) / 2);
            const unsigned childSize = subtree(node.Child[c]);
            size += childSize;
            next += childSize;
        }
        return size;
    };
    EXPECT_EQ(subtree(0), tc.nodes);
    EXPECT_EQ(leaves, tc.sectors);
    EXPECT_FLOAT_EQ(terrain.Nodes[0].Box.Max.x, 32.0f * float(tc.width));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ZoneTree,
                         ::testing::Values(TreeCase{1, 1, 1, 1, 1024}, TreeCase{4, 2, 2, 5, 4096},
                                           TreeCase{16, 4, 3, 21, 16384}, TreeCase{64, 8, 4, 85, 65536},
                                           TreeCase{256, 16, 5, 341, 262144}));

TEST(ZoneLoad, LeavesOfFourSectorsAndChildrenOfSixteenAreNumberedAsBuilt)
{
    COutdoor four;
    ASSERT_TRUE(four.Zone_Load(&Zone_WriteFixture(Zone_Sectors(2, Flat))[0]));
    struct { unsigned node; float minX, minZ; } leaves[] = {{1, 0, 32}, {2, 32, 32}, {3, 0, 0}, {4, 32, 0}};
    for (const auto& leaf : leaves) {
        const T_BoundingData& box = four.Nodes[leaf.node].Box;
        EXPECT_EQ(four.Nodes[leaf.node].HasChildren, 0u);
        EXPECT_EQ(box.Min.x, leaf.minX) << leaf.node;
        EXPECT_EQ(box.Min.z, leaf.minZ) << leaf.node;
        EXPECT_EQ(box.Max.x, leaf.minX + 32) << leaf.node;
        EXPECT_EQ(box.Max.z, leaf.minZ + 32) << leaf.node;
    }
    EXPECT_EQ(four.Nodes[0].Box.Min.y, -10000.0f);
    EXPECT_EQ(four.Nodes[0].Box.Max.y, 10000.0f);

    COutdoor sixteen;
    ASSERT_TRUE(sixteen.Zone_Load(&Zone_WriteFixture(Zone_Sectors(4, Bumpy))[0]));
    const uint32_t rootChildren[4] = {1, 6, 11, 16};
    const uint32_t firstChildren[4] = {2, 3, 4, 5};
    EXPECT_EQ(0, std::memcmp(sixteen.Nodes[0].Child, rootChildren, sizeof(rootChildren)));
    EXPECT_EQ(0, std::memcmp(sixteen.Nodes[1].Child, firstChildren, sizeof(firstChildren)));
    EXPECT_EQ(sixteen.Nodes[1].Box.Min.y, -100.0f); // inner nodes below the root keep -100..100
    EXPECT_EQ(sixteen.Nodes[1].Box.Max.y, 100.0f);
    // A leaf takes its sector's height range.
    const unsigned leaf = Leaf_At(sixteen, 10, 10);
    float low = 1e9f, high = -1e9f;
    for (unsigned v = 0; v < 289; ++v) {
        low = std::fmin(low, sixteen.Nodes[leaf].Vertices[0][v].Position.y);
        high = std::fmax(high, sixteen.Nodes[leaf].Vertices[0][v].Position.y);
    }
    EXPECT_EQ(sixteen.Nodes[leaf].Box.Min.y, low);
    EXPECT_EQ(sixteen.Nodes[leaf].Box.Max.y, high);
}

struct PlacementCase {
    const char* name;
    T_Vector3D min, max;
    int leaf; // -1: dropped
};

TEST(ZoneLoad, SectorsCrossingALeafBorderAreDroppedAndSharedBoundsAccepted)
{
    const PlacementCase cases[] = {
        {"exact leaf", {0, 0, 0}, {32, 0, 32}, 3},
        {"min.x on the leaf's min.x", {32, 0, 0}, {60, 0, 30}, 4},
        {"max on the leaf's max", {40, 0, 40}, {64, 0, 64}, 2},
        {"crosses x = 32", {16, 0, 0}, {48, 0, 32}, -1},
        {"crosses z = 32", {0, 0, 16}, {32, 0, 48}, -1},
        {"beyond the zone", {64, 0, 0}, {96, 0, 32}, -1},
    };
    for (const PlacementCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        std::vector<T_ZoneSector> sectors(4);
        for (T_ZoneSector& s : sectors)
            s = Sector_At(200, 200); // outside: dropped
        sectors[0] = Sector_At(pc.min.x, pc.min.z, 5.0f, (pc.max.x - pc.min.x) / 16);
        sectors[0].Min = pc.min;
        sectors[0].Max = pc.max;
        T_TestLog log;
        COutdoor terrain;
        terrain.Link_Logfile(&log.Log);
        ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(sectors)[0]));
        for (unsigned leaf = 1; leaf <= 4; ++leaf)
            EXPECT_EQ(terrain.Nodes[leaf].Vertices[0] != nullptr, int(leaf) == pc.leaf) << "leaf " << leaf;
        EXPECT_EQ(log.Text().find("skipped"), std::string::npos); // dropped without a message
    }
}

TEST(ZoneLoad, TextureCoordinatesAreOne512thOfTheWorldPositionOnEveryLevel)
{
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(8, Bumpy))[0]));
    struct { float x, z, u, v; } cases[] = {{256, 128, 0.5f, 0.25f}, {0, 0, 0, 0}, {34, 130, 34 / 512.0f, 130 / 512.0f}};
    for (const auto& tc : cases) {
        const T_QuadNode& leaf = terrain.Nodes[Leaf_At(terrain, tc.x, tc.z)];
        bool seen = false;
        for (unsigned level = 0; level < 5; ++level) {
            const unsigned w = (16u >> level) + 1;
            for (unsigned i = 0; i < w * w; ++i) {
                const T_Vertex_PNT1& v = leaf.Vertices[level][i];
                if (v.Position.x == tc.x && v.Position.z == tc.z) {
                    EXPECT_FLOAT_EQ(v.tu, tc.u);
                    EXPECT_FLOAT_EQ(v.tv, tc.v);
                    seen = true;
                }
            }
        }
        EXPECT_TRUE(seen) << tc.x << ", " << tc.z;
    }
}

TEST(ZoneLoad, LevelsTakeEveryStepThVertexAndIndexCellsInACheckerboardFacingUp)
{
    COutdoor terrain;
    ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(1, Bumpy))[0]));
    const T_QuadNode& leaf = terrain.Nodes[0];
    for (unsigned level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        const unsigned n = 16u >> level, w = n + 1, step = 16 / n;
        for (unsigned r = 0; r < w; ++r)
            for (unsigned c = 0; c < w; ++c) {
                const T_Vector3D& p = leaf.Vertices[level][r * w + c].Position;
                const T_Vector3D& q = leaf.Vertices[0][r * step * 17 + c * step].Position;
                EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z);
            }
        for (unsigned t = 0; t < 2 * n * n; ++t) {
            const uint16_t* tri = &leaf.Indices[level][3 * t];
            for (unsigned k = 0; k < 3; ++k)
                ASSERT_LT(tri[k], w * w);
            const T_Vector3D a = leaf.Vertices[level][tri[0]].Position, b = leaf.Vertices[level][tri[1]].Position,
                             c = leaf.Vertices[level][tri[2]].Position;
            // y of (b - a) x (c - a): the ground faces up, as the clockwise front of the device.
            const float up = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
            EXPECT_GT(up, 0.0f) << "triangle " << t;
        }
    }
    // First two cells of level 0 (w = 17): even cell (BR, TR, TL), (BL, BR, TL); odd (BL, BR, TR), (BL, TR, TL).
    const uint16_t cells[12] = {18, 1, 0, 17, 18, 0, 18, 19, 2, 18, 2, 1};
    EXPECT_EQ(0, std::memcmp(leaf.Indices[0], cells, sizeof(cells)));
    const uint16_t single[6] = {3, 1, 0, 2, 3, 0};
    EXPECT_EQ(0, std::memcmp(leaf.Indices[4], single, sizeof(single)));
    for (unsigned level = 0; level < 5; ++level)
        for (unsigned d = 0; d < 4; ++d)
            EXPECT_FALSE(leaf.EdgeFlags[level][d]);
}

// Damaged files: refused with false, a log line naming the file and the fault, and no zone.
struct DamageCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* fault;
};

void Bytes_PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

constexpr size_t RECORD = 28 + 24 * 289;

TEST(ZoneLoad, DamagedFilesAreRefusedAndLeaveNoZone)
{
    const DamageCase cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, "file shorter than its sector count"},
        {"three bytes", [](std::vector<uint8_t>& b) { b.resize(3); }, "file shorter than its sector count"},
        {"count 0", [](std::vector<uint8_t>& b) { Bytes_PutU32(b, 0, 0); }, "sector count 0 is 0"},
        {"count 5", [](std::vector<uint8_t>& b) { Bytes_PutU32(b, 0, 5); }, "sector count 5 is not a power of four"},
        {"count 2", [](std::vector<uint8_t>& b) { Bytes_PutU32(b, 0, 2); }, "sector count 2 is not a power of four"},
        {"count 4^9", [](std::vector<uint8_t>& b) { Bytes_PutU32(b, 0, 262144); }, "sector count 262144 is too large"},
        {"count ~0", [](std::vector<uint8_t>& b) { Bytes_PutU32(b, 0, 0xFFFFFFFFu); },
         "sector count 4294967295 is too large"},
        {"count 16 in a file of 4", [](std::vector<uint8_t>& b) { Bytes_PutU32(b, 0, 16); },
         "file ends inside the header of sector 4"},
        {"cut in the first header", [](std::vector<uint8_t>& b) { b.resize(4 + 20); },
         "file ends inside the header of sector 0"},
        {"cut in the second header", [](std::vector<uint8_t>& b) { b.resize(4 + RECORD + 10); },
         "file ends inside the header of sector 1"},
        {"cut in the first vertices", [](std::vector<uint8_t>& b) { b.resize(4 + 28 + 100); },
         "file ends inside the vertices of sector 0"},
        {"last byte missing", [](std::vector<uint8_t>& b) { b.pop_back(); }, "file ends inside the vertices of sector 3"},
        {"vertex count ~0", [](std::vector<uint8_t>& b) { Bytes_PutU32(b, 4 + 24, 0xFFFFFFFFu); },
         "file ends inside the vertices of sector 0"},
        {"vertex count 290", [](std::vector<uint8_t>& b) { Bytes_PutU32(b, 4 + 3 * RECORD + 24, 290); },
         "file ends inside the vertices of sector 3"},
    };
    const std::vector<uint8_t> good = Zone_Serialize(Zone_Sectors(2, Bumpy));
    for (const DamageCase& dc : cases) {
        SCOPED_TRACE(dc.name);
        std::vector<uint8_t> bytes = good;
        dc.damage(bytes);
        const std::string path = Bytes_WriteFixture(bytes);
        T_TestLog log;
        COutdoor terrain;
        terrain.Link_Logfile(&log.Log);
        EXPECT_FALSE(terrain.Zone_Load(&std::string(path)[0]));
        EXPECT_EQ(terrain.Nodes, nullptr);
        EXPECT_EQ(terrain.SectorCount, 0u);
        EXPECT_EQ(terrain.NodeCount, 0u);
        EXPECT_EQ(terrain.Terrain_GetHeight(T_Vector3D{10, 0, 10}), 0.0f);
        T_BoundingData box{};
        T_Vector3D position{10, 0, 10}, rotation{};
        EXPECT_EQ(terrain.Get_BoundingQuad(&box, &position, &rotation), 0);
        const std::string text = log.Text();
        EXPECT_NE(text.find("Zone " + path + " not loaded: " + dc.fault), std::string::npos) << text;
        EXPECT_EQ(text.find(" Land:"), std::string::npos);
    }
}

// Sector faults: the zone loads, the sector is skipped with a log line naming it.
TEST(ZoneLoad, BadSectorsAreSkippedWithALogLine)
{
    struct SkipCase {
        const char* name;
        std::function<void(std::vector<T_ZoneSector>&)> damage;
        unsigned emptyLeaf;
        const char* line;
    } cases[] = {
        {"288 vertices", [](std::vector<T_ZoneSector>& s) { s[2].Vertices.pop_back(); }, 1,
         "sector 2 skipped: 288 vertices, not 289"},
        {"NaN height", [](std::vector<T_ZoneSector>& s) { s[1].Vertices[40].Position.y = std::nanf(""); }, 4,
         "sector 1 skipped: non-finite coordinates"},
        {"infinite box", [](std::vector<T_ZoneSector>& s) { s[0].Max.y = INFINITY; }, 3,
         "sector 0 skipped: non-finite coordinates"},
        {"infinite normal", [](std::vector<T_ZoneSector>& s) { s[3].Vertices[0].Normal.x = -INFINITY; }, 2,
         "sector 3 skipped: non-finite coordinates"},
        {"infinite z", [](std::vector<T_ZoneSector>& s) { s[0].Vertices[150].Position.z = INFINITY; }, 3,
         "sector 0 skipped: non-finite coordinates"},
        {"second sector on a leaf", [](std::vector<T_ZoneSector>& s) { s[3] = s[0]; }, 2,
         "sector 3 skipped: leaf 3 already holds a sector"},
        // The record's last value counts; the largest and the smallest finite values do not.
        {"NaN in the last value, extremes elsewhere",
         [](std::vector<T_ZoneSector>& s) {
             s[2].Vertices[288].Normal.z = std::nanf("");
             s[0].Vertices[7].Normal = {FLT_MAX, -FLT_MAX, std::numeric_limits<float>::denorm_min()};
         },
         1, "sector 2 skipped: non-finite coordinates"},
    };
    for (const SkipCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        // Sectors in file order: z 0..32 (x 0, 32), then z 32..64 (x 0, 32): leaves 3, 4, 1, 2.
        std::vector<T_ZoneSector> sectors = Zone_Sectors(2, Bumpy);
        sc.damage(sectors);
        const std::string path = Zone_WriteFixture(sectors);
        T_TestLog log;
        COutdoor terrain;
        terrain.Link_Logfile(&log.Log);
        ASSERT_TRUE(terrain.Zone_Load(&std::string(path)[0]));
        for (unsigned leaf = 1; leaf <= 4; ++leaf)
            EXPECT_EQ(terrain.Nodes[leaf].Vertices[0] == nullptr, leaf == sc.emptyLeaf) << "leaf " << leaf;
        EXPECT_NE(log.Text().find("Zone " + path + ": " + sc.line + "\n"), std::string::npos) << log.Text();
    }
}

// A link to /dev/zero once grew the loader to several GB; a FIFO blocked it; a sparse file past the
// largest zone cost its size in memory before the refusal. Each runs in a child under a memory limit.
TEST(ZoneLoad, FilesWithoutAnEndAndFilesLargerThanAnyZoneAreRefusedUnread)
{
    const std::string zero = Fixture_Path("_zero.dat"), fifo = Fixture_Path("_fifo.dat"),
                      folder = Fixture_Path("_folder.dat"), sparse = Fixture_Path("_sparse.dat");
    mkdir(folder.c_str(), 0700);
    // 65536 sectors of 28 + 289 * 24 bytes and the count: one byte more than the largest zone.
    const uint64_t largest = 4 + uint64_t(65536) * (28 + 289 * 24);
    FILE* file = std::fopen(sparse.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    std::filesystem::resize_file(sparse, largest + 1);

    struct T_Case {
        std::string Path;
        const char* Fault;
    };
    std::vector<T_Case> cases = {{folder, "not a regular file"}, {sparse, "larger than any valid file of its format"}};
#ifndef _WIN32 // FIFOs and /dev/zero are POSIX file kinds
    std::remove(zero.c_str());
    std::remove(fifo.c_str());
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({zero, "not a regular file"});
    cases.push_back({fifo, "not a regular file"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        T_TestLog log;
        const T_ChildResult child = Child_Run([&] {
            COutdoor terrain;
            terrain.Link_Logfile(&log.Log);
            std::string path = c.Path;
            return !terrain.Zone_Load(&path[0]) && terrain.SectorCount == 0 && !terrain.Nodes ? 0 : 1;
        });
        EXPECT_TRUE(child.Ok()) << child.Describe();
        EXPECT_NE(log.Text().find("Zone " + c.Path + " not loaded: " + c.Fault + "\n"), std::string::npos)
            << log.Text();
    }
    std::remove(zero.c_str());
    std::remove(fifo.c_str());
    std::remove(sparse.c_str());
    rmdir(folder.c_str());
}

TEST(ZoneLoad, MissingFileAndSecondLoadAreRefused)
{
    T_TestLog log;
    COutdoor terrain;
    terrain.Link_Logfile(&log.Log);
    char missing[] = "no_such_zone.dat";
    EXPECT_FALSE(terrain.Zone_Load(missing));
    EXPECT_EQ(terrain.SectorCount, 0u);
    EXPECT_NE(log.Text().find("Zone no_such_zone.dat not loaded: no such file\n"), std::string::npos) << log.Text();

    std::string first = Zone_WriteFixture(Zone_Sectors(2, [](float, float) { return 4.0f; }));
    ASSERT_TRUE(terrain.Zone_Load(&first[0]));
    T_QuadNode* nodes = terrain.Nodes;
    std::string second = Zone_WriteFixture(Zone_Sectors(4, Flat));
    EXPECT_FALSE(terrain.Zone_Load(&second[0]));
    EXPECT_EQ(terrain.Nodes, nodes);
    EXPECT_EQ(terrain.SectorCount, 4u);
    EXPECT_FLOAT_EQ(terrain.Terrain_GetHeight(T_Vector3D{10, 0, 10}), 4.0f);
    EXPECT_NE(log.Text().find("Zone " + second + " not loaded: a zone is already loaded\n"), std::string::npos);
}

} // namespace

namespace {

TEST(ZoneLoad, ConstructionGivesTheDocumentedDefaults)
{
    COutdoor terrain;
    EXPECT_EQ(terrain.TerrainTexture, 64000u);
    EXPECT_EQ(terrain.DetailTexture, 64000u);
    EXPECT_EQ(terrain.ViewDistance, 200.0f);
    EXPECT_EQ(terrain.DetailScale, 1.0f);
    EXPECT_EQ(terrain.DayInSec, 3600);
    EXPECT_EQ(terrain.WorldTime.Hour + terrain.WorldTime.Minute + terrain.WorldTime.Second, 0u);
    EXPECT_EQ(terrain.TimeStart.Hour + terrain.TimeStart.Minute + terrain.TimeStart.Second, 0u);
    EXPECT_EQ(terrain.TimeStartTick, 0u);
    EXPECT_EQ(terrain.LightColor, 0u);
    const uint32_t colors[24] = {0x505050, 0x505050, 0x505050, 0x505050, 0x505050, 0x505050, 0x505050, 0x686868,
                                 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0,
                                 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, 0x686868, 0x505050, 0x505050};
    EXPECT_EQ(0, std::memcmp(terrain.LightColors, colors, sizeof(colors)));
    EXPECT_TRUE(!terrain.Logfile && !terrain.Renderer && !terrain.Camera && !terrain.LastSkin && !terrain.Nodes);
    for (unsigned level = 0; level < 5; ++level)
        EXPECT_TRUE(!terrain.IndexBuffers[level] && !terrain.StitchVertices[level]);
    EXPECT_EQ(terrain.FoundNode + terrain.SectorCount, 0u);
    EXPECT_EQ(terrain.CurrentIndexLOD, 1000);
    EXPECT_FALSE(terrain.Link_Renderer(nullptr));
    EXPECT_FALSE(terrain.Link_Logfile(nullptr));
    CLogfile log;
    EXPECT_TRUE(terrain.Link_Logfile(&log));
    EXPECT_EQ(terrain.Logfile, &log);
}

} // namespace
