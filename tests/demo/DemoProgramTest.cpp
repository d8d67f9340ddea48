// OutdoorDemo itself, off-screen: the run's log, screenshots, the end of the loop, scripted input,
// reproducible runs and the command line's errors.
#include <gtest/gtest.h>

#include <stb_image.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Child.h"
#include "support/Shell.h"

namespace fs = std::filesystem;

namespace {

struct T_Run {
    int Exit = -1;      // -1 when the program did not exit normally (a crash)
    std::string Errors; // what it wrote to stderr
};

class DemoProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folder = fs::current_path() / ("run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }

    // Runs the program (off-screen unless environment gives it a display) with its log in the
    // test's own folder.
    T_Run Run(const std::string& arguments, const std::string& environment = "-u DISPLAY")
    {
        const fs::path errors = Folder / "stderr.txt";
#ifdef _WIN32
        (void)environment; // the display and the limits are the Linux shell's, for Linux's cases
        const std::string program = Shell_Offscreen(OUTDOOR_DEMO);
#else
        const std::string program = Limits + "env -u WAYLAND_DISPLAY " + environment + " " + Shell_Quote(OUTDOOR_DEMO);
#endif
        const std::string command = program + " --data " + Shell_Quote(Folder) + " " + arguments + " > " + SHELL_NULL +
                                    " 2> " + Shell_Quote(errors);
        T_Run run;
        run.Exit = Shell_Run(command);
        run.Errors = File_Read(errors);
        return run;
    }

    fs::path Script(const std::string& text)
    {
        const fs::path path = Folder / "input.txt";
        std::ofstream(path) << text;
        return path;
    }

    std::string Log() { return File_Read(Folder / "Render_Log.txt"); }

    std::vector<std::string> FrameLines()
    {
        std::vector<std::string> lines;
        std::istringstream in(Log());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Frame ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    static std::string File_Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path Folder;
    std::string Limits; // shell commands run before the program, such as a ulimit
};

TEST_F(DemoProgram, ThreeFramesLeaveTheLogAndTheScreenshot)
{
    const fs::path shot = Folder / "last.png";
    T_Run run = Run("--no-dialog --frames 3 --fixed-step 1 --screenshot " + Shell_Quote(shot.string()));
    ASSERT_EQ(run.Exit, 0) << run.Errors;
    EXPECT_EQ(run.Errors.find("d3d9:"), std::string::npos) << "the device refused or lacks something:\n" << run.Errors;
    const std::string log = Log();
    EXPECT_EQ(log.rfind("Constructor: Logfile initialized", 0), 0u) << log;
    EXPECT_NE(log.find("Init complete\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\nMemory start : [0-9]+ KByte\n\nMemory end   : [0-9]+ KByte"
                                                  "\nDestructor: Logfile complete$")))
        << "the two memory lines, then the log's closing line as the last thing written:\n" << log;

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(shot.string().c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no PNG at " << shot;
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // 3 ms after the start the title's fade from black still covers the whole frame.
    for (int at : {0, 400 * 800 + 300, 800 * 600 - 1})
        EXPECT_LE(pixels[at * 3] + pixels[at * 3 + 1] + pixels[at * 3 + 2], 9) << "pixel " << at;
    stbi_image_free(pixels);
}

// A size the adapter does not list still makes a window or an off-screen device of that size.
TEST_F(DemoProgram, TheModeOfTheCommandLineSizesTheFrame)
{
    const fs::path shot = Folder / "small.png";
    T_Run run = Run("--no-dialog --mode 320x200 --frames 1 --screenshot " + Shell_Quote(shot.string()));
    ASSERT_EQ(run.Exit, 0) << run.Errors;
    int width = 0, height = 0, channels = 0;
    ASSERT_TRUE(stbi_info(shot.string().c_str(), &width, &height, &channels)) << shot;
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_NE(Log().find("320x200"), std::string::npos) << Log();
}

TEST_F(DemoProgram, ACloseRequestDuringAFrameRunsExactlyOneMoreFrame)
{
    T_Run run = Run("--no-dialog --frames 100 --fixed-step 16 --verbose --input " + Shell_Quote(Script("4 close\n").string()));
    ASSERT_EQ(run.Exit, 0) << run.Errors;
    std::vector<std::string> frames = FrameLines();
    ASSERT_EQ(frames.size(), 5u) << Log();
    EXPECT_EQ(frames.back().rfind("Frame 5:", 0), 0u);
    EXPECT_NE(Log().find("Memory end"), std::string::npos) << "the shutdown ran in order";
}

#ifndef _WIN32 // SIGTERM; Windows programs end on WM_CLOSE
// SDL turns a termination request into a close request: the run ends in order, not killed.
TEST_F(DemoProgram, TerminationRequestShutsDownInOrder)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execl(OUTDOOR_DEMO, OUTDOOR_DEMO, "--data", Folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    bool running = false;
    for (int i = 0; i < 200 && !running; i++) {
        running = Log().find("Init complete") != std::string::npos;
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(running) << "the demo did not reach its main loop";
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(Log().find("Memory end"), std::string::npos) << Log();
}
#endif

TEST_F(DemoProgram, RightClickTogglesLookModeWhichTurnsTheCameraAndKeepsTheGuiPointer)
{
    const std::string script = "# look mode\n"
                               "1 mouse move 200 150\n"
                               "\n"
                               "2 mouse right down   # on\n"
                               "2 mouse right up\n"
                               "3 mouse move 500 350\n" // 100, 50 from the window centre
                               "5 mouse right down\n"
                               "6 mouse move 300 250\n";
    T_Run run = Run("--no-dialog --frames 7 --fixed-step 16 --verbose --input " + Shell_Quote(Script(script).string()));
    ASSERT_EQ(run.Exit, 0) << run.Errors;
    std::vector<std::string> frames = FrameLines();
    ASSERT_EQ(frames.size(), 7u) << Log();
    struct {
        const char* Look;
        const char* Pointer;
        const char* Rotation;
    } expected[] = {
        {"off", "(100.0, 100.0)", "(0.0000, 0.0000)"}, // the script's first events arrive during frame 1
        {"off", "(200.0, 150.0)", "(0.0000, 0.0000)"},
        {"on", "(200.0, 150.0)", "(0.0000, 0.0000)"},
        {"on", "(200.0, 150.0)", "(0.2500, 0.5000)"}, // 0.005 radians per pixel
        {"on", "(200.0, 150.0)", "(0.2500, 0.5000)"},
        {"off", "(200.0, 150.0)", "(0.2500, 0.5000)"},
        {"off", "(300.0, 250.0)", "(0.2500, 0.5000)"}, // out of look mode the pointer moves again
    };
    for (size_t i = 0; i < frames.size(); i++) {
        EXPECT_NE(frames[i].find(std::string("look mode ") + expected[i].Look), std::string::npos) << frames[i];
        EXPECT_NE(frames[i].find(std::string("GUI pointer ") + expected[i].Pointer), std::string::npos) << frames[i];
        EXPECT_NE(frames[i].find(std::string("rotation ") + expected[i].Rotation), std::string::npos) << frames[i];
    }
}

TEST_F(DemoProgram, KeysMoveTheCameraAndRunsRepeatFrameForFrame)
{
    const std::string script = "1 key down W\n3 key down LSHIFT\n5 key up W\n5 key down RIGHT\n7 key up RIGHT\n";
    const std::string arguments =
        "--no-dialog --frames 8 --fixed-step 20 --verbose --input " + Shell_Quote(Script(script).string());
    ASSERT_EQ(Run(arguments).Exit, 0);
    const std::vector<std::string> first = FrameLines();
    ASSERT_EQ(Run(arguments).Exit, 0);
    EXPECT_EQ(FrameLines(), first) << "a fixed step and a script give the same run";
    ASSERT_EQ(first.size(), 8u);
    // 20 ms per frame: step 0.04, forward 4 x step = 0.16 a frame, five times that with Shift. The data
    // folder holds no zone: the ground is at 0 everywhere and the eye 1.65 above it.
    EXPECT_NE(first[1].find("camera (280.000, 1.650, 180.160)"), std::string::npos) << first[1];
    EXPECT_NE(first[3].find("camera (280.000, 1.650, 181.120)"), std::string::npos) << first[3];
    EXPECT_NE(first[5].find("rotation (0.0000, 0.2000)"), std::string::npos) << "Right turns by step x 5: " << first[5];
}

TEST_F(DemoProgram, F12SavesNumberedScreenshotsBesideTheLog)
{
    const std::string script = "1 key down F12\n2 key up F12\n3 key down F12\n";
    T_Run run = Run("--no-dialog --frames 5 --input " + Shell_Quote(Script(script).string()));
    ASSERT_EQ(run.Exit, 0) << run.Errors;
    EXPECT_TRUE(fs::exists(Folder / "Screenshot_000.png"));
    EXPECT_TRUE(fs::exists(Folder / "Screenshot_001.png"));
    EXPECT_FALSE(fs::exists(Folder / "Screenshot_002.png")) << "one screenshot per press";
}

TEST_F(DemoProgram, CancellingTheDialogEndsWithoutWindowOrLog)
{
    T_Run run = Run("--dialog-answer cancel --verbose");
    EXPECT_EQ(run.Exit, 0) << run.Errors;
    EXPECT_FALSE(fs::exists(Folder / "Render_Log.txt"));
    run = Run("--dialog-answer ok --frames 1");
    EXPECT_EQ(run.Exit, 0) << run.Errors;
    EXPECT_NE(Log().find("Init complete"), std::string::npos) << "OK runs the demo";
}

#ifndef _WIN32 // an X display that is not there
TEST_F(DemoProgram, ADialogThatCannotBeShownEndsWithAMessage)
{
    T_Run run = Run("--frames 1", "DISPLAY=:4321 XDG_RUNTIME_DIR=/tmp");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Errors.find("the start-up dialog cannot be shown"), std::string::npos) << run.Errors;
    EXPECT_FALSE(fs::exists(Folder / "Render_Log.txt"));
}
#endif

// An empty data folder once gave a black scene, exit status 0 and no word: it still runs, but the
// log names every missing file and stderr says what could not be loaded.
TEST_F(DemoProgram, AnEmptyDataFolderRunsAndSaysWhatItCouldNotLoad)
{
    T_Run run = Run("--no-dialog --frames 2 --fixed-step 1");
    EXPECT_EQ(run.Exit, 0) << run.Errors;
    for (const char* missing : {"data not loaded from", "Visual/Font1.tga", "World/Zone_001/area.dat",
                                "World/Zone_001/ObjList.dat", "Sky/Layer0.tga"})
        EXPECT_NE(run.Errors.find(missing), std::string::npos) << missing << ": " << run.Errors;
    const std::string zone = Folder.string() + "/World/Zone_001/area.dat"; // as the demo joins it
    EXPECT_NE(Log().find("Zone " + zone + " not loaded: no such file\n"), std::string::npos) << Log();
}

#ifndef _WIN32 // FIFOs, links to /dev/zero and ulimit are POSIX
// A zone linked to /dev/zero once grew the demo to several GB; a FIFO as the object list blocked
// it. Under a memory limit each is refused with its log line and the demo runs on.
TEST_F(DemoProgram, DataThatAreNotRegularFilesAreRefusedAndTheDemoRunsOn)
{
    const fs::path zone = Folder / "World" / "Zone_001";
    fs::create_directories(zone);
    fs::create_directories(Folder / "Visual");
    fs::create_symlink("/dev/zero", zone / "area.dat");
    ASSERT_EQ(mkfifo((zone / "ObjList.dat").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", Folder / "Visual" / "Font1.tga");
#ifndef QUENTA_CHILD_SANITIZED
    Limits = "ulimit -v 4000000; "; // KiB; the sanitizers' shadow memory needs far more address space
#endif
    T_Run run = Run("--no-dialog --frames 2 --fixed-step 1");
    EXPECT_EQ(run.Exit, 0) << run.Errors;
    const std::string log = Log();
    for (const std::string& line :
         {"Zone " + (zone / "area.dat").string() + " not loaded: not a regular file\n",
          "Object list " + (zone / "ObjList.dat").string() + " not loaded: not a regular file; the zone has no objects\n",
          "Texture " + (Folder / "Visual" / "Font1.tga").string() + ": not a regular file\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    EXPECT_NE(run.Errors.find("World/Zone_001/area.dat"), std::string::npos) << run.Errors;
}
#endif

// A folder whose paths do not fit the 256-character texture records was cut without a word.
TEST_F(DemoProgram, ADataFolderTooLongForItsPathsIsRefusedWithExitStatusTwo)
{
    // With its separator the folder takes 229 characters and "World/Zone_001/ObjList.dat" the last 26.
    const std::string base = Folder.string() + "/";
    ASSERT_LT(base.size(), 200u);
    const std::string fits = base + std::string(228 - base.size(), 'f'), over = fits + "o";
    fs::create_directories(fits);
    fs::create_directories(over);
    T_Run run = Run("--data " + Shell_Quote(over) + " --no-dialog --frames 1");
    EXPECT_EQ(run.Exit, 2);
    EXPECT_NE(run.Errors.find("OutdoorDemo: the data folder " + over + "/ is too long: 230 characters"),
              std::string::npos)
        << run.Errors;
    EXPECT_FALSE(fs::exists(over + "/Render_Log.txt"));
    run = Run("--data " + Shell_Quote(fits) + " --no-dialog --frames 1");
    EXPECT_EQ(run.Exit, 0) << run.Errors;
    EXPECT_TRUE(fs::exists(fits + "/Render_Log.txt"));
}

TEST_F(DemoProgram, WrongSettingsEndWithAMessageAndNoCrash)
{
    struct {
        const char* Arguments;
        const char* Message;
    } cases[] = {
        {"--bogus", "unknown option --bogus"},
        {"--mode 800", "--mode needs a mode WxH"},
        {"--mode 0x600", "--mode needs a mode WxH"},
        {"--fsaa 1", "--fsaa needs a sample count"},
        {"--fsaa 64", "--fsaa needs a sample count"},
        {"--frames", "--frames needs a frame count"},
        {"--frames -3", "--frames needs a frame count"},
        {"--fixed-step x", "--fixed-step needs milliseconds"},
        {"--no-dialog --adapter 9", "--adapter 9: there is"},
        {"--input", "--input needs a path"},
        {"--input /nonexistent/script.txt", "--input /nonexistent/script.txt: no such file"},
#ifndef _WIN32 // Windows' NUL is refused as "no such file": filesystem::status does not find devices there
        {"--input /dev/zero", "--input /dev/zero: not a regular file"},
#endif
        {"--input /", "--input /: not a regular file"},
        {"--data /nonexistent/folder", "--data /nonexistent/folder: no such folder"},
        {"--fullscreen --offscreen", "--fullscreen needs a window"},
        {"--dialog-answer maybe", "--dialog-answer needs ok or cancel"},
        {"--no-dialog --dialog-answer ok", "exclude each other"},
    };
    for (const auto& c : cases) {
        T_Run run = Run(std::string(c.Arguments) + " --frames 1");
        EXPECT_EQ(run.Exit, 2) << c.Arguments;
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << c.Arguments << ": " << run.Errors;
    }
    const fs::path bad = Script("1 key down NOKEY\n");
    T_Run run = Run("--frames 1 --input " + Shell_Quote(bad.string()));
    EXPECT_GT(run.Exit, 0);
    EXPECT_NE(run.Errors.find("input.txt:1: unknown key 'NOKEY'"), std::string::npos) << run.Errors;
    EXPECT_FALSE(fs::exists(Folder / "Render_Log.txt")) << "nothing ran";
}

} // namespace
