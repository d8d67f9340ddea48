// The object list reader: counts, comments and blank lines before the name, quotes, and damaged lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ObjectList.h"
#include "support/Posix.h"

namespace {

// The outcome of one List_Read call; Items and Log are filled even when Ok is false, which the
// damaged lists rely on.
struct T_Read {
    bool Ok = false;
    std::vector<T_ObjectListItem> Items;
    std::string Log; // what the reader logged after the log's first line
};

// Runs the reader on text held in memory and collects its result, items and log. The log file is
// named after the running test, so tests do not share one, but repeated calls within a test use
// the same path.
T_Read List_Read(const std::string& text)
{
    const std::string logPath = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log";
    T_Read read;
    {
        // The enclosing block ends the log's life before the file is read back, so what its
        // destructor still writes is in the file by then.
        CLogfile log;
        // Open gets a writable, terminated copy, since the string's own characters are const here.
        std::vector<char> path(logPath.begin(), logPath.end());
        path.push_back('\0');
        log.Open(path.data());
        // Mode "r" only reads, so casting away const does not lead to a write into the caller's
        // text.
        FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        read.Ok = ObjectList_Read(file, "ObjList.dat", &read.Items, &log);
        std::fclose(file);
    }
    std::ifstream in(logPath);
    std::string first;
    // Dropped so that Log holds only what came after the log's opening line.
    std::getline(in, first);
    std::stringstream rest;
    rest << in.rdbuf();
    read.Log = rest.str();
    return read;
}

// Joins the names with "|" so that one comparison checks both their number and their order.
std::string Names(const std::vector<T_ObjectListItem>& items)
{
    std::string names;
    for (const T_ObjectListItem& item : items)
        names += std::string(names.empty() ? "" : "|") + item.Name;
    return names;
}

} // namespace

TEST(ObjectList, ReadsCountPositionRotationAndTheNameAfterCommentsAndBlankLines)
{
    // The second object's numbers are split as "1 2" and "3 4 5 6", which makes its position 1 2 3
    // and its rotation 4 5 6. Its "\r\n" line counts as blank.
    const T_Read read = List_Read("2\n"
                                  "10.5 99 20.25\n"
                                  "0 1.5 -0.25// the rest of the rotation line, a comment\n"
                                  "// a comment\n"
                                  "\n"
                                  "/also a comment: only the first character counts\n"
                                  "\"pine.obj\"\n"
                                  "  1 2\n3 4 5 6\n"
                                  "\r\n"
                                  "\"rock_small.obj\"\r\n");
    ASSERT_TRUE(read.Ok) << read.Log;
    ASSERT_EQ(read.Items.size(), 2u);
    EXPECT_FLOAT_EQ(read.Items[0].Position.x, 10.5f);
    EXPECT_FLOAT_EQ(read.Items[0].Position.y, 99.0f);
    EXPECT_FLOAT_EQ(read.Items[0].Position.z, 20.25f);
    EXPECT_FLOAT_EQ(read.Items[0].Rotation.y, 1.5f);
    EXPECT_FLOAT_EQ(read.Items[0].Rotation.z, -0.25f);
    EXPECT_FLOAT_EQ(read.Items[1].Position.z, 3.0f) << "numbers are read across line ends";
    EXPECT_FLOAT_EQ(read.Items[1].Rotation.z, 6.0f);
    EXPECT_EQ(Names(read.Items), "pine.obj|rock_small.obj");
    EXPECT_EQ(read.Log.find("Object list"), std::string::npos) << read.Log;
}

TEST(ObjectList, NameIsEveryCharacterButQuotesUpToTheSecondQuote)
{
    // Quotes are dropped and the second one ends the name; with fewer than two, the line end does.
    // In the last row the second quote follows at once, and the empty name still makes an object.
    const struct {
        const char* Line;
        const char* Name;
    } cases[] = {
        {"\"oak.obj\"", "oak.obj"},
        {"\"oak.obj\" trailing words", "oak.obj"},
        {"lead\"oak.obj\"", "leadoak.obj"},      // characters before the first quote belong to the name
        {"\"no closing quote", "no closing quote"}, // up to the line end
        {"bare name.obj", "bare name.obj"},
        {"\"\"", ""},
    };
    for (const auto& c : cases) {
        const T_Read read = List_Read("1\n0 0 0\n0 0 0\n" + std::string(c.Line) + "\n");
        ASSERT_TRUE(read.Ok) << c.Line;
        ASSERT_EQ(read.Items.size(), 1u) << c.Line;
        EXPECT_STREQ(read.Items[0].Name, c.Name) << c.Line;
    }
}

TEST(ObjectList, CountZeroReadsNothingAndStopsThere)
{
    // A complete object follows the count, so the empty result comes from the 0 and not from a
    // lack of data.
    const T_Read read = List_Read("0\n1 2 3\n4 5 6\n\"ignored.obj\"\n");
    EXPECT_TRUE(read.Ok);
    EXPECT_TRUE(read.Items.empty());
}

// A damaged list keeps what was read before the fault and says where it stopped.
TEST(ObjectList, DamagedListsKeepWhatWasReadAndLogTheFault)
{
    // An object counts only once its position, rotation and name are all read: the fourth row has
    // a second position but keeps one item. The count 4294967295 is the largest 32-bit value, and
    // the list still ends after the one object present. In the last row the message quotes
    // bad.obj, so the finite check comes after the name is read.
    const struct {
        const char* Text;
        size_t Items;
        const char* Logged;
    } cases[] = {
        {"", 0, "no object count"},
        {"// comments may not stand before the count\n1\n", 0, "no object count"},
        {"3\n1 2 3\n4 5 6\n\"a.obj\"\n", 1, "ends after 1 of 3 objects"},
        {"2\n1 2 3\n4 5 6\n\"a.obj\"\n7 8 9\n", 1, "ends after 1 of 2 objects"},
        {"1\n1 2 3\n// a comment between position and rotation stops the list\n4 5 6\n\"a.obj\"\n", 0,
         "ends after 0 of 1 objects"},
        {"1\n1 2 3\n4 5 6\n// the name line is missing\n\n", 0, "ends after 0 of 1 objects"},
        {"4294967295\n1 2 3\n4 5 6\n\"a.obj\"\n", 1, "ends after 1 of 4294967295 objects"},
        {"2\nnan 0 0\n0 0 0\n\"bad.obj\"\n1 2 3\n0 inf 0\n\"worse.obj\"\n", 0, "(bad.obj): position or rotation not finite"},
    };
    for (const auto& c : cases) {
        const T_Read read = List_Read(c.Text);
        EXPECT_EQ(read.Items.size(), c.Items) << c.Text;
        EXPECT_NE(read.Log.find(c.Logged), std::string::npos) << c.Text << "\nlogged: " << read.Log;
        EXPECT_NE(read.Log.find("ObjList.dat"), std::string::npos) << "the log names the file";
    }
}

// A name line is read up to 254 characters; the rest of a longer one is skipped so the next object
// still reads.
TEST(ObjectList, LongNameLinesAreCutAtTheLineLimitAndTheNextObjectStillReads)
{
    // Has no quotes, so all 254 characters of the line belong to the name.
    const std::string exact(OBJECTLIST_LINE_CHARS, 'e');
    // 294 letters and two quotes make a line of 296 characters. The first 254 are used, and the
    // other 42 must be skipped, or they would be taken for the next object's position.
    const std::string longer(OBJECTLIST_LINE_CHARS + 40, 'l');
    const T_Read read = List_Read("3\n0 0 0\n0 0 0\n" + exact + "\n1 1 1\n1 1 1\n\"" + longer + "\"\n2 2 2\n2 2 2\n\"next.obj\"\n");
    ASSERT_TRUE(read.Ok) << read.Log;
    ASSERT_EQ(read.Items.size(), 3u);
    EXPECT_EQ(std::string(read.Items[0].Name), exact) << "254 characters are not cut";
    EXPECT_EQ(std::string(read.Items[1].Name), std::string(OBJECTLIST_LINE_CHARS - 1, 'l'))
        << "the opening quote and 253 characters";
    EXPECT_STREQ(read.Items[2].Name, "next.obj");
    EXPECT_FLOAT_EQ(read.Items[2].Position.x, 2.0f);
    // Objects are numbered from 0 in the log, so "object 1" is the second one, the long line.
    EXPECT_NE(read.Log.find("object 1: name line longer than 254 characters"), std::string::npos) << read.Log;
    EXPECT_EQ(read.Log.find("object 0"), std::string::npos) << read.Log;
}
