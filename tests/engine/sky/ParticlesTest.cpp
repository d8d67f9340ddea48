// CParticles on the recording device: ring start-up, the helix step, colour ranges and the sprite draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "SkyTestSupport.h"
#include "sky/Particles.h"

namespace {

constexpr float FOUNTAIN_X = 413.5f, FOUNTAIN_Z = 170.9f;

float RingDistance(const T_Vertex_PD& p, float cx, float cz) { return std::hypot(p.x - cx, p.z - cz); }

TEST(Particles, ConstructedEmpty)
{
    CParticles particles;
    EXPECT_EQ(particles.Particles, nullptr);
    EXPECT_EQ(particles.ParticleCount, 0u);
    EXPECT_EQ(particles.Texture, 64000u);
    EXPECT_EQ(particles.Renderer, nullptr);
    particles.Render(); // without a renderer nothing is drawn
}

TEST(Particles, InitZeroFillsAndReplaces)
{
    CParticles particles;
    ASSERT_TRUE(particles.Init(20));
    particles.SetColor(0xFFFFFFFF, 0, 20);
    ASSERT_TRUE(particles.Init(200));
    EXPECT_EQ(particles.ParticleCount, 200u);
    for (unsigned i = 0; i < 200; i++) {
        EXPECT_EQ(particles.Particles[i].Color, 0u) << i;
        EXPECT_EQ(particles.Particles[i].y, 0.0f) << i;
    }
}

// The demo's fountain, and a second ring elsewhere with another radius and band.
TEST(Particles, StartUpRadialPlacesOnRingWithinBand)
{
    struct Case {
        T_Vector3D position;
        float radius, low, high;
    };
    const Case cases[] = {{{FOUNTAIN_X, 16.55f, FOUNTAIN_Z}, 1.0f, 0.0f, 3.0f}, {{-20.0f, 4.0f, 8.0f}, 2.5f, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        CParticles particles;
        ASSERT_TRUE(particles.Init(200));
        srand(5);
        particles.Set_StartUP_Radial(c.position, c.radius, c.low, c.high);
        float lowest = 1e9f, highest = -1e9f;
        for (unsigned i = 0; i < particles.ParticleCount; i++) {
            const T_Vertex_PD& p = particles.Particles[i];
            const float above = p.y - c.position.y;
            EXPECT_GE(above, c.low - 1e-4f) << i;
            EXPECT_LE(above, c.high + 1e-4f) << i;
            EXPECT_NEAR(above * 100.0f, std::round(above * 100.0f), 2e-3f) << i; // steps of 0.01
            EXPECT_NEAR(RingDistance(p, c.position.x, c.position.z), c.radius, 1e-4f) << i;
            EXPECT_NEAR(p.x, c.position.x + c.radius * std::sin(float(i) + p.y), 1e-4f) << i;
            lowest = std::min(lowest, above);
            highest = std::max(highest, above);
        }
        EXPECT_LT(lowest, c.low + (c.high - c.low) * 0.1f); // spread over the band
        EXPECT_GT(highest, c.high - (c.high - c.low) * 0.1f);
    }
}

TEST(Particles, StartUpRadialWithInvertedBandStaysAtLow)
{
    CParticles particles;
    ASSERT_TRUE(particles.Init(10));
    particles.Set_StartUP_Radial({0, 1, 0}, 1.0f, 2.0f, 1.0f);
    for (unsigned i = 0; i < 10; i++)
        EXPECT_NEAR(particles.Particles[i].y, 3.0f, 1e-5f) << i;
}

// One frame: up 0.005 on the helix of radius 1 round the fountain's line; past 19.55 back to 16.55.
TEST(Particles, RenderStepsUpTheHelix)
{
    struct Case {
        float before, after;
    };
    const Case cases[] = {{19.549f, 16.55f}, {17.0f, 17.005f}, {19.545f, 19.55f}, {16.55f, 16.555f}};
    T_RecordingRenderer renderer;
    CParticles particles;
    ASSERT_TRUE(particles.Init(4));
    particles.SetRenderer(&renderer.dx);
    for (unsigned j = 0; j < 4; j++)
        particles.Particles[j].y = cases[j].before;
    particles.Render();
    for (unsigned j = 0; j < 4; j++) {
        const T_Vertex_PD& p = particles.Particles[j];
        EXPECT_NEAR(p.y, cases[j].after, 1e-4f) << j;
        const float turn = 1.8f * (cases[j].before + 0.005f) + float(j); // turned before the wrap
        EXPECT_NEAR(p.x, FOUNTAIN_X + std::sin(turn), 1e-4f) << j;
        EXPECT_NEAR(p.z, FOUNTAIN_Z + std::cos(turn), 1e-4f) << j;
    }
}

TEST(Particles, SetColorRanges)
{
    struct Case {
        int start, end;
        unsigned first, last; // coloured: first .. last-1
    };
    const Case cases[] = {{0, 200, 0, 200},   {150, 1000, 150, 200}, {250, 300, 0, 0}, {-5, 10, 0, 10},
                          {10, -1, 10, 200},  {20, 10, 0, 0},        {199, 200, 199, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        CParticles particles;
        ASSERT_TRUE(particles.Init(200));
        const uint32_t colour = 0xFF9090FF;
        particles.SetColor(colour, c.start, c.end);
        EXPECT_EQ(particles.Color, colour);
        for (unsigned i = 0; i < 200; i++)
            EXPECT_EQ(particles.Particles[i].Color, i >= c.first && i < c.last ? colour : 0u) << i;
    }
}

TEST(Particles, SetTextureAndRendererReportRealValues)
{
    CParticles particles;
    EXPECT_FALSE(particles.SetTexture(64000));
    EXPECT_EQ(particles.Texture, 64000u);
    EXPECT_FALSE(particles.SetTexture(64001));
    EXPECT_TRUE(particles.SetTexture(0));
    EXPECT_TRUE(particles.SetTexture(63999));
    EXPECT_FALSE(particles.SetRenderer(nullptr));
    T_RecordingRenderer renderer;
    EXPECT_TRUE(particles.SetRenderer(&renderer.dx));
}

TEST(Particles, RenderDrawsOnePointListWithSpriteStates)
{
    T_RecordingRenderer renderer;
    ASSERT_NE(renderer.Device(), nullptr);
    CParticles particles;
    ASSERT_TRUE(particles.Init(200));
    particles.SetRenderer(&renderer.dx);
    particles.SetColor(0xff9090ff, 0, 200);
    particles.Set_StartUP_Radial({FOUNTAIN_X, 16.55f, FOUNTAIN_Z}, 1.0f, 0.0f, 3.0f);
    renderer.Device()->SetRenderState(D3DRS_LIGHTING, TRUE);
    renderer.Device()->ClearLog();
    particles.Render();

    const auto draws = renderer.Device()->Draws();
    ASSERT_EQ(draws.size(), 1u);
    const T_DeviceCall& draw = *draws[0];
    EXPECT_EQ(draw.Args[0], uint64_t(D3DPT_POINTLIST));
    EXPECT_EQ(draw.Args[1], 200u);
    EXPECT_EQ(draw.Stride, 16u);
    EXPECT_EQ(draw.Diffuse(199), 0xff9090ffu);
    EXPECT_EQ(draw.Position(7).y, particles.Particles[7].y);
    const T_DeviceState& s = *draw.State;
    EXPECT_EQ(s.RenderState[D3DRS_LIGHTING], DWORD(FALSE));
    EXPECT_EQ(s.RenderState[D3DRS_ZWRITEENABLE], DWORD(FALSE));
    EXPECT_EQ(s.RenderState[D3DRS_ALPHABLENDENABLE], DWORD(TRUE));
    EXPECT_EQ(s.RenderState[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(s.RenderState[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCCOLOR));
    EXPECT_EQ(s.RenderState[D3DRS_ALPHATESTENABLE], DWORD(FALSE));
    EXPECT_EQ(s.RenderState[D3DRS_ALPHAFUNC], DWORD(D3DCMP_ALWAYS));
    EXPECT_EQ(D3D_BitsFloat(s.RenderState[D3DRS_POINTSIZE]), 0.2f);
    EXPECT_EQ(D3D_BitsFloat(s.RenderState[D3DRS_POINTSIZE_MIN]), 0.05f);
    EXPECT_EQ(s.RenderState[D3DRS_POINTSPRITEENABLE], DWORD(TRUE));
    EXPECT_EQ(s.RenderState[D3DRS_POINTSCALEENABLE], DWORD(TRUE));
    EXPECT_EQ(s.FVF, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));

    CRecordingDevice& d = *renderer.Device();
    EXPECT_EQ(d.RenderState(D3DRS_ZWRITEENABLE), DWORD(TRUE));
    EXPECT_EQ(d.RenderState(D3DRS_POINTSPRITEENABLE), DWORD(FALSE));
    EXPECT_EQ(d.RenderState(D3DRS_POINTSCALEENABLE), DWORD(FALSE));
    EXPECT_EQ(d.RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
}

} // namespace
