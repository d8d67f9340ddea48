// CRain on the recording device: the tables Init builds, drop motion and respawn, the two draws and their states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SkyTestSupport.h"
#include "core/Math3D.h"
#include "sky/Rain.h"

namespace {

T_Vector3D Trail(const CRain& rain, int i) { return {rain.Drops[2 * i].x, rain.Drops[2 * i].y, rain.Drops[2 * i].z}; }
T_Vector3D Lead(const CRain& rain, int i)
{
    return {rain.Drops[2 * i + 1].x, rain.Drops[2 * i + 1].y, rain.Drops[2 * i + 1].z};
}

// Every drop is a line of DropLength along Direction (to float precision of positions far from the origin).
void ExpectDropShapes(const CRain& rain)
{
    for (int i = 0; i < rain.DropCount; i++) {
        const T_Vector3D d = Lead(rain, i) - Trail(rain, i);
        EXPECT_NEAR(d.x, rain.Direction.x * 0.15f, 1e-4f) << i;
        EXPECT_NEAR(d.y, rain.Direction.y * 0.15f, 1e-4f) << i;
        EXPECT_NEAR(d.z, rain.Direction.z * 0.15f, 1e-4f) << i;
    }
}

// Offsets on the 0.01 grid: x and y within -5 .. 5, z within -5 .. 10 around centre.
void ExpectAround(const T_Vector3D& p, const T_Vector3D& centre, int i)
{
    EXPECT_GE(p.x, centre.x - 5.0001f) << i;
    EXPECT_LE(p.x, centre.x + 5.0001f) << i;
    EXPECT_GE(p.y, centre.y - 5.0001f) << i;
    EXPECT_LE(p.y, centre.y + 5.0001f) << i;
    EXPECT_GE(p.z, centre.z - 5.0001f) << i;
    EXPECT_LE(p.z, centre.z + 10.0001f) << i;
}

TEST(Rain, ConstructedIdle)
{
    CRain rain;
    EXPECT_FALSE(rain.RainOn);
    EXPECT_TRUE(rain.SplashesOn);
    EXPECT_EQ(rain.SplashTexture, 64000u);
    EXPECT_FLOAT_EQ(rain.DropLength, 0.15f);
    const float n = std::sqrt(0.1f * 0.1f + 1.5f * 1.5f + 0.15f * 0.15f);
    EXPECT_NEAR(rain.Direction.x, 0.1f / n, 1e-6f);
    EXPECT_NEAR(rain.Direction.y, -1.5f / n, 1e-6f);
    EXPECT_NEAR(rain.Direction.z, 0.15f / n, 1e-6f);
}

TEST(Rain, InitBuildsDropsAndSplashTimers)
{
    T_RecordingRenderer renderer;
    CRain rain;
    srand(7);
    rain.Init(&renderer.dx, 1000, 50);
    ASSERT_EQ(rain.DropCount, 1000);
    ASSERT_EQ(rain.SplashCount, 50);
    EXPECT_EQ(rain.Renderer, &renderer.dx);
    bool xSpread = false;
    for (int i = 0; i < rain.DropCount; i++) {
        const T_Vector3D t = Trail(rain, i);
        ExpectAround(t, {0, 0, 0}, i);
        EXPECT_NEAR(t.x * 100.0f, std::round(t.x * 100.0f), 1e-3f) << i;
        EXPECT_EQ(rain.Drops[2 * i].Color, 0xA0606060u);
        EXPECT_EQ(rain.Drops[2 * i + 1].Color, 0xC0909090u);
        xSpread |= t.z > 5.0f; // the z range reaches further than x and y
    }
    EXPECT_TRUE(xSpread);
    ExpectDropShapes(rain);
    for (int i = 0; i < rain.SplashCount; i++) {
        EXPECT_GE(rain.SplashTimers[i], 0.0f);
        EXPECT_LT(rain.SplashTimers[i], 0.1f);
        EXPECT_EQ(rain.Splashes[i].Color, 0xA0606060u);
        EXPECT_EQ(rain.Splashes[i].x, 0.0f);
        EXPECT_EQ(rain.Splashes[i].y, 0.0f);
    }
}

TEST(Rain, InitWithNegativeCountsBuildsNothing)
{
    CRain rain;
    rain.Init(nullptr, -3, -1);
    EXPECT_EQ(rain.DropCount, 0);
    EXPECT_EQ(rain.SplashCount, 0);
    EXPECT_EQ(rain.Drops, nullptr);
    EXPECT_EQ(rain.Splashes, nullptr);
    rain.RainOn = true;
    T_Vector3D low{-5, -5, -5}, high{5, 10, 5};
    rain.Update(&low, &high, 60.0f);
    rain.Render(); // no renderer: nothing to draw with
}

TEST(Rain, DropFallsAlongDirectionAt60Fps)
{
    CRain rain;
    srand(3);
    rain.Init(nullptr, 200, 0);
    rain.RainOn = true;
    std::vector<T_Vector3D> before;
    for (int i = 0; i < rain.DropCount; i++)
        before.push_back(Trail(rain, i));
    T_Vector3D low{-100, -100, -100}, high{100, 100, 100};
    rain.Update(&low, &high, 60.0f);
    for (int i = 0; i < rain.DropCount; i++) {
        const T_Vector3D moved = Trail(rain, i) - before[size_t(i)];
        EXPECT_NEAR(GetVectorLength(const_cast<T_Vector3D*>(&moved)), 0.3125f, 1e-5f) << i;
        EXPECT_NEAR(moved.y, rain.Direction.y * 0.3125f, 1e-5f) << i;
    }
    ExpectDropShapes(rain);
}

// The lower y bound counts as inside; a drop just below it restarts around the box centre.
TEST(Rain, LowerBoundStaysJustBelowRespawns)
{
    struct Case {
        const char* name;
        float lowAbove; // how far the box's lower y lies above the drop's next position
        bool respawned;
    };
    const Case cases[] = {{"on the bound", 0.0f, false}, {"just below", 1e-4f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRain rain;
        rain.Init(nullptr, 1, 0);
        rain.RainOn = true;
        rain.Drops[0].x = rain.Drops[0].y = rain.Drops[0].z = 0.0f;
        const T_Vector3D move = rain.Direction * (12.5f / 60.0f * 1.5f);
        T_Vector3D low{-100, move.y + c.lowAbove, -100}, high{100, 100, 100};
        rain.Update(&low, &high, 60.0f);
        const T_Vector3D t = Trail(rain, 0);
        if (c.respawned) {
            ExpectAround(t, (low + high) * 0.5f, 0);
        } else {
            EXPECT_EQ(t.y, move.y);
            EXPECT_EQ(t.x, move.x);
        }
        ExpectDropShapes(rain);
    }
}

// The demo's box: camera - (5, 5, 5) to camera + (5, 10, 5); drops far from it all restart in it, from
// 2.5 below to 7.5 above the camera.
TEST(Rain, RespawnInDemoBoxAroundCamera)
{
    CRain rain;
    srand(11);
    rain.Init(nullptr, 1000, 0);
    rain.RainOn = true;
    const T_Vector3D camera{300.0f, 40.0f, 120.0f};
    T_Vector3D low = camera - T_Vector3D{5, 5, 5}, high = camera + T_Vector3D{5, 10, 5};
    rain.Update(&low, &high, 30.0f);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < rain.DropCount; i++) {
        const T_Vector3D t = Trail(rain, i);
        ExpectAround(t, (low + high) * 0.5f, i);
        lowest = std::min(lowest, t.y);
        highest = std::max(highest, t.y);
    }
    EXPECT_GE(lowest, camera.y - 2.5001f);
    EXPECT_LE(highest, camera.y + 7.5001f);
    EXPECT_LT(lowest, camera.y - 2.0f); // the range is used, not one point
    EXPECT_GT(highest, camera.y + 7.0f);
    ExpectDropShapes(rain);
}

// Rain off, or no frame rate yet (the demo's first second): nothing moves, nothing becomes NaN.
TEST(Rain, IdleUpdatesMoveNothing)
{
    struct Case {
        const char* name;
        bool on;
        float fps;
    };
    const Case cases[] = {{"rain off", false, 60.0f}, {"fps 0", true, 0.0f}, {"fps negative", true, -5.0f},
                          {"fps NaN", true, std::nanf("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRain rain;
        rain.Init(nullptr, 100, 0);
        rain.RainOn = c.on;
        const std::vector<T_Vertex_PD> before(rain.Drops, rain.Drops + 200);
        T_Vector3D low{-1, -1, -1}, high{1, 1, 1}; // most drops lie outside: any update would move them
        rain.Update(&low, &high, c.fps);
        EXPECT_EQ(std::memcmp(before.data(), rain.Drops, before.size() * sizeof(T_Vertex_PD)), 0);
    }
}

TEST(Rain, RenderDrawsLinesThenSplashSprites)
{
    T_RecordingRenderer renderer;
    ASSERT_NE(renderer.Device(), nullptr);
    CRain rain;
    rain.Init(&renderer.dx, 1000, 50);
    rain.SplashTexture = 64000;
    rain.RainOn = true;
    renderer.Device()->ClearLog();
    rain.Render();

    const auto draws = renderer.Device()->Draws();
    ASSERT_EQ(draws.size(), 2u);
    const T_DeviceCall& lines = *draws[0];
    EXPECT_EQ(lines.Args[0], uint64_t(D3DPT_LINELIST));
    EXPECT_EQ(lines.Args[1], 1000u);
    EXPECT_EQ(lines.Stride, 16u);
    EXPECT_EQ(lines.VertexCount(), 2000u);
    EXPECT_EQ(lines.Position(1).y, rain.Drops[1].y);
    const T_DeviceState& ls = *lines.State;
    EXPECT_EQ(ls.RenderState[D3DRS_ALPHABLENDENABLE], DWORD(TRUE));
    EXPECT_EQ(ls.RenderState[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(ls.RenderState[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(ls.RenderState[D3DRS_ZWRITEENABLE], DWORD(TRUE));
    EXPECT_EQ(ls.RenderState[D3DRS_ALPHATESTENABLE], DWORD(TRUE));
    EXPECT_EQ(ls.FVF, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));

    const T_DeviceCall& points = *draws[1];
    EXPECT_EQ(points.Args[0], uint64_t(D3DPT_POINTLIST));
    EXPECT_EQ(points.Args[1], 50u);
    const T_DeviceState& ps = *points.State;
    EXPECT_EQ(ps.RenderState[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCCOLOR));
    EXPECT_EQ(ps.RenderState[D3DRS_ALPHAREF], 48u);
    EXPECT_EQ(ps.RenderState[D3DRS_ALPHAFUNC], DWORD(D3DCMP_GREATEREQUAL));
    EXPECT_EQ(ps.RenderState[D3DRS_POINTSPRITEENABLE], DWORD(TRUE));
    EXPECT_EQ(ps.RenderState[D3DRS_POINTSCALEENABLE], DWORD(TRUE));
    EXPECT_EQ(D3D_BitsFloat(ps.RenderState[D3DRS_POINTSIZE]), 0.4f);
    EXPECT_EQ(D3D_BitsFloat(ps.RenderState[D3DRS_POINTSIZE_MIN]), 0.05f);
    EXPECT_EQ(D3D_BitsFloat(ps.RenderState[D3DRS_POINTSCALE_C]), 1.0f);

    CRecordingDevice& d = *renderer.Device();
    EXPECT_EQ(d.RenderState(D3DRS_POINTSPRITEENABLE), DWORD(FALSE));
    EXPECT_EQ(d.RenderState(D3DRS_POINTSCALEENABLE), DWORD(FALSE));
    EXPECT_EQ(d.RenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    EXPECT_EQ(d.RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
    EXPECT_EQ(d.RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_ZERO));
    EXPECT_EQ(d.StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(d.StageState(0, D3DTSS_ALPHAARG1), DWORD(D3DTA_TEXTURE));
}

TEST(Rain, WithoutSplashesBlendStaysOn)
{
    T_RecordingRenderer renderer;
    CRain rain;
    rain.Init(&renderer.dx, 10, 5);
    rain.RainOn = true;
    rain.SplashesOn = false;
    renderer.Device()->ClearLog();
    rain.Render();
    ASSERT_EQ(renderer.Device()->Draws().size(), 1u);
    EXPECT_EQ(renderer.Device()->Draws()[0]->Args[0], uint64_t(D3DPT_LINELIST));
    EXPECT_EQ(renderer.Device()->RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(renderer.Device()->RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
}

TEST(Rain, RenderOffTouchesNothing)
{
    T_RecordingRenderer renderer;
    CRain rain;
    rain.Init(&renderer.dx, 10, 5);
    renderer.Device()->ClearLog();
    rain.Render();
    EXPECT_TRUE(renderer.Device()->Calls().empty());
}

} // namespace
