// Input library, on every platform: the key names, the keyboard state of ReadKeyb and the relative
// mouse reading, driven by scripted input.
#include <gtest/gtest.h>

#include "input/Input.h"

namespace {

TEST(Input, KeysOfTheDemoHaveTheirDirectInputCodesAndNames)
{
    struct {
        uint8_t Key;
        const char* Name;
    } keys[] = {
        {1, "ESCAPE"}, {17, "W"},  {30, "A"},  {31, "S"},   {32, "D"},      {42, "LSHIFT"}, {54, "RSHIFT"},
        {59, "F1"},    {60, "F2"}, {61, "F3"}, {88, "F12"}, {200, "UP"},    {201, "PRIOR"}, {203, "LEFT"},
        {205, "RIGHT"}, {208, "DOWN"}, {209, "NEXT"},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(Input_KeyFromName(k.Name), k.Key) << k.Name;
        EXPECT_STREQ(Input_KeyName(k.Key), k.Name);
    }
    EXPECT_EQ(Input_KeyFromName("dik_escape"), DIK_ESCAPE) << "names in any case, DIK_ prefix allowed";
}

TEST(Input, EveryNamedKeyRoundTripsAndUnknownOnesHaveNone)
{
    int named = 0;
    for (int key = 0; key < 256; key++) {
        const char* name = Input_KeyName(uint8_t(key));
        if (!name)
            continue;
        named++;
        EXPECT_EQ(Input_KeyFromName(name), key) << "two keys share the name " << name;
    }
    EXPECT_GE(named, 100) << "the standard set of about 110 keys";
    for (int key : {0x00, 0x54, 0xFF})
        EXPECT_EQ(Input_KeyName(uint8_t(key)), nullptr) << key;
    EXPECT_EQ(Input_KeyFromName("NOKEY"), 0);
    EXPECT_EQ(Input_KeyFromName(""), 0);
    EXPECT_EQ(Input_KeyFromName(nullptr), 0);
    EXPECT_FALSE(KeyPush(0xFF));
}

TEST(Input, KeyPushAnswersFromTheLastReadKeyb)
{
    ASSERT_EQ(Init_DInput(nullptr, nullptr), 1);
    ASSERT_TRUE(Input_InjectKey(DIK_W, true));
    EXPECT_FALSE(KeyPush(DIK_W)) << "not read yet";
    ReadKeyb();
    EXPECT_TRUE(KeyPush(DIK_W));
    EXPECT_FALSE(KeyPush(DIK_S));
    ASSERT_TRUE(Input_InjectKey(DIK_W, false));
    ASSERT_TRUE(Input_InjectKey(DIK_S, true));
    EXPECT_TRUE(KeyPush(DIK_W)) << "the state stays that of the last read";
    ReadKeyb();
    EXPECT_FALSE(KeyPush(DIK_W));
    EXPECT_TRUE(KeyPush(DIK_S));
    Close_DInput();
    ReadKeyb();
    EXPECT_FALSE(KeyPush(DIK_S)) << "closing forgets the keys";
    EXPECT_FALSE(Input_InjectKey(0x54, true)) << "a code without a key";
}

TEST(Input, MousePosIsTheMovementSinceThePreviousRead)
{
    ASSERT_EQ(Init_DInput(nullptr, nullptr), 1);
    Read_MousePosRelSC(400, 300); // centre
    struct {
        int MoveX, MoveY; // -1: no movement before the read
        long DeltaX, DeltaY;
    } steps[] = {{500, 350, 100, 50}, {-1, -1, 0, 0}, {390, 310, -10, 10}, {400, 300, 0, 0}};
    for (const auto& s : steps) {
        if (s.MoveX >= 0) {
            ASSERT_TRUE(Input_InjectMouseMove(s.MoveX, s.MoveY));
        }
        Read_MousePosRelSC(400, 300);
        EXPECT_EQ(MousePos.x, s.DeltaX);
        EXPECT_EQ(MousePos.y, s.DeltaY);
    }
    Close_DInput();
}

} // namespace
