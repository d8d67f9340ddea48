// COutdoor: the world clock, recomputed from the real time since it was last set.
#include "outdoor/Outdoor.h"
#include "win32/Win32Core.h"

void COutdoor::World_Time_Set(T_World_Time* time)
{
    if (!time)
        return;
    TimeStartTick = GetTickCount();
    WorldTime = TimeStart = *time;
}

void COutdoor::World_Time_Get(T_World_Time* time)
{
    if (time)
        *time = WorldTime;
}

void COutdoor::World_Time_SetDayInSec(int seconds)
{
    TimeStartTick = GetTickCount();
    TimeStart = WorldTime;
    DayInSec = seconds;
}

void COutdoor::World_Time_Update()
{
    const uint32_t elapsed = GetTickCount() - TimeStartTick; // unsigned: right across a counter wrap
    // A day of 0 or fewer seconds has no speed: the clock stands, as for a day longer than 86400 s.
    const uint64_t speed = DayInSec > 0 ? uint64_t(86400 / DayInSec) : 0;
    const uint64_t simulated = speed * elapsed / 1000;
    uint64_t hours = simulated / 3600;
    const uint64_t rest = simulated - 3600 * hours;
    uint64_t minutes = rest / 60;
    uint64_t second = TimeStart.Second + (rest - 60 * minutes);
    if (second > 59) {
        second -= 60;
        minutes += 1;
    }
    uint64_t minute = TimeStart.Minute + minutes;
    if (minute > 59) {
        minute -= 60;
        hours += 1;
    }
    WorldTime.Hour = uint32_t((TimeStart.Hour + hours) % 24);
    WorldTime.Minute = uint32_t(minute);
    WorldTime.Second = uint32_t(second);
}
