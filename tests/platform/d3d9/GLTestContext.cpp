// A hidden SDL window with an OpenGL 2.1 compatibility context for the OpenGL device tests, plus pixel helpers.
#include "GLTestContext.h"

#include <SDL.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
struct T_Context {
    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    bool Ready = false;
    T_Context()
    {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        Window = SDL_CreateWindow("d3d9 test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (Window)
            Context = SDL_GL_CreateContext(Window);
        Ready = Context && SDL_GL_MakeCurrent(Window, Context) == 0;
    }
    // No teardown: unloading the GL driver at exit would hide its own allocations from the leak checker's
    // suppressions (their frames turn into unknown modules).
};

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
} // namespace

bool GLTest_ContextReady()
{
    static T_Context context;
    return context.Ready;
}

::testing::AssertionResult Colour_Near(uint32_t actual, uint32_t expected, int tolerance, bool checkAlpha)
{
    for (int shift = checkAlpha ? 24 : 16; shift >= 0; shift -= 8)
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof(text), "0x%08X is not 0x%08X within %d", actual, expected, tolerance);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

uint32_t Colour_Make(float r, float g, float b)
{
    auto c = [](float v) { return static_cast<uint32_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

void Quad_Draw(IDirect3DDevice9* dev, float x0, float y0, float x1, float y1, float z, D3DCOLOR colour)
{
    // y up: (x0, y1) is the top left. Clockwise on screen: top left, top right, bottom right, ...
    const T_PDVertex v[6] = {{x0, y1, z, colour}, {x1, y1, z, colour}, {x1, y0, z, colour},
                             {x0, y1, z, colour}, {x1, y0, z, colour}, {x0, y0, z, colour}};
    dev->SetFVF(FVF_PD);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(T_PDVertex));
}

void GLDeviceTest::SetUp()
{
    if (!GLTest_ContextReady())
        GTEST_SKIP() << "no OpenGL context available";
    Device = std::make_unique<CGLDevice>(SIZE, SIZE, 1);
    ASSERT_TRUE(Device->IsValid());
    Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    Clear();
}

void GLDeviceTest::TearDown() { Device.reset(); }

void GLDeviceTest::Clear(D3DCOLOR colour)
{
    Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
}

void GLDeviceTest::Frame_Read()
{
    Device->Present(nullptr, nullptr, nullptr, nullptr);
    m_Pixels.assign(SIZE * SIZE, 0);
    ASSERT_TRUE(Device->ReadPixels(m_Pixels.data()));
}

unsigned GLDeviceTest::Row_Count(unsigned y, uint32_t rgb) const
{
    unsigned n = 0;
    for (unsigned x = 0; x < SIZE; ++x)
        n += static_cast<bool>(Colour_Near(Pixel(x, y), rgb));
    return n;
}

unsigned GLDeviceTest::Column_Count(unsigned x, uint32_t rgb) const
{
    unsigned n = 0;
    for (unsigned y = 0; y < SIZE; ++y)
        n += static_cast<bool>(Colour_Near(Pixel(x, y), rgb));
    return n;
}

bool GLDeviceTest::Png_Save(const std::string& path) const
{
    std::vector<uint8_t> rgba(m_Pixels.size() * 4);
    for (size_t i = 0; i < m_Pixels.size(); ++i) {
        rgba[4 * i + 0] = static_cast<uint8_t>(m_Pixels[i] >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(m_Pixels[i] >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(m_Pixels[i]);
        rgba[4 * i + 3] = 255;
    }
    return stbi_write_png(path.c_str(), SIZE, SIZE, 4, rgba.data(), SIZE * 4) != 0;
}

void GLDeviceTest::Projection_Ortho()
{
    D3DMATRIX p = Matrix_Identity(); // x, y -1..1 stay, z 0..1 stays
    Device->SetTransform(D3DTS_PROJECTION, &p);
}

void GLDeviceTest::Projection_Perspective(float fov, float zn, float zf)
{
    D3DMATRIX p{};
    const float yScale = 1.0f / std::tan(fov / 2);
    p._11 = yScale;
    p._22 = yScale;
    p._33 = zf / (zf - zn);
    p._34 = 1.0f;
    p._43 = -zn * zf / (zf - zn);
    Device->SetTransform(D3DTS_PROJECTION, &p);
}
