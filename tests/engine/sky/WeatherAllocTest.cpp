// Failed allocations of the rain, particle and grass tables: the counts stay 0 and nothing of them is drawn.
// This program replaces the array forms of operator new (RefusedAllocation.h).
#include <gtest/gtest.h>

#include "RefusedAllocation.h"
#include "SkyTestSupport.h"
#include "engine/outdoor/OutdoorFixtures.h"
#include "outdoor/Gras.h"
#include "sky/Particles.h"
#include "sky/Rain.h"

namespace {

// Which rain table is refused, and what is drawn of the rest.
TEST(WeatherAllocation, RainTablesRefused)
{
    struct Case {
        const char* name;
        size_t bytes;
        int drops, splashes;      // counts after Init(1000, 50)
        std::vector<uint64_t> drawn; // primitive types drawn
    };
    const Case cases[] = {
        {"drops", 2000 * sizeof(T_Vertex_PD), 0, 50, {D3DPT_POINTLIST}},
        {"splash sprites", 50 * sizeof(T_Vertex_PD), 1000, 0, {D3DPT_LINELIST}},
        {"splash timers", 50 * sizeof(float), 1000, 0, {D3DPT_LINELIST}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T_RecordingRenderer renderer;
        CRain rain;
        {
            T_Refusal refusal(c.bytes);
            rain.Init(&renderer.dx, 1000, 50);
        }
        EXPECT_EQ(rain.DropCount, c.drops);
        EXPECT_EQ(rain.SplashCount, c.splashes);
        EXPECT_EQ(rain.Splashes == nullptr, c.splashes == 0);
        EXPECT_EQ(rain.SplashTimers == nullptr, c.splashes == 0);
        rain.RainOn = true;
        T_Vector3D low{-5, -5, -5}, high{5, 10, 5};
        rain.Update(&low, &high, 60.0f);
        renderer.Device()->ClearLog();
        rain.Render();
        std::vector<uint64_t> drawn;
        for (const T_DeviceCall* draw : renderer.Device()->Draws())
            drawn.push_back(draw->Args[0]);
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST(WeatherAllocation, ParticlesRefusedReportFalseAndDrawNothing)
{
    T_RecordingRenderer renderer;
    CParticles particles;
    bool ok = true;
    {
        T_Refusal refusal(200 * sizeof(T_Vertex_PD));
        ok = particles.Init(200);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(particles.ParticleCount, 0u);
    particles.SetRenderer(&renderer.dx);
    particles.SetColor(0xff9090ff, 0, 200);
    particles.Set_StartUP_Radial({413.5f, 16.55f, 170.9f}, 1.0f, 0.0f, 3.0f);
    renderer.Device()->ClearLog();
    particles.Render();
    EXPECT_TRUE(renderer.Device()->Draws().empty());
}

TEST(WeatherAllocation, GrassArraysRefusedBuildNothing)
{
    for (size_t bytes : {size_t(3 * 4 * 20), size_t(3 * 6 * 2)}) {
        SCOPED_TRACE(bytes);
        T_RecordingRenderer renderer;
        COutdoor terrain;
        ASSERT_TRUE(terrain.Zone_Load(&Zone_WriteFixture(Zone_Sectors(16, [](float, float) { return 1.0f; }))[0]));
        const T_BoundingData box = terrain.Nodes[GRAS_TERRAIN_NODE].Box;
        CGras gras;
        gras.Terrain = &terrain;
        const std::string log = Test_Logged(renderer, Test_File("gras.log").c_str(), [&] {
            T_Refusal refusal(bytes);
            gras.Create(&renderer.dx, 1.0f, 0.5f, 3, 1, {box.Max.x, 0, box.Max.z}, 8.0f, 8.0f);
        });
        EXPECT_NE(log.find("Create Gras Buffers"), std::string::npos) << log;
        EXPECT_EQ(gras.QuadCount, 0u);
        renderer.Device()->ClearLog();
        gras.Render(&renderer.dx);
        EXPECT_TRUE(renderer.Device()->Draws().empty());
    }
}

} // namespace
