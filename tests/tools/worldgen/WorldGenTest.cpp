// The world builder: description errors with their lines, walls cut around doorways, portals facing
// into their rooms, mirrors leading back to their own room, and mistakes in the layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>


#include "Description.h"
#include "House.h"
#include "support/Shell.h"

namespace {

const char kTwoRooms[] = "material wall wall.png 1\n"
                         "material glass glass.png 0.4\n"
                         "room a 0 0 0 4 3 4 wall wall wall\n"
                         "room b 4 0 0 8 3 4 wall wall wall\n"
                         "door a b 1 3 0 2   # in the wall x = 4, z 1..3, y 0..2\n"
                         "mirror b +x 1 3 0.5 2.5 glass\n"
                         "start a 2 1.5 2 90 0\n";

bool Build(const std::string& text, T_WorldSource* world, std::string* error)
{
    T_Description description;
    return Description_Parse(text, "test", &description, error) && House_Build(description, {}, world, error);
}

// Whether some triangle of the sector's surfaces covers point p (in its plane, edges excluded).
bool Covered(const T_WorldSourceSector& sector, T_Vector3D p)
{
    for (const T_WorldSourceSurface& surface : sector.Surfaces)
        for (const T_WorldSourceTriangle& t : surface.Triangles) {
            const T_Vector3D a = sector.Vertices[t.a].Position, b = sector.Vertices[t.b].Position,
                             c = sector.Vertices[t.c].Position;
            auto sub = [](T_Vector3D u, T_Vector3D v) { return T_Vector3D{u.x - v.x, u.y - v.y, u.z - v.z}; };
            auto cross = [](T_Vector3D u, T_Vector3D v) {
                return T_Vector3D{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            };
            auto dot = [](T_Vector3D u, T_Vector3D v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
            const T_Vector3D n = cross(sub(b, a), sub(c, a));
            if (std::fabs(dot(n, sub(p, a))) > 1e-4f)
                continue;
            if (dot(cross(sub(b, a), sub(p, a)), n) > 0 && dot(cross(sub(c, b), sub(p, b)), n) > 0 &&
                dot(cross(sub(a, c), sub(p, c)), n) > 0)
                return true;
        }
    return false;
}

TEST(WorldGen, CutsDoorwaysAndFacesPortalsIntoTheirRooms)
{
    T_WorldSource world;
    std::string error;
    ASSERT_TRUE(Build(kTwoRooms, &world, &error)) << error;
    ASSERT_EQ(2u, world.Sectors.size());
    const T_WorldSourceSector &a = world.Sectors[0], &b = world.Sectors[1];
    EXPECT_FALSE(Covered(a, {4, 1, 2})) << "the doorway is open";
    // Points off the quads' diagonals, which the test counts as edges.
    EXPECT_TRUE(Covered(a, {4, 2.7f, 2})) << "the wall above it stays";
    EXPECT_TRUE(Covered(a, {4, 1.3f, 0.5f})) << "and beside it";
    EXPECT_TRUE(Covered(b, {8, 1.8f, 2})) << "the mirror's glass fills its opening";
    EXPECT_TRUE(Covered(b, {8, 2.9f, 2.3f})) << "the wall above the mirror stays";

    ASSERT_EQ(1u, a.Portals.size());
    ASSERT_EQ(2u, b.Portals.size());
    EXPECT_EQ(1u, a.Portals[0].Target);
    EXPECT_EQ(0u, b.Portals[0].Target);
    EXPECT_EQ(1u, b.Portals[1].Target) << "a mirror leads back to its own room";
    // Each portal's plane (CalcPlane of its first three corners) faces into its own room: x below 4 in a.
    const struct {
        const T_WorldSourceSector* sector;
        const T_WorldSourcePortal* portal;
        float normalX;
    } portals[] = {{&a, &a.Portals[0], -1}, {&b, &b.Portals[0], 1}, {&b, &b.Portals[1], -1}};
    for (const auto& p : portals) {
        const T_Vector3D v0 = p.sector->Vertices[p.portal->Indices[0]].Position,
                         v1 = p.sector->Vertices[p.portal->Indices[1]].Position,
                         v2 = p.sector->Vertices[p.portal->Indices[2]].Position;
        const float nx = (v1.y - v0.y) * (v2.z - v0.z) - (v1.z - v0.z) * (v2.y - v0.y);
        EXPECT_GT(nx * p.normalX, 0.0f);
    }
    EXPECT_EQ(0u, world.StartSector);
    EXPECT_NEAR(1.5707964f, world.StartRotation.y, 1e-6f);
}

TEST(WorldGen, ReportsMistakesWithTheirLines)
{
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"room a 0 0 0 1 1 1 wall wall wall\nwall\n", "test:2: unknown statement \"wall\""},
        {"room a 0 0 0 -1 1 1 wall wall wall\n", "test:1: a room's first corner must be below"},
        {"door a b 1 2 0\n", "test:1: door <room> <room>"},
        {"ambient nowhere 1 1 1\n", "test:1: ambient names no room"},
        {std::string(kTwoRooms) + "door a a 1 2 0 1\n", "line 8: rooms \"a\" and \"a\" share no wall"},
        {std::string(kTwoRooms) + "room c 0 0 9 1 1 10 wall wall wall\ndoor a c 0 1 0 1\n", "share no wall"},
        {std::string(kTwoRooms) + "door a b 3 5 0 1\n", "line 8: the opening lies outside the wall"},
        {std::string(kTwoRooms) + "object a crate 1 0 0 0 0 0 0\n", "line 8: no model \"crate\""},
        {"room a 0 0 0 1 1 1 stone wall wall\nstart a 0 0 0 0 0\n", "no material \"stone\""},
        {"material wall w.png 1\nroom a 0 0 0 1 1 1 wall wall wall\nstart b 0 0 0 0 0\n", "no room \"b\""},
    };
    for (const auto& c : cases) {
        T_WorldSource world;
        std::string error;
        EXPECT_FALSE(Build(c.text, &world, &error)) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

} // namespace

// The program on descriptions it cannot use: the file and the reason on stderr, status 2, nothing written.
TEST(WorldGenProgram, BadDescriptionsEndWithTheReasonAndStatusTwo)
{
    const std::string base = std::string(testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string bad = base + "_bad.txt", out = base + "_out", errors = base + "_stderr.txt";
    FILE* file = std::fopen(bad.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("room a 0 0 0 4 3 4 wall wall wall\nfrobnicate\n", file);
    std::fclose(file);
    const struct {
        std::string Description, Reason;
    } cases[] = {
        {base + "_missing.txt", "no such file"},
        {".", "not a regular file"},
        {bad, bad + ":2:"},
    };
    for (const auto& c : cases) {
        const std::string command = Shell_Quote(QUENTA_WORLDGEN) + " --out " + Shell_Quote(out) + " --description " +
                                    Shell_Quote(c.Description) + " 2>" + Shell_Quote(errors);
        EXPECT_EQ(Shell_Run(command), 2) << c.Description;
        std::ifstream in(errors);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.Reason), std::string::npos) << text;
        EXPECT_FALSE(std::ifstream(out + "/house.wld").good()) << "no world written for " << c.Description;
    }
}
