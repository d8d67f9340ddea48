// The registered dialogs and bitmaps, for the resource script writer.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "win32/Win32Dialog.h"

struct T_RegisteredBitmap {
    unsigned Width, Height;
    std::vector<uint32_t> Pixels; // 0xAARRGGBB, top row first
};

const std::map<int, const T_DialogTemplate*>& Registry_Dialogs();
const std::map<int, T_RegisteredBitmap>& Registry_Bitmaps();
