// T_World_Time: a time of day, shared by the terrain's clock, the sky and the demo.
#pragma once

#include <cstdint>

struct T_World_Time {
    uint32_t Hour;   // 0..23
    uint32_t Minute; // 0..59
    uint32_t Second; // 0..59
};
static_assert(sizeof(T_World_Time) == 12, "T_World_Time layout");
