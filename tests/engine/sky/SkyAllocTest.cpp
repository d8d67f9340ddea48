// Failed allocations of the sky's vertex arrays: logged, and the sky left drawable or harmlessly empty.
// This program replaces the array forms of operator new (RefusedAllocation.h).
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <new>

#include "RefusedAllocation.h"
#include "SkyTestSupport.h"
#include "core/Camera.h"
#include "sky/SkyDome.h"

namespace {

// Runs create() with allocations of exactly `bytes` refused; returns what was logged.
std::string Refusing(T_RecordingRenderer& renderer, size_t bytes, const char* logPath,
                     const std::function<void()>& create)
{
    return Test_Logged(renderer, logPath, [&] {
        g_RefusedSize = bytes;
        create();
        g_RefusedSize = 0;
    });
}

TEST(SkyAllocation, DomeArrayRefusedLeavesAnEmptySky)
{
    T_RecordingRenderer renderer;
    CSkyDome sky;
    bool created = true;
    const std::string log = Refusing(renderer, 3660 * sizeof(T_Vertex_PD), "sky_alloc_dome.log",
                                     [&] { created = sky.Create(&renderer.dx); });
    EXPECT_FALSE(created);
    EXPECT_NE(log.find("Error!!! Allocate Sky Dome Vertices"), std::string::npos) << log;
    EXPECT_EQ(sky.DomeVertexCount, 0u);
    EXPECT_EQ(sky.DomeBuffer, nullptr);
    EXPECT_EQ(sky.CloudVertexCount, 0u);

    CCamera camera;
    renderer.Device()->ClearLog();
    sky.Sun_Update();
    sky.Render(&renderer.dx, &camera);
    EXPECT_TRUE(renderer.Device()->Draws().empty());
}

TEST(SkyAllocation, CloudArrayRefusedKeepsTheDome)
{
    T_RecordingRenderer renderer;
    CSkyDome sky;
    bool created = true;
    const std::string log = Refusing(renderer, 1464 * sizeof(T_Vertex_PDT1), "sky_alloc_cloud.log",
                                     [&] { created = sky.Create(&renderer.dx); });
    EXPECT_FALSE(created);
    EXPECT_NE(log.find("Error!!! Allocate Cloud Vertices"), std::string::npos) << log;
    EXPECT_EQ(sky.DomeVertexCount, 3660u);
    EXPECT_EQ(sky.CloudVertexCount, 0u);

    sky.CloudLayerOn[0] = true;
    sky.CloudTextures[0] = 0; // a layer that would draw if there were a cap
    CCamera camera;
    const uint32_t before = renderer.dx.PolyCount;
    sky.Render(&renderer.dx, &camera);
    EXPECT_EQ(renderer.dx.PolyCount - before, 3658u);
}

TEST(SkyAllocation, StarArrayRefusedOrTooLargeLeavesNoStars)
{
    T_RecordingRenderer renderer;
    struct Case {
        int count;
        size_t refused;
    };
    const Case cases[] = {{800, 800 * sizeof(T_Vertex_PD)}, {INT_MAX, 0}, {300000000, 0}};
    for (const Case& c : cases) {
        CStars stars;
        stars.Link_Renderer(&renderer.dx);
        const std::string log = Refusing(renderer, c.refused, "sky_alloc_stars.log", [&] { stars.Init(c.count); });
        EXPECT_NE(log.find("Error!!! Create Stars Vertices"), std::string::npos) << c.count << log;
        EXPECT_EQ(stars.StarCount, 0u);
        EXPECT_EQ(stars.VisibleCount, 0u);
        EXPECT_FALSE(stars.HasBuffer);
        renderer.Device()->ClearLog();
        EXPECT_FALSE(stars.Draw());
        EXPECT_TRUE(renderer.Device()->Draws().empty());
    }
}

} // namespace
