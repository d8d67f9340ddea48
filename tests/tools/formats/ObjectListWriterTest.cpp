// Object-list writer: what it writes reads back through the demo's grammar; names it cannot carry are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/ObjectListWriter.h"
#include "tools/ObjectListReader.h"

namespace {

// The text through the demo's grammar, by way of a file.
bool ObjectList_Read(const std::string& text, std::vector<T_ReadObject>& objects)
{
    // ctest runs every case as its own process in one folder: one file name per case.
    const std::string path = std::string("objlist-") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    bool ok = ObjectList_ReadFile(path.c_str(), objects);
    std::remove(path.c_str());
    return ok;
}

T_ObjectListEntry Entry(float x, const char* skin)
{
    T_ObjectListEntry e;
    e.Position = {x, 99.0f, x * 2.0f};
    e.Rotation = {0.25f, x / 10.0f, -0.5f};
    e.Skin = skin;
    return e;
}

} // namespace

TEST(ObjectListWriter, CommentsAndBlankLinesReadBackThroughTheDemoGrammar)
{
    std::vector<T_ObjectListEntry> entries = {Entry(1.0f, "pine.obj"), Entry(2.5f, "house.obj"),
                                              Entry(-3.0f, "rock small.obj"), Entry(4.0f, "a/b.obj")};
    entries[0].Comments = {"first object", "/ already starts with a slash"};
    entries[1].BlankLine = true;
    entries[2].Comments = {""};
    entries[2].BlankLine = true;
    std::string text = ObjectList_Format(entries);
    ASSERT_FALSE(text.empty());

    std::vector<T_ReadObject> read;
    ASSERT_TRUE(ObjectList_Read(text, read));
    ASSERT_EQ(read.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(read[i].Name, entries[i].Skin) << i;
        EXPECT_FLOAT_EQ(read[i].Position.x, entries[i].Position.x);
        EXPECT_FLOAT_EQ(read[i].Position.z, entries[i].Position.z);
        EXPECT_FLOAT_EQ(read[i].Rotation.y, entries[i].Rotation.y);
        EXPECT_FLOAT_EQ(read[i].Rotation.z, entries[i].Rotation.z);
    }
    // The height is written (the reader ignores it); nothing but name lines follows a rotation's
    // comments, and nothing stands between the count and the first position.
    EXPECT_FLOAT_EQ(read[0].Position.y, 99.0f);
    EXPECT_EQ(text.compare(0, 2, "4\n"), 0);
    EXPECT_NE(text.find("\n// first object\n"), std::string::npos);
}

TEST(ObjectListWriter, EmptyListIsAZeroCount)
{
    std::vector<T_ReadObject> read;
    EXPECT_EQ(ObjectList_Format({}), "0\n");
    EXPECT_TRUE(ObjectList_Read("0\n", read));
    EXPECT_TRUE(read.empty());
}

TEST(ObjectListWriter, LongestNameThatFitsALineReadsBackWhole)
{
    // 251 characters, two quotes and the line end fill the reader's 254.
    std::string longest(251, 'n');
    std::vector<T_ReadObject> read;
    ASSERT_TRUE(ObjectList_Read(ObjectList_Format({Entry(1.0f, longest.c_str())}), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Name, longest);
}

TEST(ObjectListWriter, RefusesWhatTheReaderCannotTakeBack)
{
    struct Case {
        const char* Why;
        T_ObjectListEntry Entry;
    };
    std::vector<Case> cases = {
        {"empty name", Entry(1.0f, "")},
        {"quote in the name", Entry(1.0f, "a\"b.obj")},
        {"line end in the name", Entry(1.0f, "a\nb.obj")},
        {"name longer than a line", Entry(1.0f, std::string(252, 'n').c_str())},
        {"line end in a comment", Entry(1.0f, "ok.obj")},
        {"comment longer than a line", Entry(1.0f, "ok.obj")},
    };
    cases[4].Entry.Comments = {"two\nlines"};
    cases[5].Entry.Comments = {std::string(251, 'c')};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(ObjectList_Format({Entry(0.0f, "fine.obj"), c.Entry}, &error).empty()) << c.Why;
        EXPECT_NE(error.find("object 1"), std::string::npos) << c.Why << ": " << error;
        EXPECT_FALSE(ObjectList_Write("objlist-refused.dat", {c.Entry})) << c.Why;
    }
    EXPECT_EQ(std::fopen("objlist-refused.dat", "rb"), nullptr);
}
