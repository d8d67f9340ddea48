// A hidden SDL window with an OpenGL 2.1 compatibility context for the OpenGL device tests, plus pixel helpers.
#pragma once

#include "d3d9/GLDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One GL context for the whole test program (made on first use, current on this thread).
bool GLTest_ContextReady();

// A 64x64 OpenGL device, cleared to opaque black, with helpers to draw and read pixels.
class GLDeviceTest : public ::testing::Test {
protected:
    static constexpr unsigned SIZE = 64;
    void SetUp() override;
    void TearDown() override;

    void Clear(D3DCOLOR colour = 0xFF000000);
    // Presents and reads the frame back; Pixel is 0xAARRGGBB at (x, y) from the top left.
    void Frame_Read();
    uint32_t Pixel(unsigned x, unsigned y) const { return m_Pixels[static_cast<size_t>(y) * SIZE + x]; }
    // Counts the pixels of a row or column whose colour is within 3 per channel of the given one.
    unsigned Row_Count(unsigned y, uint32_t rgb) const;
    unsigned Column_Count(unsigned x, uint32_t rgb) const;
    bool Png_Save(const std::string& path) const;

    // An orthographic projection of -1..1 in x and y, depth 0..1 for z 0..1.
    void Projection_Ortho();
    // A left-handed perspective projection: fov in radians, aspect 1.
    void Projection_Perspective(float fov, float zn, float zf);

    std::unique_ptr<CGLDevice> Device;
    std::vector<uint32_t> m_Pixels;
};

// Colour within tolerance per channel (alpha ignored unless checkAlpha).
::testing::AssertionResult Colour_Near(uint32_t actual, uint32_t expected, int tolerance = 3, bool checkAlpha = false);
// 0xFFRRGGBB from channel values 0..1 (rounded, clamped).
uint32_t Colour_Make(float r, float g, float b);

struct T_PDVertex {
    float x, y, z;
    D3DCOLOR colour;
};
constexpr DWORD FVF_PD = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Two triangles covering x0..x1, y0..y1 at depth z, wound clockwise as seen on screen (a front face).
void Quad_Draw(IDirect3DDevice9* dev, float x0, float y0, float x1, float y1, float z, D3DCOLOR colour);
