// Input library: DirectInput key codes against SDL scancodes, the keyboard state of ReadKeyb and the
// relative mouse reading.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include "input/Input.h"

namespace {

TEST(Input, KeysOfTheDemoMapToTheirScancodes)
{
    struct {
        uint8_t Key;
        SDL_Scancode Scancode;
        const char* Name;
    } keys[] = {
        {1, SDL_SCANCODE_ESCAPE, "ESCAPE"}, {17, SDL_SCANCODE_W, "W"},        {30, SDL_SCANCODE_A, "A"},
        {31, SDL_SCANCODE_S, "S"},          {32, SDL_SCANCODE_D, "D"},        {42, SDL_SCANCODE_LSHIFT, "LSHIFT"},
        {54, SDL_SCANCODE_RSHIFT, "RSHIFT"}, {59, SDL_SCANCODE_F1, "F1"},      {60, SDL_SCANCODE_F2, "F2"},
        {61, SDL_SCANCODE_F3, "F3"},        {88, SDL_SCANCODE_F12, "F12"},    {200, SDL_SCANCODE_UP, "UP"},
        {201, SDL_SCANCODE_PAGEUP, "PRIOR"}, {203, SDL_SCANCODE_LEFT, "LEFT"}, {205, SDL_SCANCODE_RIGHT, "RIGHT"},
        {208, SDL_SCANCODE_DOWN, "DOWN"},   {209, SDL_SCANCODE_PAGEDOWN, "NEXT"},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(Input_ScancodeFromKey(k.Key), int(k.Scancode)) << k.Name;
        EXPECT_EQ(Input_KeyFromScancode(int(k.Scancode)), k.Key) << k.Name;
        EXPECT_EQ(Input_KeyFromName(k.Name), k.Key) << k.Name;
        EXPECT_STREQ(Input_KeyName(k.Key), k.Name);
    }
    EXPECT_EQ(Input_KeyFromName("dik_escape"), DIK_ESCAPE) << "names in any case, DIK_ prefix allowed";
}

TEST(Input, EveryMappedKeyRoundTripsAndOutOfRangeCodesMapToNone)
{
    int mapped = 0;
    for (int key = 0; key < 256; key++) {
        const int scancode = Input_ScancodeFromKey(uint8_t(key));
        if (scancode == 0)
            continue;
        mapped++;
        EXPECT_EQ(Input_KeyFromScancode(scancode), key) << "two keys share scancode " << scancode;
    }
    EXPECT_GE(mapped, 100) << "the standard set of about 110 keys";
    for (int scancode : {-1, 0, int(SDL_NUM_SCANCODES), 100000})
        EXPECT_EQ(Input_KeyFromScancode(scancode), 0) << scancode;
    for (int key : {0x00, 0x54, 0xFF})
        EXPECT_EQ(Input_ScancodeFromKey(uint8_t(key)), 0) << key;
    EXPECT_EQ(Input_KeyFromName("NOKEY"), 0);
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
