// Input scripts: the lines that are events, the ones that are refused with their line number, and
// the order of events by frame.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <Quenta3D.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Script.h"
#include "support/Child.h"

namespace {

// Writes script text to a file and loads it with Script_Load, so the tests cover the real path
// from file to event list. Accepted scripts must come back ordered by frame, with file order kept
// inside a frame; refused ones must give an error that names the file, and the line where one is
// at fault, and leave the list empty. The last test passes paths directly and runs each load in a
// child process, since a wrong loader might hang or use up memory there.
bool Script_LoadText(const std::string& text, std::vector<T_ScriptEvent>* events, std::string* error)
{
    // One file per test case: ctest runs the cases as parallel processes in one folder.
    const std::string path = std::string("script_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // Script_Load opens it.
    std::ofstream(path) << text;
    return Script_Load(path.c_str(), events, error);
}

TEST(DemoScript, ReadsEveryKindOfEventAndKeepsFileOrderWithinAFrame)
{
    std::vector<T_ScriptEvent> events;
    std::string error;
    // The lines are out of frame order on purpose. They also cover comments, an empty line, a key
    // name in lower case with its prefix, and a Windows line end that must not become part of
    // "up".
    ASSERT_TRUE(Script_LoadText("# a walk\n"
                                "3 key down W   # forward\n"
                                "\n"
                                "1 mouse move 400 300\n"
                                "3 mouse right down\n"
                                "0 key up dik_lshift\n"
                                "3 close\n"
                                "2 mouse left up\r\n",
                                &events, &error))
        << error;
    // Code holds the key code for keys and the button number for the mouse, here 1 for left and 3
    // for right; fields that an event does not use stay 0. The three events of frame 3 keep their
    // file order, which a sort that is not stable could break.
    struct {
        unsigned Frame;
        T_ScriptAction Action;
        int Code;
        bool Down;
        int X, Y;
    } expected[] = {
        {0, SCRIPT_KEY, DIK_LSHIFT, false, 0, 0}, {1, SCRIPT_MOUSE_MOVE, 0, false, 400, 300},
        {2, SCRIPT_MOUSE_BUTTON, 1, false, 0, 0}, {3, SCRIPT_KEY, DIK_W, true, 0, 0},
        {3, SCRIPT_MOUSE_BUTTON, 3, true, 0, 0},  {3, SCRIPT_CLOSE, 0, false, 0, 0},
    };
    // Must be an ASSERT: the loop below indexes expected by the size of events.
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); i++) {
        EXPECT_EQ(events[i].Frame, expected[i].Frame) << i;
        EXPECT_EQ(events[i].Action, expected[i].Action) << i;
        EXPECT_EQ(events[i].Code, expected[i].Code) << i;
        EXPECT_EQ(events[i].Down, expected[i].Down) << i;
        EXPECT_EQ(events[i].X, expected[i].X) << i;
        EXPECT_EQ(events[i].Y, expected[i].Y) << i;
    }
}

TEST(DemoScript, RefusesMalformedLinesNamingTheLine)
{
    // The problems are matched as parts of the message, so a row may give only its beginning. A
    // line with nothing after the frame number reports an empty event name.
    struct {
        const char* Line;
        const char* Problem;
    } cases[] = {
        {"key down W", "must start with a frame number (digits only), not 'key'"},
        {"-1 close", "must start with a frame number (digits only), not '-1'"},
        {"1e3 close", "must start with a frame number (digits only), not '1e3'"},
        {"99999999999 close", "frame number 99999999999 is out of range (0 to 4294967295)"},
        {"4294967296 close", "frame number 4294967296 is out of range"},
        {"4 jump", "unknown event 'jump'"},
        {"4", "unknown event ''"},
        {"4 key press W", "key events are"},
        {"4 key down", "unknown key ''"},
        {"4 key down WW", "unknown key 'WW'"},
        {"4 mouse move 10", "mouse moves are"},
        {"4 mouse move -5 10", "mouse moves are"},
        {"4 mouse move 10 40000", "mouse moves are"},
        {"4 mouse middle down", "mouse events are"},
        {"4 mouse left click", "mouse buttons are"},
        {"4 close now", "unexpected 'now'"},
    };
    for (const auto& c : cases) {
        std::vector<T_ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(Script_LoadText(std::string("1 close\n") + c.Line + "\n", &events, &error)) << c.Line;
        EXPECT_NE(error.find(".txt:2: "), std::string::npos) << c.Line << ": " << error;
        EXPECT_NE(error.find(c.Problem), std::string::npos) << c.Line << ": " << error;
        EXPECT_TRUE(events.empty()) << "a refused script yields no events";
    }
    std::vector<T_ScriptEvent> events;
    std::string error;
    // A file that cannot be found has no line to blame, so the message holds only the path and the
    // reason.
    EXPECT_FALSE(Script_Load("no_such_script.txt", &events, &error));
    EXPECT_EQ(error, "no_such_script.txt: no such file");
}

TEST(DemoScript, TheLargestFrameNumberAndLeadingZerosAreFrames)
{
    std::vector<T_ScriptEvent> events;
    std::string error;
    // The twelve digits of 000000000007 are more than the ten of the largest frame number, so the
    // range must be judged by value and not by length. As a signed number 4294967295 would be -1
    // and sort before 7, so the order checked below also needs an unsigned comparison.
    ASSERT_TRUE(Script_LoadText("4294967295 close\n000000000007 close\n", &events, &error)) << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Frame, 7u);
    EXPECT_EQ(events[1].Frame, 4294967295u);
}

// A folder once read as an empty script and /dev/zero until memory ran out; a FIFO would block.
TEST(DemoScript, PathsThatAreNotRegularFilesOrTooLargeAreRefusedUnread)
{
    const std::string fifo = "script_fifo.txt", sparse = "script_sparse.txt";
    std::ofstream(sparse).close();
    // Sets the size to one byte over the limit without writing the data, so the case stays cheap.
    std::filesystem::resize_file(sparse, uint64_t(SCRIPT_MAX_BYTES) + 1);
    struct T_Case {
        std::string Path;
        std::string Error;
    };
    std::vector<T_Case> cases = {{".", ".: not a regular file"},
                                 {sparse, sparse + ": larger than any valid file of its format"}};
#ifndef _WIN32 // FIFOs and /dev/zero are POSIX file kinds
    // A FIFO left by an earlier, aborted run would make mkfifo fail because the name exists.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({"/dev/zero", "/dev/zero: not a regular file"});
    cases.push_back({fifo, fifo + ": not a regular file"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // The checks run inside the child, so its exit code carries the verdict: 0 only if the
        // load failed, no events came back and the message matches exactly. The printed error
        // shows what was received instead.
        const T_ChildResult child = Child_Run([&] {
            std::vector<T_ScriptEvent> events;
            std::string error;
            const bool loaded = Script_Load(c.Path.c_str(), &events, &error);
            std::printf("%s\n", error.c_str());
            return !loaded && events.empty() && error == c.Error ? 0 : 1;
        });
        EXPECT_TRUE(child.Ok()) << child.Describe();
    }
    // Both names are removed at the end; where no FIFO was made, the first call just fails and its
    // result is ignored.
    std::remove(fifo.c_str());
    std::remove(sparse.c_str());
}

} // namespace
