// Stars and moon on the recording device: the star field, setters, the two sprite draws and failures.
#include <gtest/gtest.h>

#include <cmath>

#include "SkyTestSupport.h"
#include "sky/Stars.h"

namespace {

// A coordinate on the 0.1 grid within [low, high].
bool OnGrid(float value, double low, double high)
{
    const double steps = value * 10.0;
    return std::fabs(steps - std::round(steps)) < 1e-4 && value >= low - 1e-6 && value <= high + 1e-6;
}

class Stars : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(renderer.Device(), nullptr);
        ASSERT_TRUE(stars.Link_Renderer(&renderer.dx));
    }
    T_RecordingRenderer renderer;
    CStars stars;
};

TEST_F(Stars, InitPlacesStarsOnTheGrid)
{
    srand(7);
    EXPECT_FALSE(stars.Init(800)); // success shows in HasBuffer
    EXPECT_TRUE(stars.HasBuffer);
    ASSERT_NE(stars.Buffer, nullptr);
    EXPECT_EQ(stars.StarCount, 800u);
    EXPECT_EQ(stars.VisibleCount, 800u);
    bool spread[3] = {};
    for (unsigned i = 0; i < 800; i++) {
        const T_Vertex_PD& v = stars.Vertices[i];
        ASSERT_TRUE(OnGrid(v.x, -2.0, 1.9)) << i << " x " << v.x;
        ASSERT_TRUE(OnGrid(v.y, 0.0, 1.9)) << i << " y " << v.y;
        ASSERT_TRUE(OnGrid(v.z, -2.0, 1.9)) << i << " z " << v.z;
        ASSERT_EQ(v.Color, 0xFFDCDCFFu);
        spread[0] |= v.x < -1.5f;
        spread[1] |= v.y > 1.5f;
        spread[2] |= v.z > 1.5f;
    }
    EXPECT_TRUE(spread[0] && spread[1] && spread[2]); // the field fills its box
    void* data = nullptr;
    ASSERT_EQ(stars.Buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(memcmp(data, stars.Vertices, 800 * 16), 0);
    stars.Buffer->Unlock();
}

TEST_F(Stars, Setters)
{
    stars.Init(800);
    EXPECT_EQ(stars.Set_Visible(1000u), 800u);
    EXPECT_EQ(stars.VisibleCount, 800u);
    EXPECT_EQ(stars.Set_Visible(10u), 10u);
    EXPECT_EQ(stars.Set_AlphaRef(300), 44);
    EXPECT_EQ(stars.AlphaRef, 44);
    EXPECT_EQ(stars.Set_StarTexture(12), 12u);
    EXPECT_EQ(stars.Set_MoonTexture(13), 13u);
    stars.Set_Visible(false);
    EXPECT_FALSE(stars.Get_Visible());
    EXPECT_EQ(stars.VisibleCount, 10u); // the count is a separate setting
    EXPECT_FALSE(stars.Link_Renderer(nullptr));
}

TEST_F(Stars, DrawsVisibleStarsThenTheMoonAtStarZero)
{
    stars.Init(800);
    stars.Set_Visible(10u);
    stars.Set_AlphaRef(90);
    char starPath[] = "stars_star.tga", moonPath[] = "stars_moon.tga";
    ASSERT_TRUE(Test_WriteTGA(starPath, 4, 4, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
    ASSERT_TRUE(Test_WriteTGA(moonPath, 4, 4, [](unsigned, unsigned) { return 0xFFEEEEEEu; }));
    stars.Set_StarTexture(renderer.dx.Texture_AddToList(starPath, 0));
    stars.Set_MoonTexture(renderer.dx.Texture_AddToList(moonPath, 0));
    ASSERT_LT(stars.StarTexture, 64000u);
    ASSERT_LT(stars.MoonTexture, 64000u);

    renderer.Device()->ClearLog();
    const uint32_t polys = renderer.dx.PolyCount;
    EXPECT_TRUE(stars.Draw());
    EXPECT_EQ(renderer.dx.PolyCount, polys);
    const auto draws = renderer.Device()->Draws();
    ASSERT_EQ(draws.size(), 2u);

    const T_DeviceCall& field = *draws[0];
    EXPECT_EQ(field.Name, "DrawPrimitive");
    EXPECT_EQ(field.Args[0], uint64_t(D3DPT_POINTLIST));
    EXPECT_EQ(field.Args[2], 10u);
    EXPECT_EQ(field.State->Stream, stars.Buffer);
    EXPECT_EQ(field.State->Texture[0], renderer.dx.TextureList[stars.StarTexture].Texture);
    EXPECT_EQ(field.State->RenderState[D3DRS_ALPHAREF], 90u);
    EXPECT_EQ(field.State->RenderState[D3DRS_ALPHATESTENABLE], DWORD(TRUE));
    EXPECT_EQ(field.State->RenderState[D3DRS_ZWRITEENABLE], DWORD(FALSE));
    EXPECT_EQ(field.State->RenderState[D3DRS_POINTSCALEENABLE], DWORD(TRUE));
    EXPECT_FLOAT_EQ(D3D_BitsFloat(field.State->RenderState[D3DRS_POINTSIZE]), 0.02f);
    EXPECT_FLOAT_EQ(D3D_BitsFloat(field.State->RenderState[D3DRS_POINTSIZE_MIN]), 0.0001f);

    const T_DeviceCall& moon = *draws[1];
    ASSERT_EQ(moon.VertexCount(), 1u);
    EXPECT_EQ(moon.Position(0).x, stars.Vertices[0].x);
    EXPECT_EQ(moon.Position(0).y, stars.Vertices[0].y);
    EXPECT_EQ(moon.Position(0).z, stars.Vertices[0].z);
    EXPECT_EQ(moon.State->Texture[0], renderer.dx.TextureList[stars.MoonTexture].Texture);
    EXPECT_FLOAT_EQ(D3D_BitsFloat(moon.State->RenderState[D3DRS_POINTSIZE]), 0.25f);
    EXPECT_EQ(moon.State->RenderState[D3DRS_ALPHAREF], 16u);
    EXPECT_EQ(moon.State->RenderState[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCCOLOR));

    CRecordingDevice* device = renderer.Device();
    EXPECT_EQ(device->RenderState(D3DRS_ZWRITEENABLE), DWORD(TRUE));
    EXPECT_EQ(device->RenderState(D3DRS_POINTSPRITEENABLE), DWORD(FALSE));
    EXPECT_EQ(device->RenderState(D3DRS_POINTSCALEENABLE), DWORD(FALSE));
}

TEST_F(Stars, DrawsNothingWhenThereIsNothingToShow)
{
    struct Case {
        const char* what;
        int count;
        bool visible;
        unsigned visibleCount;
        bool linked;
    };
    const Case cases[] = {
        {"invisible", 800, false, 800, true}, {"no visible star", 800, true, 0, true},
        {"count 0", 0, true, 800, true},      {"negative count", -3, true, 800, true},
        {"no renderer", 800, true, 800, false},
    };
    for (const Case& c : cases) {
        CStars s;
        s.Link_Renderer(&renderer.dx);
        s.Init(c.count);
        s.Set_Visible(c.visible);
        s.Set_Visible(c.visibleCount);
        if (!c.linked)
            s.Link_Renderer(nullptr);
        renderer.Device()->ClearLog();
        EXPECT_FALSE(s.Draw()) << c.what;
        EXPECT_TRUE(renderer.Device()->Draws().empty()) << c.what;
    }
}

// No stars: the device refuses an empty buffer, and a negative count is no table at all.
TEST_F(Stars, InitWithoutStarsLogsWhy)
{
    struct Case {
        int count;
        const char* logged;
    };
    const Case cases[] = {{0, "Error!!! Create Stars Vertex Buffer\n"}, {-3, "Error!!! Create Stars Vertices\n"}};
    for (const Case& c : cases) {
        CStars s;
        s.Link_Renderer(&renderer.dx);
        const std::string text = Test_Logged(renderer, Test_File("empty.log").c_str(), [&] { s.Init(c.count); });
        const std::string line = c.logged;
        ASSERT_GE(text.size(), line.size()) << text;
        EXPECT_EQ(text.substr(text.size() - line.size()), line) << c.count; // the one line after the log's header
        EXPECT_EQ(text.find("Error!!!"), text.size() - line.size()) << text;
        EXPECT_EQ(s.StarCount, 0u);
        EXPECT_FALSE(s.HasBuffer);
    }
}

TEST_F(Stars, WithoutBufferTheStarsAreDrawnFromMemory)
{
    const std::string text =
        Test_WithoutBuffers(renderer, "stars_nobuffer.log", [&] { EXPECT_FALSE(stars.Init(100)); });
    EXPECT_NE(text.find("Error!!! Create Stars Vertex Buffer\n"), std::string::npos) << text;
    EXPECT_FALSE(stars.HasBuffer);
    EXPECT_EQ(stars.Buffer, nullptr);
    EXPECT_EQ(stars.StarCount, 100u);

    renderer.Device()->ClearLog();
    EXPECT_TRUE(stars.Draw());
    const auto draws = renderer.Device()->Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->Name, "DrawPrimitiveUP");
    EXPECT_EQ(draws[0]->VertexCount(), 100u);
    EXPECT_EQ(memcmp(draws[0]->Data.data(), stars.Vertices, 100 * 16), 0);
}

} // namespace
