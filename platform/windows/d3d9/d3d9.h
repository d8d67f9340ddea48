// Direct3D 9 on Windows: the system's own header (MinGW-w64's d3d9.h) and the few names the Linux
// device layer adds beside it, with the same values.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include <d3d9.h>

constexpr unsigned D3DRS_STATE_COUNT = 256; // render state values lie below this
constexpr unsigned D3DTSS_STATE_COUNT = 33;
constexpr unsigned D3DSAMP_STATE_COUNT = 14;
constexpr unsigned D3DMAXTEXTURESTAGES = 8;

#include "d3d9/detail/D3D9FloatBits.h"
