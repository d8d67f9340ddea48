// Sun position and daylight colours: worked values of the model, night, turbidity, bad turbidities.
#include <gtest/gtest.h>

#include <cmath>

#include "SkyTestSupport.h"
#include "sky/SkyDome.h"

namespace {

// Opaque black. The comparisons below are on the whole ARGB value, so a black sky must still carry
// alpha 255.
constexpr uint32_t BLACK = 0xFF000000;
// Each ring holds 61 pairs, 6 degrees apart, so pair 15 lies at 90 degrees. The index is (1769 +
// 15) * 2 + 1 = 3569.
constexpr unsigned HORIZON_PLUS_X = (29 * 61 + 15) * 2 + 1; // B of ring 29 at azimuth 90 degrees: (15, 0, 0)

T_Vector3D Scaled(T_Vector3D v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// The dome vertex closest in direction to d.
unsigned NearestVertex(const CSkyDome& sky, T_Vector3D d)
{
    unsigned best = 0;
    // Lies below every cosine, so vertex 0 is accepted first whatever the direction.
    double bestCos = -2;
    for (unsigned i = 0; i < sky.DomeVertexCount; i++) {
        const T_Vertex_PD& v = sky.DomeVertices[i];
        // Divides by the vertex's length alone. The length of d scales all candidates alike and
        // cannot change which one wins, so d need not be a unit vector.
        const double c = (v.x * d.x + v.y * d.y + v.z * d.z) / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // The strict comparison keeps the lowest index among vertices at the same position, such
        // as the repeated zenith of ring 0.
        if (c > bestCos) {
            bestCos = c;
            best = i;
        }
    }
    return best;
}

class SkyColor : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can read the
    // vertex arrays and buffers without checking again.
    void SetUp() override { ASSERT_TRUE(sky.Create(&renderer.dx)); }
    // Sun_Update comes last because the vertex colours change there and not in Set_SunByTime.
    // Without it the tests would read the colours of the previous sky.
    void SetSky(float hour, float minute, float turbidity)
    {
        sky.Set_SunByTime(hour, minute);
        sky.Set_Turbolence(turbidity);
        sky.Sun_Update();
    }
    // Declared before sky, so it is destroyed after it. The dome's buffers come from this
    // renderer's device.
    T_RecordingRenderer renderer;
    CSkyDome sky;
};

TEST_F(SkyColor, ConstructedForNoonAtTurbidity37)
{
    CSkyDome fresh;
    EXPECT_FLOAT_EQ(fresh.Turbidity, 3.7f);
    // Each coefficient is linear in turbidity. Here 0.17872 * 3.7 - 1.46303 = -0.801766.
    EXPECT_NEAR(fresh.PerezLuminance[0], 0.17872 * 3.7 - 1.46303, 1e-6);
    EXPECT_NEAR(fresh.PerezChromaY[3], -0.04405 * 3.7 - 1.65369, 1e-6);
    const T_Vector3D sun = fresh.Get_SunDir();
    EXPECT_NEAR(sun.x, 0.550, 1e-3);
    // The y component is the cosine of the angle from the zenith, so 0.793 puts the noon sun about
    // 37.5 degrees from straight up.
    EXPECT_NEAR(sun.y, 0.793, 1e-3);
    EXPECT_NEAR(sun.z, 0.262, 1e-3);
    for (uint32_t id : fresh.CloudTextures)
        EXPECT_EQ(id, 64000u);
    // 64000 stands for no texture: ids handed out by the texture list are asserted to be below it
    // elsewhere in these tests.
    EXPECT_EQ(fresh.SunTexture, 64000u);
}

TEST_F(SkyColor, WorkedValues)
{
    enum Where { ZENITH, HORIZON_X, NEAR_SUN, DOWN };
    struct Case {
        float hour, minute, turbidity;
        Where where;
        uint32_t expected;
        int tolerance; // per channel
    };
    // Daylight rows allow one step of rounding per channel, except the sunrise horizon, which must
    // match exactly. Black must also be exact, since it marks a sun or a direction too low to give
    // light.
    const Case cases[] = {
        {12, 0, 3.7f, ZENITH, 0xFF6583BD, 1},
        {9, 0, 3.7f, ZENITH, 0xFF253249, 1},
        {9, 0, 3.7f, HORIZON_X, 0xFFB3834A, 0}, // sunrise side: orange
        {12, 0, 2.0f, NEAR_SUN, 0xFFA6B5D8, 1},
        {12, 0, 10.0f, NEAR_SUN, 0xFFFBF6F2, 1},
        {0, 0, 3.7f, ZENITH, BLACK, 0},
        {12, 0, 3.7f, DOWN, BLACK, 0},
    };
    for (const Case& c : cases) {
        SetSky(c.hour, c.minute, c.turbidity);
        uint32_t got = 0;
        switch (c.where) {
        case ZENITH:
            got = sky.DomeVertices[0].Color;
            // The vertex is at (0, 7.5, 0) and the argument is (0, 1, 0). Equal colours show that
            // only the direction counts.
            EXPECT_EQ(got, sky.skycolor({0, 1, 0}));
            break;
        case HORIZON_X:
            got = sky.DomeVertices[HORIZON_PLUS_X].Color;
            break;
        case NEAR_SUN:
            // Looked up after SetSky because the sun's direction depends on the time just set.
            got = sky.DomeVertices[NearestVertex(sky, sky.Get_SunDir())].Color;
            break;
        case DOWN:
            // The dome ends at the horizon and has no vertex pointing down, so the colour function
            // is asked directly.
            got = sky.skycolor({0, -1, 0});
            break;
        }
        EXPECT_LE(Test_ColorDistance(got, c.expected), c.tolerance)
            << c.hour << ":" << c.minute << " T " << c.turbidity << " where " << c.where << std::hex << " got "
            << got << " expected " << c.expected;
        EXPECT_EQ(got >> 24, 0xFFu);
    }
}

TEST_F(SkyColor, NightIsBlackAndTwilightHasColour)
{
    struct Case {
        float hour, minute;
        bool coloured; // some dome vertex is not black
    };
    // Colour starts between 6:30 and 6:45 and ends between 22:05 and 22:20. The sun rises near
    // 8:10 and sets near 20:45, so twilight lasts roughly an hour and a half on either side.
    const Case cases[] = {{0, 0, false}, {3, 0, false}, {6, 30, false}, {6, 45, true},
                          {8, 0, true},  {21, 0, true}, {22, 5, true},  {22, 20, false}};
    for (const Case& c : cases) {
        SetSky(c.hour, c.minute, 3.7f);
        unsigned coloured = 0;
        for (unsigned i = 0; i < sky.DomeVertexCount; i++)
            coloured += sky.DomeVertices[i].Color != BLACK;
        EXPECT_EQ(coloured > 0, c.coloured) << c.hour << ":" << c.minute << " coloured " << coloured;
    }
}

TEST_F(SkyColor, SunSideHorizonIsBrighterAndWarmer)
{
    for (float hour : {9.0f, 12.0f, 17.0f}) {
        SetSky(hour, 0, 3.7f);
        const T_Vector3D sun = sky.Get_SunDir();
        const float flat = std::hypot(sun.x, sun.z);
        // Drops the sun's height and stretches the rest to radius 15, which gives the point of the
        // horizon circle right below the sun.
        const T_Vector3D towards = {15 * sun.x / flat, 0, 15 * sun.z / flat};
        const uint32_t towardsSun = sky.skycolor(towards);
        const uint32_t away = sky.skycolor(Scaled(towards, -1));
        EXPECT_GT(Test_Brightness(towardsSun), Test_Brightness(away)) << hour << std::hex << " " << towardsSun << " " << away;
        // Warmth is measured as red minus blue. The sunrise colour 0xFFB3834A gives 179 - 74 =
        // 105, while the zenith at the same hour, 0xFF253249, gives 37 - 73 = -36.
        EXPECT_GT(Test_Channel(towardsSun, 16) - Test_Channel(towardsSun, 0), Test_Channel(away, 16) - Test_Channel(away, 0))
            << hour << std::hex << " " << towardsSun << " " << away;
    }
}

TEST_F(SkyColor, HigherTurbidityWhitensTheSkyNearAHighSun)
{
    SetSky(12, 0, 2.0f);
    // Picked once and used for both skies, so turbidity is the only thing that differs between the
    // two colours.
    const unsigned nearSun = NearestVertex(sky, sky.Get_SunDir());
    const uint32_t clear = sky.DomeVertices[nearSun].Color;
    SetSky(12, 0, 10.0f);
    const uint32_t hazy = sky.DomeVertices[nearSun].Color;
    EXPECT_GT(Test_Brightness(hazy), Test_Brightness(clear));
    // Whiter: the spread between the strongest and the weakest channel shrinks.
    auto spread = [](uint32_t c) {
        const int r = Test_Channel(c, 16), g = Test_Channel(c, 8), b = Test_Channel(c, 0);
        return std::max({r, g, b}) - std::min({r, g, b});
    };
    // With the worked values above, 0xFFA6B5D8 has a spread of 216 - 166 = 50 and 0xFFFBF6F2 one
    // of 251 - 242 = 9.
    EXPECT_LT(spread(hazy), spread(clear)) << std::hex << clear << " " << hazy;
}

TEST_F(SkyColor, SunDirectionIsUnitAndFollowsTheDay)
{
    for (int hour = 0; hour < 24; hour++)
        for (int minute : {0, 30}) {
            sky.Set_SunByTime(float(hour), float(minute));
            const T_Vector3D d = sky.Get_SunDir();
            EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0, 1e-6) << hour << ":" << minute;
            // SunZenith is in radians from straight up, so a larger value means a lower sun.
            EXPECT_NEAR(d.y, std::cos(sky.SunZenith), 1e-6);
        }
    // Rises near 8:10, highest near 14:27, sets near 20:45.
    struct Case {
        float hour, minute;
        bool up;
    };
    const Case cases[] = {{8, 0, false}, {8, 20, true}, {20, 40, true}, {20, 50, false}};
    for (const Case& c : cases) {
        sky.Set_SunByTime(c.hour, c.minute);
        EXPECT_EQ(sky.Get_SunDir().y > 0, c.up) << c.hour << ":" << c.minute;
    }
    sky.Set_SunByTime(14, 27);
    const float highest = sky.SunZenith;
    // Ten minutes before and after 14:27 the sun must already be lower, which pins the peak from
    // both sides.
    for (float minute : {17.0f, 37.0f}) {
        sky.Set_SunByTime(14, minute);
        EXPECT_GT(sky.SunZenith, highest);
    }
}

TEST_F(SkyColor, EveryVertexGetsTheColourOfItsOwnPosition)
{
    for (float hour : {7.0f, 9.0f, 12.0f, 18.0f, 21.0f}) {
        SetSky(hour, 10, 3.7f);
        for (unsigned i = 0; i < sky.DomeVertexCount; i++) {
            const T_Vertex_PD& v = sky.DomeVertices[i];
            // Exact equality works because both sides start from the same stored floats. The
            // assertion stops at the first mismatch instead of reporting thousands of vertices.
            ASSERT_EQ(v.Color, sky.skycolor({v.x, v.y, v.z})) << hour << " vertex " << i;
        }
    }
}

TEST_F(SkyColor, DomeKeepsItsColoursUntilSunUpdate)
{
    SetSky(12, 0, 3.7f);
    const uint32_t noon = sky.DomeVertices[0].Color;
    sky.Set_SunByTime(0, 0);
    // Setting the time moves the sun but leaves the vertex array alone until the update is called.
    EXPECT_EQ(sky.DomeVertices[0].Color, noon);
    sky.Sun_Update();
    EXPECT_EQ(sky.DomeVertices[0].Color, BLACK);
    // The upload reaches the device copy.
    void* data = nullptr;
    // Offset 0 and size 0 lock the whole buffer.
    ASSERT_EQ(sky.DomeBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<T_Vertex_PD*>(data)[0].Color, BLACK);
    sky.DomeBuffer->Unlock();
}

TEST_F(SkyColor, TurbidityOutsideTheModelStillGivesSkyColours)
{
    // Far outside 2..10 the Perez terms overflow or divide zero by zero near the horizon; those channels
    // must come out clamped, and the zenith still a blue-dominated sky just outside the range.
    for (float turbidity : {-5.0f, 0.0f, 1.0f, 11.0f, 20.0f, 1e6f}) {
        for (float hour : {9.0f, 12.0f, 18.0f}) {
            SetSky(hour, 0, turbidity);
            // Only alpha is fixed here, since the colour channels may clamp to either end at such
            // turbidities.
            for (unsigned i = 0; i < sky.DomeVertexCount; i++)
                ASSERT_EQ(sky.DomeVertices[i].Color >> 24, 0xFFu) << turbidity << " " << hour << " " << i;
        }
    }
    for (float turbidity : {1.0f, 11.0f}) {
        SetSky(12, 0, turbidity);
        const uint32_t zenith = sky.DomeVertices[0].Color;
        EXPECT_GT(Test_Channel(zenith, 0), Test_Channel(zenith, 16)) << turbidity << std::hex << " " << zenith;
    }
}

TEST_F(SkyColor, ZeroDirectionIsBlack)
{
    // A vector without length has no direction to normalise, so it gets a defined colour instead
    // of the result of a division by zero.
    EXPECT_EQ(sky.skycolor({0, 0, 0}), BLACK);
    EXPECT_EQ(sky.skycolor({0, 100, 0}), sky.skycolor({0, 0.01f, 0})); // need not be normalised
}

} // namespace
