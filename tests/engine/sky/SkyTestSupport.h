// Shared pieces of the sky tests: renderers on the recording and the off-screen device, generated textures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/Logfile.h"
#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"

inline D3DDISPLAYMODE Test_Mode(unsigned width = 800, unsigned height = 600)
{
    return {width, height, 60, D3DFMT_X8R8G8B8};
}

// A file name of the running test: CTest runs the cases of one folder in parallel processes.
inline std::string Test_File(const std::string& name)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() + "_" + name : name;
}

// A renderer on the recording device; Device() is null when it could not start.
struct T_RecordingRenderer {
    CDX dx;
    T_RecordingRenderer()
    {
        dx.Device_UseRecording(true);
        dx.Device_Init(nullptr, 0, Test_Mode(), false, false, 0);
    }
    CRecordingDevice* Device() { return static_cast<CRecordingDevice*>(dx.D3DDevice); }
};

// A recording device whose vertex buffers cannot be created.
class CNoBufferDevice : public CRecordingDevice {
public:
    HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** buffer, HANDLE*) override
    {
        if (buffer)
            *buffer = nullptr;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
};

// Runs action() with the renderer's log going to logPath; returns what was logged.
inline std::string Test_Logged(T_RecordingRenderer& renderer, const char* logPath, const std::function<void()>& action)
{
    CLogfile log;
    char path[260];
    snprintf(path, sizeof(path), "%s", logPath);
    if (!log.Open(path))
        return "cannot open the log";
    renderer.dx.Logfile = &log;
    action();
    renderer.dx.Logfile = nullptr;
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs create() while the renderer's device refuses vertex buffers; returns what was logged.
inline std::string Test_WithoutBuffers(T_RecordingRenderer& renderer, const char* logPath,
                                       const std::function<void()>& create)
{
    CNoBufferDevice* failing = new CNoBufferDevice;
    IDirect3DDevice9* real = renderer.dx.D3DDevice;
    renderer.dx.D3DDevice = failing;
    const std::string text = Test_Logged(renderer, logPath, create);
    renderer.dx.D3DDevice = real;
    failing->Release();
    return text;
}

// Writes an uncompressed 32-bit TGA (top row first) with pixels from texel(x, y) = 0xAARRGGBB.
inline bool Test_WriteTGA(const std::string& path, unsigned width, unsigned height,
                          const std::function<uint32_t(unsigned, unsigned)>& texel)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8),
                                uint8_t(height), uint8_t(height >> 8), 32, 0x28};
    fwrite(header, 1, sizeof(header), f);
    for (unsigned y = 0; y < height; y++)
        for (unsigned x = 0; x < width; x++) {
            const uint32_t c = texel(x, y);
            const uint8_t bgra[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
            fwrite(bgra, 1, 4, f);
        }
    return fclose(f) == 0;
}

// A round white sprite whose alpha falls from peakAlpha at the centre to 0 at the rim.
inline uint32_t Test_RoundSprite(unsigned x, unsigned y, unsigned size, unsigned peakAlpha)
{
    const double r = size / 2.0;
    const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
    const double a = d >= 1.0 ? 0.0 : peakAlpha * (1.0 - d);
    return uint32_t(a) << 24 | 0xFFFFFF;
}

inline int Test_Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Largest difference of the red, green and blue channels.
inline int Test_ColorDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(Test_Channel(a, shift) - Test_Channel(b, shift)));
    return d;
}

inline int Test_Brightness(uint32_t argb)
{
    return Test_Channel(argb, 16) + Test_Channel(argb, 8) + Test_Channel(argb, 0);
}
