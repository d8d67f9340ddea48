// OutdoorDemo with its generated data, off-screen on a manual clock with scripted input: the loading
// frame, the title, the GUI's screens and options, the clock, movement and leaving, checked in the
// trace of the log and in screenshots.
#include <gtest/gtest.h>

#include <stb_image.h>


#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "support/Shell.h"

namespace fs = std::filesystem;

namespace {

struct T_Image {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Rgb;

    bool Load(const fs::path& path)
    {
        int channels = 0;
        unsigned char* pixels = stbi_load(path.string().c_str(), &Width, &Height, &channels, 3);
        if (!pixels)
            return false;
        Rgb.assign(pixels, pixels + size_t(Width) * size_t(Height) * 3);
        stbi_image_free(pixels);
        return true;
    }
    const unsigned char* At(int x, int y) const { return &Rgb[(size_t(y) * size_t(Width) + size_t(x)) * 3]; }
    // Pixels of the rectangle [x0, x1) x [y0, y1) for which test holds.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(const unsigned char*)>& test) const
    {
        int count = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                count += test(At(x, y)) ? 1 : 0;
        return count;
    }
    double Mean(int x0, int y0, int x1, int y1) const
    {
        double sum = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                sum += At(x, y)[0] + At(x, y)[1] + At(x, y)[2];
        return sum / (3.0 * (x1 - x0) * (y1 - y0));
    }
};

bool Pixel_IsBlueFace(const unsigned char* p)
{
    return p[2] > p[1] + 25 && p[2] > p[0] + 25;
}

bool Pixel_IsLit(const unsigned char* p) // text on black
{
    return p[0] + p[1] + p[2] > 230;
}

bool Pixel_IsWhite(const unsigned char* p)
{
    return p[0] > 150 && p[1] > 150 && p[2] > 150;
}

bool Pixel_IsGreyOnGround(const unsigned char* p) // a rain line on the dark green ground
{
    return p[0] > 110 && p[2] > 110 && std::abs(p[0] - p[1]) < 40;
}

class DemoRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folder = fs::current_path() / ("run_data_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        for (const char* item : {"World", "Sky", "Visual", "!final.bmp", "final.bmp", "dm.bmp"})
            Path_Link(fs::path(DEMO_DATA) / item, Folder / item);
    }

    // Runs the program off-screen on a clock of step ms per frame with the script, tracing every frame.
    int Run(unsigned frames, unsigned step, const std::string& script)
    {
        std::ofstream(Folder / "input.txt") << script;
        const std::string command = Shell_Offscreen(OUTDOOR_DEMO) + " --data " + Shell_Quote(Folder) +
                                    " --no-dialog --verbose --frames " + std::to_string(frames) + " --fixed-step " +
                                    std::to_string(step) + " --input " + Shell_Quote(Folder / "input.txt") +
                                    " --screenshot " + Shell_Quote(Folder / "last.png") + " > " + SHELL_NULL + " 2> " +
                                    Shell_Quote(Folder / "stderr.txt");
        const int status = Shell_Run(command);
        Log = File_Read(Folder / "Render_Log.txt");
        std::istringstream in(Log);
        States.clear();
        Frames.clear();
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("State ", 0) == 0)
                States.push_back(line);
            if (line.rfind("Frame ", 0) == 0)
                Frames.push_back(line);
        }
        return status;
    }

    T_Image Shot(const std::string& name)
    {
        T_Image image;
        EXPECT_TRUE(image.Load(Folder / name)) << name;
        if (image.Rgb.empty())
            image = T_Image{800, 600, std::vector<unsigned char>(800 * 600 * 3)};
        return image;
    }

    // The State line of frame n (1-based) and the numbers after a label in a trace line.
    const std::string& State(size_t n) const { return States.at(n - 1); }
    static std::vector<double> Numbers(const std::string& line, const std::string& label)
    {
        std::vector<double> values;
        size_t at = line.find(label);
        if (at == std::string::npos)
            return values;
        const char* p = line.c_str() + at + label.size();
        while (*p && *p != ')') {
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            if (end == p) {
                p++;
                continue;
            }
            values.push_back(v);
            p = end;
            if (*p == ',')
                p++;
            else
                break;
        }
        return values;
    }
    static bool Has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

    static std::string File_Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path Folder;
    std::string Log;
    std::vector<std::string> States, Frames;
};

TEST_F(DemoRun, TheLoadingFrameComesFirstThenTheTitleFadesInAndIsGoneAfterNineSeconds)
{
    ASSERT_EQ(Run(95, 100, "1 key down F12\n2 key up F12\n50 key down F12\n51 key up F12\n"), 0);
    ASSERT_EQ(States.size(), 95u) << Log;
    const size_t loading = Log.find("Loading frame presented"), zone = Log.find("Loaded ..."),
                 init = Log.find("Init complete"), first = Log.find("Frame 1:");
    ASSERT_NE(loading, std::string::npos) << Log;
    EXPECT_LT(loading, zone) << "the loading frame is on screen while the zone loads";
    EXPECT_LT(zone, init);
    EXPECT_LT(init, first);
    EXPECT_TRUE(Has(Log, "Objects placed: ")) << Log;

    // The loading frame: black, the title and subtitle, the loading line below the centre.
    const T_Image load = Shot("Loading.png");
    EXPECT_LT(load.Mean(0, 0, 800, 150), 2.0);
    EXPECT_GT(load.Count(180, 200, 480, 235, Pixel_IsLit), 800) << "title";
    EXPECT_GT(load.Count(280, 240, 470, 262, Pixel_IsLit), 200) << "subtitle";
    EXPECT_GT(load.Count(300, 400, 480, 425, Pixel_IsLit), 250) << "loading line";

    // Frame 2 (0.1 s) is nearly black under the title, without the loading line.
    const T_Image start = Shot("Screenshot_000.png");
    EXPECT_LT(start.Mean(0, 0, 800, 150), 15.0);
    EXPECT_GT(start.Count(180, 200, 480, 235, Pixel_IsLit), 800) << "title";
    EXPECT_EQ(start.Count(300, 400, 480, 425, Pixel_IsLit), 0) << "no loading line";
    // After 5 s the landscape has faded in; the title stands over it.
    const T_Image standing = Shot("Screenshot_001.png");
    EXPECT_GT(standing.Mean(0, 0, 800, 150), 80.0) << "sky";
    // The frame drawn at 8.9 s still has the title, the one at 9.0 s does not.
    for (size_t n : {1u, 30u, 60u, 90u})
        EXPECT_TRUE(Has(State(n), "title on")) << State(n);
    for (size_t n : {91u, 95u})
        EXPECT_TRUE(Has(State(n), "title off")) << State(n);
    const T_Image last = Shot("last.png");
    EXPECT_GT(last.Mean(0, 0, 800, 150), 80.0);
}

// Escape, "Options", then the "Video" window: rain, view distance and snow ground, each seen on screen.
TEST_F(DemoRun, TheVideoWindowSwitchesRainViewDistanceAndSnowGround)
{
    const std::string script = "31 key down ESCAPE\n32 key up ESCAPE\n34 key down F12\n35 key up F12\n" // 000 Options
                               "36 mouse move 400 290\n37 mouse left down\n38 mouse left up\n"       // "Options"
                               "42 key down F12\n43 key up F12\n"                                     // 001 Video
                               "44 mouse move 435 372\n45 mouse left down\n46 mouse left up\n"       // untick "Rain"
                               "48 key down F12\n49 key up F12\n"                                     // 002 no rain
                               "50 mouse move 370 218\n51 mouse left down\n54 mouse left up\n"       // distance 400
                               "55 key down F12\n56 key up F12\n"                                     // 003 far, snow
                               "57 mouse move 435 352\n58 mouse left down\n59 mouse left up\n"       // untick snow
                               "61 key down F12\n62 key up F12\n"                                     // 004 far, no snow
                               "63 mouse move 210 218\n64 mouse left down\n67 mouse left up\n"       // distance 100
                               "68 key down F12\n69 key up F12\n";                                    // 005 near
    ASSERT_EQ(Run(70, 100, script), 0) << File_Read(Folder / "stderr.txt");
    ASSERT_EQ(States.size(), 70u);

    EXPECT_TRUE(Has(State(31), "windows -"));
    EXPECT_TRUE(Has(State(32), "windows Options,"));
    const T_Image options = Shot("Screenshot_000.png");
    EXPECT_GT(options.Count(303, 240, 318, 360, Pixel_IsBlueFace), 1500) << "the window's face beside its buttons";
    EXPECT_EQ(options.Count(195, 380, 295, 410, Pixel_IsBlueFace), 0) << "outside the window";

    EXPECT_TRUE(Has(State(38), "message Options/*X")) << State(38);
    EXPECT_TRUE(Has(State(48), "windows Video,")) << "Options has faded out: " << State(48);
    const T_Image video = Shot("Screenshot_001.png");
    EXPECT_GT(video.Count(195, 380, 295, 410, Pixel_IsBlueFace), 2500) << "the Video window is larger";

    // Input of script frame n is read in frame n + 1.
    EXPECT_TRUE(Has(State(45), "rain on"));
    EXPECT_TRUE(Has(State(46), "rain off, splashes on")) << State(46);
    const T_Image dry = Shot("Screenshot_002.png");
    EXPECT_GT(video.Count(0, 430, 800, 600, Pixel_IsGreyOnGround), 20) << "rain lines over the ground";
    EXPECT_EQ(dry.Count(0, 430, 800, 600, Pixel_IsGreyOnGround), 0) << "no rain lines";

    EXPECT_TRUE(Has(State(51), "view distance 200.0")) << State(51);
    EXPECT_TRUE(Has(State(52), "view distance 400.0")) << State(52);
    EXPECT_TRUE(Has(State(65), "view distance 100.0")) << State(65);
    // Far: the hills stand on the horizon left of the window; near: fog and sky take their place.
    const T_Image far = Shot("Screenshot_003.png"), bare = Shot("Screenshot_004.png"), near = Shot("Screenshot_005.png");
    EXPECT_GT(std::abs(bare.Mean(0, 225, 185, 250) - near.Mean(0, 225, 185, 250)), 25.0);

    EXPECT_TRUE(Has(State(58), "ground !final.bmp"));
    EXPECT_TRUE(Has(State(59), "ground final.bmp")) << State(59);
    EXPECT_GT(far.Count(0, 205, 185, 250, Pixel_IsWhite), bare.Count(0, 205, 185, 250, Pixel_IsWhite) + 200)
        << "the snow is gone from the hills";
}

// "Day In Seconds" at 10 runs a day in ten simulated seconds through a black night with stars;
// "Leave Demo" then ends the program after the frame that saw it.
TEST_F(DemoRun, ATenSecondDayPassesThroughNightAndLeaveDemoEndsTheProgram)
{
    const std::string script = "31 key down ESCAPE\n32 key up ESCAPE\n"
                               "36 mouse move 400 290\n37 mouse left down\n38 mouse left up\n"  // "Options"
                               "40 mouse move 435 292\n41 mouse left down\n42 mouse left up\n"  // no cloud layer 1
                               "43 mouse move 435 312\n44 mouse left down\n45 mouse left up\n"  // no cloud layer 2
                               "46 mouse move 430 243\n47 mouse left down\n48 mouse left up\n"  // sky update 500 ms
                               "50 mouse move 430 268\n51 mouse left down\n52 mouse left up\n"  // a day of 10 s
                               "53 mouse move 435 372\n54 mouse left down\n55 mouse left up\n"  // no rain
                               "56 mouse move 700 550\n"
                               "101 key down F12\n102 key up F12\n"                             // midnight
                               "160 key down ESCAPE\n161 key up ESCAPE\n"
                               "162 mouse move 400 340\n163 mouse left down\n";                 // "Leave Demo"
    ASSERT_EQ(Run(400, 100, script), 0) << File_Read(Folder / "stderr.txt");
    ASSERT_EQ(States.size(), 164u) << "the loop ends after the frame in which EXIT was seen (script frame 163 + 1)";
    EXPECT_TRUE(Has(States.back(), "message Options/EXIT")) << States.back();
    EXPECT_TRUE(Has(Log, "Memory end")) << "an orderly shutdown";

    EXPECT_TRUE(Has(State(52), "day 10 s")) << State(52); // script frame n is read in frame n + 1
    // From frame 52 on a frame of 0.1 s is 0.01 day: the clock reads the same a hundred frames later,
    // and in between it passes midnight.
    auto time = [&](size_t n) { return State(n).substr(State(n).find("time "), 13); };
    EXPECT_EQ(time(53), time(153));
    bool midnight = false;
    for (size_t n = 53; n < 153; n++)
        midnight = midnight || Has(State(n), "time 0:");
    EXPECT_TRUE(midnight);

    const std::string& night = State(102);
    const std::vector<double> hour = Numbers(night, "time ");
    ASSERT_FALSE(hour.empty());
    EXPECT_TRUE(hour[0] >= 22 || hour[0] < 3) << night;
    EXPECT_TRUE(Has(night, "stars on ref 64")) << night;
    const T_Image dark = Shot("Screenshot_000.png");
    // Above the window: black sky with star sprites (the rain is off: its lines are bright too).
    EXPECT_LT(dark.Mean(0, 0, 800, 180), 20.0) << "black sky";
    const int stars = dark.Count(0, 0, 800, 180, [](const unsigned char* p) { return p[0] + p[1] + p[2] > 240; });
    EXPECT_GT(stars, 50) << "stars";
}

// "Help" fades the menu out and opens "Intro"; its "close" button brings the menu back.
TEST_F(DemoRun, HelpSwitchesToTheIntroAndClosingItReturnsToTheMenu)
{
    const std::string script = "31 key down ESCAPE\n32 key up ESCAPE\n"
                               "34 mouse move 400 260\n35 mouse left down\n36 mouse left up\n" // "Help"
                               "44 key down F12\n45 key up F12\n"
                               "46 mouse move 540 375\n47 mouse left down\n48 mouse left up\n"; // "close"
    ASSERT_EQ(Run(50, 100, script), 0) << File_Read(Folder / "stderr.txt");
    EXPECT_TRUE(Has(State(36), "windows Options,Intro, message Options/*X")) << "the menu fades: " << State(36);
    EXPECT_TRUE(Has(State(45), "windows Intro,")) << State(45);
    const T_Image intro = Shot("Screenshot_000.png");
    auto caption = [](const unsigned char* p) { return p[0] > 170 && p[0] > p[1] + 40 && p[2] < 130; };
    EXPECT_GT(intro.Count(210, 260, 590, 340, caption), 200) << "the intro text's orange lines";
    EXPECT_GT(intro.Count(495, 365, 585, 385, caption), 20) << "the \"close\" button's caption";
    EXPECT_TRUE(Has(State(48), "message Intro/*X")) << State(48);
    EXPECT_TRUE(Has(State(49), "windows Intro,Options,")) << "Intro fades over the menu: " << State(49);
}

// A zone whose object list is missing or damaged still runs: the faults are logged, the rest placed.
TEST_F(DemoRun, AMissingOrDamagedObjectListLeavesObjectsOutAndRuns)
{
    const struct {
        const char* List; // null: no ObjList.dat
        const char* Logged[2];
        const char* Placed;
    } cases[] = {
        {nullptr, {"ObjList.dat not loaded: no such file; the zone has no objects", ""}, nullptr},
        {"3\n300 0 200\n0 0 0\n\"nosuch.obj\"\n310 0 200\n0 0 0\n\"pine.obj\"\n",
         {"skin \"nosuch.obj\" not loaded, object skipped", "ends after 2 of 3 objects"}, "Objects placed: 1 of 2"},
    };
    for (const auto& c : cases) {
        // A World folder of links to the generated one, with its own object list.
        fs::remove_all(Folder / "World"); // the link (Linux) or the copy (Windows)
        fs::create_directories(Folder / "World" / "Zone_001");
        const fs::path world = fs::path(DEMO_DATA) / "World";
        Path_Link(world / "gObj", Folder / "World" / "gObj");
        Path_Link(world / "Zone_001" / "area.dat", Folder / "World" / "Zone_001" / "area.dat");
        Path_Link(world / "Zone_001" / "lObj", Folder / "World" / "Zone_001" / "lObj");
        fs::remove(Folder / "World" / "Zone_001" / "ObjList.dat");
        if (c.List)
            std::ofstream(Folder / "World" / "Zone_001" / "ObjList.dat") << c.List;
        ASSERT_EQ(Run(3, 100, ""), 0) << File_Read(Folder / "stderr.txt");
        EXPECT_EQ(States.size(), 3u);
        for (const char* line : c.Logged)
            EXPECT_TRUE(Has(Log, line)) << line << "\n" << Log;
        if (c.Placed) {
            EXPECT_TRUE(Has(Log, c.Placed)) << Log;
        }
        fs::remove_all(Folder / "World");
    }
}

// With "Terrain Collision" off the viewer keeps its height: Page Up lifts it and it stays there.
TEST_F(DemoRun, WithoutTerrainCollisionPageUpLiftsTheViewerForGood)
{
    const std::string script = "10 key down ESCAPE\n11 key up ESCAPE\n"
                               "12 mouse move 400 290\n13 mouse left down\n14 mouse left up\n" // "Options"
                               "16 mouse move 215 388\n17 mouse left down\n18 mouse left up\n" // collision off
                               "20 key down PRIOR\n30 key up PRIOR\n";
    ASSERT_EQ(Run(40, 100, script), 0) << File_Read(Folder / "stderr.txt");
    auto y = [&](size_t n) { return Numbers(Frames.at(n - 1), "camera (").at(1); };
    const double ground = y(18);
    EXPECT_NEAR(y(25) - y(20), 1.0, 1e-3) << "0.2 a frame of 100 ms";
    EXPECT_NEAR(y(40) - ground, 2.0, 1e-3) << "ten frames up, then it stays (with collision on it would fall back)";
    EXPECT_NEAR(y(40), y(32), 1e-6);
}

TEST_F(DemoRun, WalkingRunningOnTheGroundThePitchClampAndNoPointerInLookMode)
{
    const std::string script = "1 key down W\n11 key down LSHIFT\n21 key up W\n21 key up LSHIFT\n"
                               "20 key down F12\n21 key up F12\n"
                               "22 mouse right down\n22 mouse right up\n"
                               "23 key down F12\n24 key up F12\n"
                               "23 mouse move 400 600\n24 mouse move 400 600\n25 mouse move 400 600\n"
                               "26 mouse move 400 0\n27 mouse move 400 0\n28 mouse move 400 0\n29 mouse move 400 0\n";
    ASSERT_EQ(Run(30, 100, script), 0) << File_Read(Folder / "stderr.txt");
    ASSERT_EQ(Frames.size(), 30u);
    // Frame n logs the camera after its keys; half a second of walking, then of running.
    auto z = [&](size_t n) { return Numbers(Frames.at(n - 1), "camera (").at(2); };
    EXPECT_NEAR(z(10) - z(5), 4.0, 1e-3) << "8 units per second walking";
    EXPECT_NEAR(z(20) - z(15), 20.0, 1e-3) << "40 units per second with Shift";
    EXPECT_NEAR(z(30), z(25), 1e-6) << "standing";
    for (const std::string& state : States) {
        const std::vector<double> eye = Numbers(state, "eye (");
        ASSERT_EQ(eye.size(), 3u) << state;
        const std::vector<double> ground = Numbers(state, " over ");
        ASSERT_EQ(ground.size(), 1u) << state;
        EXPECT_NEAR(eye[1] - ground[0], 1.65, 1e-3) << state;
    }
    double lowest = 0, highest = 0;
    for (const std::string& frame : Frames) {
        const double pitch = Numbers(frame, "rotation (").at(0);
        EXPECT_LE(std::fabs(pitch), 1.57 + 1e-6) << frame;
        lowest = std::min(lowest, pitch);
        highest = std::max(highest, pitch);
    }
    EXPECT_NEAR(highest, 1.57, 1e-4) << "300 pixels down three times reach the clamp";
    EXPECT_NEAR(lowest, -1.57, 1e-4);

    // The GUI pointer stands at (100, 100) with a dark outline; in look mode it is not drawn.
    auto dark = [](const unsigned char* p) { return p[0] + p[1] + p[2] < 200; };
    EXPECT_TRUE(Has(Frames.at(21 - 1), "look mode off"));
    EXPECT_GT(Shot("Screenshot_000.png").Count(96, 98, 116, 122, dark), 15);
    EXPECT_TRUE(Has(Frames.at(24 - 1), "look mode on"));
    EXPECT_EQ(Shot("Screenshot_001.png").Count(96, 98, 116, 122, dark), 0);
}

} // namespace
