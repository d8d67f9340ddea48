// Input library over SDL2: DirectInput key codes against SDL scancodes.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include "input/Input.h"

namespace {

TEST(InputSdl, KeysOfTheDemoMapToTheirScancodes)
{
    struct {
        uint8_t Key;
        SDL_Scancode Scancode;
    } keys[] = {
        {1, SDL_SCANCODE_ESCAPE}, {17, SDL_SCANCODE_W},       {30, SDL_SCANCODE_A},       {31, SDL_SCANCODE_S},
        {32, SDL_SCANCODE_D},     {42, SDL_SCANCODE_LSHIFT},  {54, SDL_SCANCODE_RSHIFT},  {59, SDL_SCANCODE_F1},
        {60, SDL_SCANCODE_F2},    {61, SDL_SCANCODE_F3},      {88, SDL_SCANCODE_F12},     {200, SDL_SCANCODE_UP},
        {201, SDL_SCANCODE_PAGEUP}, {203, SDL_SCANCODE_LEFT}, {205, SDL_SCANCODE_RIGHT},  {208, SDL_SCANCODE_DOWN},
        {209, SDL_SCANCODE_PAGEDOWN},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(Input_ScancodeFromKey(k.Key), int(k.Scancode)) << int(k.Key);
        EXPECT_EQ(Input_KeyFromScancode(int(k.Scancode)), k.Key) << int(k.Key);
    }
}

TEST(InputSdl, EveryMappedKeyRoundTripsAndOutOfRangeCodesMapToNone)
{
    int mapped = 0;
    for (int key = 0; key < 256; key++) {
        const int scancode = Input_ScancodeFromKey(uint8_t(key));
        if (scancode == 0)
            continue;
        mapped++;
        EXPECT_EQ(Input_KeyFromScancode(scancode), key) << "two keys share scancode " << scancode;
        EXPECT_NE(Input_KeyName(uint8_t(key)), nullptr) << "a mapped key without a name: " << key;
    }
    EXPECT_GE(mapped, 100) << "the standard set of about 110 keys";
    for (int scancode : {-1, 0, int(SDL_NUM_SCANCODES), 100000})
        EXPECT_EQ(Input_KeyFromScancode(scancode), 0) << scancode;
    for (int key : {0x00, 0x54, 0xFF})
        EXPECT_EQ(Input_ScancodeFromKey(uint8_t(key)), 0) << key;
}

} // namespace
