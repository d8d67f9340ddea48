// World clock: readings from the manual tick count, carries, wrap, speed and the stopped clock.
#include "OutdoorFixtures.h"
#include "win32/Win32Core.h"

namespace {

struct ClockCase {
    const char* name;
    T_World_Time start;
    int dayInSec;
    DWORD startTick, advanceMs;
    T_World_Time expected;
};

class WorldTime : public ::testing::Test {
protected:
    void TearDown() override { Shim_SetManualClock(false); }
};

TEST_F(WorldTime, ReadingsAreTheStartPlusTheSimulatedTimeElapsed)
{
    const ClockCase cases[] = {
        {"an hour in 150 s", {12, 0, 0}, 3600, 5000, 150000, {13, 0, 0}},
        {"past midnight", {23, 59, 30}, 86400, 0, 45000, {0, 0, 15}},
        {"second carries into the minute", {10, 4, 50}, 86400, 0, 20000, {10, 5, 10}},
        {"minute carries into the hour", {10, 59, 50}, 86400, 0, 20000, {11, 0, 10}},
        {"speed 86 for a day of 1000 s", {0, 0, 0}, 1000, 0, 10000, {0, 14, 20}},
        {"tick counter wraps", {6, 0, 0}, 86400, 0xFFFFF000u, 0x2000, {6, 0, 8}},
        {"day longer than 86400 s", {8, 30, 0}, 100000, 0, 1000000, {8, 30, 0}},
        {"day of 0 s", {8, 30, 0}, 0, 0, 1000000, {8, 30, 0}},
        {"negative day", {8, 30, 0}, -10, 0, 1000000, {8, 30, 0}},
        {"two days and a bit at speed 8640", {1, 2, 3}, 10, 0, 20500, {1, 2, 3 + 4320}},
    };
    for (const ClockCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        Shim_SetManualClock(true, cc.startTick);
        COutdoor terrain;
        terrain.DayInSec = cc.dayInSec;
        T_World_Time start = cc.start;
        terrain.World_Time_Set(&start);
        EXPECT_EQ(terrain.TimeStartTick, cc.startTick);
        Shim_AdvanceClock(cc.advanceMs);
        terrain.World_Time_Update();
        T_World_Time now{};
        terrain.World_Time_Get(&now);
        const uint32_t expectedSeconds = (cc.expected.Hour * 3600 + cc.expected.Minute * 60 + cc.expected.Second) % 86400;
        EXPECT_EQ(now.Hour * 3600 + now.Minute * 60 + now.Second, expectedSeconds)
            << now.Hour << ":" << now.Minute << ":" << now.Second;
        EXPECT_LT(now.Minute, 60u);
        EXPECT_LT(now.Second, 60u);
        terrain.World_Time_Update(); // same millisecond: same reading
        EXPECT_EQ(terrain.WorldTime.Second, now.Second);
    }
}

TEST_F(WorldTime, ANewDayLengthRestartsFromTheLastReading)
{
    Shim_SetManualClock(true, 1000);
    COutdoor terrain;
    EXPECT_EQ(terrain.DayInSec, 3600);
    T_World_Time start{18, 20, 0};
    terrain.World_Time_Set(&start);
    Shim_AdvanceClock(10000); // not read by an update: not counted
    terrain.World_Time_SetDayInSec(10);
    EXPECT_EQ(terrain.TimeStartTick, 11000u);
    Shim_AdvanceClock(1000); // 8640 simulated seconds: 2 h 24 min
    terrain.World_Time_Update();
    EXPECT_EQ(terrain.WorldTime.Hour, 20u);
    EXPECT_EQ(terrain.WorldTime.Minute, 44u);
    EXPECT_EQ(terrain.WorldTime.Second, 0u);
}

} // namespace

namespace {

TEST(LightOfTheHour, ColoursBlendFromThisHourToTheNextTruncatingTowardZero)
{
    COutdoor terrain;
    const struct { uint32_t hour, minute, color; } defaults[] = {
        {0, 0, 0x505050},  {6, 0, 0x505050},  {6, 30, 0x5C5C5C}, {6, 59, 0x686868}, {7, 30, 0x848484},
        {7, 59, 0xA0A0A0}, {12, 0, 0xA0A0A0}, {20, 30, 0x848484}, {20, 59, 0x686868}, {21, 59, 0x505050},
    };
    for (const auto& tc : defaults) {
        terrain.WorldTime = {tc.hour, tc.minute, 0};
        terrain.Set_SunLight();
        EXPECT_EQ(terrain.LightColor, tc.color) << tc.hour << ":" << tc.minute;
    }
    // The last hour blends into hour 0.
    terrain.LightColors[23] = 0x102030;
    terrain.LightColors[0] = 0x405060;
    const struct { uint32_t minute, color; } lastHour[] = {{0, 0x102030}, {30, 0x283848}, {59, 0x405060}};
    for (const auto& tc : lastHour) {
        terrain.WorldTime = {23, tc.minute, 0};
        terrain.Set_SunLight();
        EXPECT_EQ(terrain.LightColor, tc.color) << "23:" << tc.minute;
    }
    terrain.WorldTime = {47, 75, 0}; // a reading set from outside: hour taken modulo 24, minute at most 59
    terrain.Set_SunLight();
    EXPECT_EQ(terrain.LightColor, 0x405060u);
}

} // namespace
