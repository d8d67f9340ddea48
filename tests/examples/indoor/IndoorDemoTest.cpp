// IndoorDemo off-screen in the generated house: a scripted walk through a doorway into the kitchen,
// the camera sector in the verbose log, picking by click, the mirror in the last frame, bad worlds.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "support/Shell.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct T_Run {
    int Exit = -1;      // -1 when the program did not exit normally
    std::string Output; // stdout
    std::string Errors; // stderr
};

std::string File_Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class IndoorDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folder = fs::current_path() /
                 ("indoor_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }

    T_Run Run(const std::string& arguments)
    {
        const fs::path out = Folder / "stdout.txt", errors = Folder / "stderr.txt";
        const std::string command = Shell_Offscreen(INDOOR_DEMO) + " --data " + Shell_Quote(Folder) +
                                    " " + arguments + " > " + Shell_Quote(out) + " 2> " + Shell_Quote(errors);
        T_Run run;
        run.Exit = Shell_Run(command);
        run.Output = File_Read(out);
        run.Errors = File_Read(errors);
        return run;
    }

    fs::path Script(const std::string& text)
    {
        const fs::path path = Folder / "input.txt";
        std::ofstream(path) << text;
        return path;
    }

    std::string Log() { return File_Read(Folder / "IndoorDemo_Log.txt"); }

    // The camera sector of every verbose frame line, in order.
    std::vector<unsigned> Sectors()
    {
        std::vector<unsigned> sectors;
        const std::string log = Log();
        const std::regex frame("Frame [0-9]+: sector ([0-9]+), camera");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), frame); it != std::sregex_iterator(); ++it)
            sectors.push_back(unsigned(std::stoul((*it)[1])));
        return sectors;
    }

    fs::path Folder;
};

struct T_Rgb {
    int r, g, b;
};

T_Rgb Pixel(const fs::path& png, int x, int y)
{
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    T_Rgb rgb = {-1, -1, -1};
    if (pixels && x < w && y < h) {
        const unsigned char* p = pixels + (size_t(y) * size_t(w) + size_t(x)) * 3;
        rgb = {p[0], p[1], p[2]};
    }
    stbi_image_free(pixels);
    return rgb;
}

// 90 frames of W at 2.5 units a second from x 3 carry the camera through the kitchen door at x 6;
// then a click on the kitchen's crate.
const char kWalk[] = "1 key down W\n"
                     "90 key up W\n"
                     "95 mouse move 170 450\n"
                     "96 mouse left down\n"
                     "97 mouse left up\n";

TEST_F(IndoorDemo, WalksThroughTheDoorwayIntoTheMirroredKitchen)
{
    const fs::path shot = Folder / "kitchen.png";
    T_Run run = Run("--frames 100 --fixed-step 16 --verbose --input " + Shell_Quote(Script(kWalk).string()) + " --screenshot " +
                    Shell_Quote(shot));
    ASSERT_EQ(0, run.Exit) << run.Errors;
    const std::vector<unsigned> sectors = Sectors();
    ASSERT_EQ(100u, sectors.size()) << Log();
    EXPECT_EQ(0u, sectors.front());
    EXPECT_EQ(1u, sectors.back());
    // The sector changes once, from the hall to the kitchen, when the camera passes x 6.
    size_t changes = 0;
    for (size_t i = 1; i < sectors.size(); ++i)
        changes += sectors[i] != sectors[i - 1] ? 1 : 0;
    EXPECT_EQ(1u, changes);
    const std::string log = Log();
    std::smatch crossing;
    ASSERT_TRUE(std::regex_search(log, crossing, std::regex("sector 1, camera \\(([0-9.]+),"))) << log;
    EXPECT_GT(std::stof(crossing[1]), 6.0f);
    EXPECT_LT(std::stof(crossing[1]), 6.1f);

    EXPECT_NE(std::string::npos, run.Output.find("Picked object ID 3 (sector 1, object 0)")) << run.Output;
    EXPECT_NE(std::string::npos, Log().find("Picked object ID 3")) << Log();

    // The mirror on the kitchen's far wall shows the reflected tiles; without reflection the sky.
    const fs::path plain = Folder / "plain.png";
    ASSERT_EQ(0, Run("--no-mirrors --frames 100 --fixed-step 16 --input " + Shell_Quote(Script(kWalk)) +
                     " --screenshot " + Shell_Quote(plain))
                     .Exit);
    const T_Rgb mirrored = Pixel(shot, 300, 300), open = Pixel(plain, 300, 300);
    EXPECT_GT(mirrored.r, 120) << "reflected tiles are pale";
    EXPECT_LT(std::abs(mirrored.r - mirrored.b), 60);
    EXPECT_GT(open.b - open.r, 50) << "the sky box's blue behind the opening";
}

// A folder whose paths do not fit the 256-character texture records was cut without a word.
TEST_F(IndoorDemo, ADataFolderTooLongForItsPathsIsRefusedWithExitStatusTwo)
{
    const std::string base = Folder.string() + "/";
    ASSERT_LT(base.size(), 200u);
    const std::string over = base + std::string(238 - base.size(), 'o'); // 238 + "/" + "IndoorDemo_Log.txt"
    fs::create_directories(over);
    T_Run run = Run("--data " + Shell_Quote(over) + " --frames 1");
    EXPECT_EQ(2, run.Exit);
    EXPECT_NE(std::string::npos, run.Errors.find("IndoorDemo: the data folder " + over + "/ is too long")) << run.Errors;
    EXPECT_FALSE(fs::exists(over + "/IndoorDemo_Log.txt"));
}

TEST_F(IndoorDemo, RefusesAWorldItCannotLoad)
{
    std::ofstream(Folder / "broken.wld") << "not a world";
    T_Run run = Run("--frames 1 " + Shell_Quote((Folder / "broken.wld").string()));
    EXPECT_EQ(1, run.Exit);
    EXPECT_NE(std::string::npos, run.Errors.find("cannot be loaded")) << run.Errors;
    EXPECT_NE(std::string::npos, Log().find("is damaged")) << Log();
    EXPECT_EQ(2, Run("--frames 0").Exit);
}

} // namespace
