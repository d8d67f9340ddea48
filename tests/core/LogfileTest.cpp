// CLogfile: open/append/close per message, recreation, closing line and failure paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Logfile.h"
#include "support/TempFolder.h"

namespace {

const std::string kFirstLine = "Constructor: Logfile initialized ... \n\n";
const std::string kClosingLine = "\nDestructor: Logfile complete";

// Each case runs in a fresh, empty folder of its own.
class LogfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TempFolder_Create("quenta-log");
        ASSERT_FALSE(folder.empty());
        path = (folder / "Render_Log.txt").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Read() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists() const { return std::filesystem::exists(path); }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(LogfileTest, PrintBeforeOpenWritesNothing)
{
    {
        CLogfile log;
        EXPECT_FALSE(log.Print("early %d\n", 1));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(LogfileTest, MessagesAppendAsFormattedAndCloseLineEndsTheFile)
{
    const std::string longPath(300, 'p');
    {
        CLogfile log;
        ASSERT_TRUE(log.Open(&path[0]));
        EXPECT_TRUE(log.Opened);
        EXPECT_EQ(log.File, nullptr) << "the file is held only during an operation";
        EXPECT_EQ(Read(), kFirstLine);
        EXPECT_TRUE(log.Print("Loading \"%s\" ... ", "World/100%done.dat"));
        EXPECT_TRUE(log.Print("okay\n"));
        EXPECT_TRUE(log.Print("%s|\n", longPath.c_str()));
        EXPECT_EQ(Read(), kFirstLine + "Loading \"World/100%done.dat\" ... okay\n" + longPath + "|\n")
            << "complete after each message, '%' kept, long messages whole";
        EXPECT_FALSE(log.Print(nullptr));
    }
    std::string text = Read();
    ASSERT_GE(text.size(), kClosingLine.size());
    EXPECT_EQ(text.substr(text.size() - kClosingLine.size()), kClosingLine);
}

TEST_F(LogfileTest, DeletedFileIsRecreatedByAppending)
{
    CLogfile log;
    ASSERT_TRUE(log.Open(&path[0]));
    EXPECT_TRUE(log.Print("before\n"));
    ASSERT_TRUE(std::filesystem::remove(path));
    EXPECT_TRUE(log.Print("after\n"));
    EXPECT_EQ(Read(), "after\n") << "appending creates the file, so no reinitialisation line";
}

TEST_F(LogfileTest, UnwritablePathFailsOpenAndSilencesPrint)
{
    std::string bad = (folder / "missing" / "log.txt").string();
    {
        CLogfile log;
        EXPECT_FALSE(log.Open(&bad[0]));
        EXPECT_FALSE(log.Opened);
        EXPECT_FALSE(log.Print("lost\n"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(LogfileTest, DisabledLogWritesNothing)
{
    {
        CLogfile log;
        ASSERT_TRUE(log.Open(&path[0]));
        log.Enabled = false;
        EXPECT_FALSE(log.Print("hidden\n"));
        EXPECT_EQ(Read(), kFirstLine);
    }
    EXPECT_EQ(Read(), kFirstLine + kClosingLine) << "the closing line is written whatever Enabled says";
}

TEST_F(LogfileTest, DeleteOnExitRemovesTheFile)
{
    {
        CLogfile log;
        log.DeleteOnExit = true;
        ASSERT_TRUE(log.Open(&path[0]));
        EXPECT_TRUE(log.Print("temporary\n"));
        EXPECT_TRUE(Exists());
    }
    EXPECT_FALSE(Exists());
}

// A cut path would name another file, one that may well exist.
TEST_F(LogfileTest, PathLongerThanItsBufferIsRefusedNotCut)
{
    std::filesystem::create_directories(folder / std::string(200, 'd'));
    std::string longPath = (folder / std::string(200, 'd') / std::string(200, 'f')).string();
    CLogfile log;
    EXPECT_FALSE(log.Open(&longPath[0]));
    EXPECT_FALSE(log.Print("line\n"));
    EXPECT_STREQ(log.Path, "");
    EXPECT_FALSE(std::filesystem::exists(longPath.substr(0, sizeof(log.Path) - 1)));
}

} // namespace
