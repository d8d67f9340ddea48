// IndoorDemo off-screen with a scripted walk through the sample house: the camera's logged positions
// checked against the rooms, doors and objects of the description the house is built from.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Description.h"
#include "support/Shell.h"

namespace fs = std::filesystem;

namespace {

constexpr float PLAYER_RADIUS = 0.4f; // across, as the demo walks
constexpr float EYE_HEIGHT = 1.6f;    // above the floor the player stands on
constexpr float TOLERANCE = 0.01f;

struct T_FrameLine {
    unsigned Frame, Sector;
    float X, Y, Z;
};

class IndoorWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Description_Load(HOUSE_DESCRIPTION, &House, &error)) << error;
        Folder = fs::current_path() / ("run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }

    // Runs the demo off-screen at 20 ms a frame with the script; the frame lines of its log.
    std::vector<T_FrameLine> Walk(const std::string& script, unsigned frames, const std::string& extra = "")
    {
        const fs::path input = Folder / "input.txt";
        std::ofstream(input) << script;
        const std::string command = Shell_Offscreen(INDOOR_DEMO) + " --data " + Shell_Quote(Folder) +
                                    " --fixed-step 20 --verbose --frames " + std::to_string(frames) + " --input " +
                                    Shell_Quote(input) + " " + extra + " > " + SHELL_NULL + " 2>&1";
        EXPECT_EQ(0, Shell_Run(command)) << command;
        std::ifstream in(Folder / "IndoorDemo_Log.txt");
        std::stringstream text;
        text << in.rdbuf();
        Log = text.str();
        std::vector<T_FrameLine> lines;
        const std::regex line("Frame ([0-9]+): sector ([0-9]+), camera \\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\\)");
        for (std::sregex_iterator it(Log.begin(), Log.end(), line), end; it != end; ++it)
            lines.push_back({unsigned(std::stoul((*it)[1])), unsigned(std::stoul((*it)[2])), std::stof((*it)[3]),
                             std::stof((*it)[4]), std::stof((*it)[5])});
        return lines;
    }

    // The door of room, if any, whose opening the point (x, z) stands in front of on the wall
    // across axis (0: x, 2: z) at value.
    bool Door_At(unsigned room, int axis, float value, float x, float z) const
    {
        const T_DescRoom& r = House.Rooms[room];
        for (const T_DescOpening& door : House.Openings) {
            if (door.Kind != OPENING_DOOR || (door.RoomA != r.Name && door.RoomB != r.Name))
                continue;
            const T_DescRoom* other = Room_Named(door.RoomA == r.Name ? door.RoomB : door.RoomA);
            if (!other)
                continue;
            const float along = axis == 0 ? z : x;
            const bool sharesWall = axis == 0 ? (other->Min.x == value || other->Max.x == value)
                                              : (other->Min.z == value || other->Max.z == value);
            if (sharesWall && along > door.U0 && along < door.U1)
                return true;
        }
        return false;
    }

    const T_DescRoom* Room_Named(const std::string& name) const
    {
        for (const T_DescRoom& room : House.Rooms)
            if (room.Name == name)
                return &room;
        return nullptr;
    }

    // Every logged position lies in the room of its sector, the player's width away from the
    // walls except in a doorway, with the eye at least standing height above the room's floor.
    void Expect_InsideWalls(const std::vector<T_FrameLine>& lines)
    {
        for (const T_FrameLine& l : lines) {
            ASSERT_LT(l.Sector, House.Rooms.size()) << "frame " << l.Frame;
            const T_DescRoom& r = House.Rooms[l.Sector];
            const float clear = PLAYER_RADIUS - TOLERANCE;
            const struct {
                int Axis;
                float Wall, Distance;
            } walls[4] = {{0, r.Min.x, l.X - r.Min.x}, {0, r.Max.x, r.Max.x - l.X}, {2, r.Min.z, l.Z - r.Min.z},
                          {2, r.Max.z, r.Max.z - l.Z}};
            for (const auto& wall : walls) {
                const bool doorway = Door_At(l.Sector, wall.Axis, wall.Wall, l.X, l.Z);
                EXPECT_GE(wall.Distance, doorway ? -TOLERANCE : clear)
                    << "frame " << l.Frame << " in " << r.Name << " at (" << l.X << ", " << l.Y << ", " << l.Z << ")";
            }
            EXPECT_GE(l.Y, r.Min.y + EYE_HEIGHT - TOLERANCE) << "frame " << l.Frame << " sank into " << r.Name;
            EXPECT_LE(l.Y, r.Max.y) << "frame " << l.Frame << " above " << r.Name;
        }
    }

    unsigned Room_Index(const std::string& name) const
    {
        const T_DescRoom* room = Room_Named(name);
        return room ? unsigned(room - House.Rooms.data()) : ~0u;
    }

    T_Description House;
    fs::path Folder;
    std::string Log;
};

// From the start view in the hall (looking along +x): back off to x = 2, turn left to face +z,
// walk through the door into the stairwell and up the stairs to the landing's far wall, step back,
// turn right to face +x and walk through the upper door into the study, on into the crate there.
const char* const WALK_TO_THE_STUDY = "5 key down S\n25 key up S\n"
                                      "30 key down LEFT\n69 key up LEFT\n"
                                      "75 key down W\n395 key up W\n"
                                      "400 key down S\n412 key up S\n"
                                      "420 key down RIGHT\n459 key up RIGHT\n"
                                      "465 key down W\n";

TEST_F(IndoorWalk, WalkFromTheHallUpTheStairsIntoTheStudyStaysInsideTheWalls)
{
    const std::vector<T_FrameLine> lines = Walk(WALK_TO_THE_STUDY, 700);
    ASSERT_EQ(lines.size(), 700u) << Log;
    Expect_InsideWalls(lines);

    const unsigned hall = Room_Index("hall"), stairwell = Room_Index("stairwell"), study = Room_Index("study");
    EXPECT_EQ(lines.front().Sector, hall);
    bool climbing = false;
    for (const T_FrameLine& l : lines)
        climbing = climbing || (l.Sector == stairwell && l.Y > EYE_HEIGHT + 0.5f && l.Y < EYE_HEIGHT + 2.5f);
    EXPECT_TRUE(climbing) << "never seen on the stairs";
    const T_FrameLine& last = lines.back();
    EXPECT_EQ(last.Sector, study);
    EXPECT_NEAR(last.Y, House.Rooms[study].Min.y + EYE_HEIGHT, 2.0f * TOLERANCE) << "stands on the study's floor";

    // The study's crate stopped the walk: no position comes nearer its centre than its half size
    // and the player's radius, and the walk ended against it.
    for (const T_DescObject& object : House.Objects) {
        if (object.Room != "study")
            continue;
        float half = 0.0f;
        for (const T_DescModel& model : House.Models)
            for (const T_DescShape& shape : House.Shapes)
                if (model.Name == object.Model && shape.File == model.File)
                    half = 0.5f * std::fmin(shape.Size.x, shape.Size.z);
        ASSERT_GT(half, 0.0f) << object.Model;
        float nearest = 1e9f;
        for (const T_FrameLine& l : lines)
            if (l.Sector == study)
                nearest = std::fmin(nearest, std::hypot(l.X - object.Position.x, l.Z - object.Position.z));
        EXPECT_GE(nearest, half + PLAYER_RADIUS - TOLERANCE) << "walked into the " << object.Model;
        EXPECT_LT(nearest, half * std::sqrt(2.0f) + PLAYER_RADIUS + 0.1f) << "never reached the " << object.Model;
    }
}

TEST_F(IndoorWalk, WallsStopTheWalkerAndLetTheFlyerThrough)
{
    // Backwards along -x from the start at x = 3, four units: through the hall's wall at x = 0.
    struct Case {
        const char* Name;
        std::string Script;
        bool Stopped;
    };
    const Case cases[] = {
        {"walking", "5 key down S\n85 key up S\n", true},
        {"flying after F", "2 key down F\n3 key up F\n5 key down S\n85 key up S\n", false},
    };
    for (const Case& c : cases) {
        const std::vector<T_FrameLine> lines = Walk(c.Script, 90);
        ASSERT_EQ(lines.size(), 90u) << c.Name << "\n" << Log;
        const float wall = House.Rooms[Room_Index("hall")].Min.x;
        if (c.Stopped) {
            EXPECT_NEAR(lines.back().X, wall + PLAYER_RADIUS, TOLERANCE) << c.Name;
            Expect_InsideWalls(lines);
        } else {
            EXPECT_LT(lines.back().X, wall - 0.5f) << c.Name;
            EXPECT_NE(Log.find("Walk mode: flying\n"), std::string::npos) << c.Name;
        }
    }
}

TEST_F(IndoorWalk, FlyOptionStartsWithoutCollision)
{
    const std::vector<T_FrameLine> lines = Walk("5 key down S\n85 key up S\n", 90, "--fly");
    ASSERT_EQ(lines.size(), 90u) << Log;
    EXPECT_LT(lines.back().X, House.Rooms[Room_Index("hall")].Min.x - 0.5f);
}

} // namespace
