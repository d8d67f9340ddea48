// Render-state values that carry a float (fog start and end, point sizes) travel as its bits.
#pragma once

#include "d3d9/d3d9.h"

inline DWORD D3D_FloatBits(float f)
{
    union {
        float f;
        DWORD d;
    } u;
    u.f = f;
    return u.d;
}
inline float D3D_BitsFloat(DWORD d)
{
    union {
        float f;
        DWORD d;
    } u;
    u.d = d;
    return u.f;
}
