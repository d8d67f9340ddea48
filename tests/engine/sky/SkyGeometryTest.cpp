// Dome and cloud-cap geometry: positions, strip layout, texture projection and the device copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SkyTestSupport.h"
#include "sky/SkyDome.h"

namespace {

// Sixty steps of 6 degrees and one closing pair: j = 60 repeats the position of j = 0, so the
// strip closes without a gap.
constexpr unsigned AZIMUTHS = 61;

// Index of the A vertex, on the ring's upper edge; adding 1 gives B on the lower edge. Pair(1, 0)
// is 122, and Pair(29, 60) + 1 is 3659, the dome's last vertex.
unsigned Pair(unsigned ring, unsigned j) { return (ring * AZIMUTHS + j) * 2; }

// Half the length of the cross product of two edges, computed in double so that float rounding of
// the corners is the only error left. It is zero when two corners coincide.
template <typename V> double TriangleArea(const V& a, const V& b, const V& c)
{
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

class SkyGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(renderer.Device(), nullptr);
        ASSERT_TRUE(sky.Create(&renderer.dx));
    }
    T_RecordingRenderer renderer;
    CSkyDome sky;
};

TEST_F(SkyGeometry, DomeIsHalfEllipsoidFromZenithToHorizon)
{
    // 30 rings of 61 pairs: 30 * 61 * 2 = 3660.
    ASSERT_EQ(sky.DomeVertexCount, 3660u);
    const T_Vertex_PD& top = sky.DomeVertices[0];
    EXPECT_FLOAT_EQ(top.x, 0.0f);
    EXPECT_FLOAT_EQ(top.y, 7.5f);
    EXPECT_FLOAT_EQ(top.z, 0.0f);

    for (unsigned i = 0; i < 30; i++)
        for (unsigned j = 0; j < AZIMUTHS; j++)
            for (unsigned k = 0; k < 2; k++) {
                const T_Vertex_PD& v = sky.DomeVertices[Pair(i, j) + k];
                // a is the angle from the zenith in steps of 3 degrees and b the azimuth in steps
                // of 6. With k = 1 a ring reaches the next one's angle, so B of ring i and A of
                // ring i + 1 share a position; ring 29 ends at 90 degrees.
                const double a = (i + k) * M_PI / 60, b = j * M_PI / 30;
                ASSERT_NEAR(v.x, 15 * std::sin(b) * std::sin(a), 1e-5) << i << "," << j << "," << k;
                ASSERT_NEAR(v.y, 7.5 * std::cos(a), 1e-5) << i << "," << j << "," << k;
                ASSERT_NEAR(v.z, 15 * std::cos(b) * std::sin(a), 1e-5) << i << "," << j << "," << k;
            }
    // The B vertices of the last ring lie on the horizon circle of radius 15, never below it: a horizon
    // vertex a hair below y = 0 would be coloured black.
    for (unsigned j = 0; j < AZIMUTHS; j++) {
        const T_Vertex_PD& v = sky.DomeVertices[Pair(29, j) + 1];
        EXPECT_NEAR(std::hypot(v.x, v.z), 15.0, 1e-5);
        EXPECT_GE(v.y, 0.0f) << j;
        EXPECT_LT(v.y, 1e-5f) << j;
    }
}

TEST_F(SkyGeometry, StripJoinsRingsWithZeroAreaTriangles)
{
    const T_Vertex_PD* v = sky.DomeVertices;
    for (unsigned i = 0; i + 1 < 30; i++) {
        // The next index, last + 2, is A of the following ring at azimuth 0. It coincides with
        // last + 1, B of this ring at 360 degrees, so both joining triangles collapse to a line.
        const unsigned last = Pair(i, 60);
        // The two triangles from the last pair of ring i into the first pair of ring i + 1.
        EXPECT_LT(TriangleArea(v[last], v[last + 1], v[last + 2]), 1e-5) << i;
        EXPECT_LT(TriangleArea(v[last + 1], v[last + 2], v[last + 3]), 1e-5) << i;
        // Below the zenith ring every triangle within a ring covers sky.
        if (i == 0)
            continue;
        // Ring 0 is left out because its A vertices all sit at the zenith, which flattens every
        // second triangle. The other rings have 120 triangles each, the last one starting at last
        // - 1.
        for (unsigned t = Pair(i, 0); t < last; t++)
            ASSERT_GT(TriangleArea(v[t], v[t + 1], v[t + 2]), 1e-4) << i << " triangle " << t;
    }
}

TEST_F(SkyGeometry, CloudCapProjectsTextureStraightDown)
{
    // 12 rings of 61 pairs: 12 * 61 * 2 = 1464.
    ASSERT_EQ(sky.CloudVertexCount, 1464u);
    const T_Vertex_PDT1& top = sky.CloudVertices[0];
    EXPECT_FLOAT_EQ(top.x, 0.0f);
    EXPECT_FLOAT_EQ(top.y, 1.0f);
    EXPECT_FLOAT_EQ(top.z, 0.0f);
    EXPECT_FLOAT_EQ(top.u, 0.0f);
    EXPECT_FLOAT_EQ(top.v, 0.0f);

    for (unsigned i = 0; i < 12; i++)
        for (unsigned j = 0; j < AZIMUTHS; j++)
            for (unsigned k = 0; k < 2; k++) {
                const T_Vertex_PDT1& v = sky.CloudVertices[Pair(i, j) + k];
                const double a = (i + k) * M_PI / 60, b = j * M_PI / 30;
                ASSERT_EQ(v.Color, 0x90FFFFFFu);
                ASSERT_NEAR(v.x, 15 * std::sin(b) * std::sin(a), 1e-5);
                ASSERT_NEAR(v.y, 10 * std::cos(a) - 9, 1e-5);
                ASSERT_NEAR(v.z, 15 * std::cos(b) * std::sin(a), 1e-5);
                // The tangent spreads the texture as on a flat layer overhead: u follows z and v
                // follows x. At the rim, 36 degrees, the distance from the texture origin is about
                // 0.727.
                ASSERT_NEAR(v.u, std::tan(a) * std::cos(b), 1e-5) << i << "," << j << "," << k;
                ASSERT_NEAR(v.v, std::tan(a) * std::sin(b), 1e-5) << i << "," << j << "," << k;
            }
    // The rim, 36 degrees from the zenith: about 0.91 below the centre and 8.8 from the axis.
    const T_Vertex_PDT1& rim = sky.CloudVertices[Pair(11, 0) + 1];
    EXPECT_NEAR(rim.y, -0.909, 1e-3);
    EXPECT_NEAR(std::hypot(rim.x, rim.z), 8.817, 1e-3);
}

TEST_F(SkyGeometry, BuffersHoldCopiesOfTheArrays)
{
    struct Case {
        IDirect3DVertexBuffer9* buffer;
        const void* vertices;
        unsigned bytes;
    };
    // A dome vertex takes 16 bytes, three floats and a colour; a cloud vertex adds two texture
    // coordinates for 24.
    const Case cases[] = {{sky.DomeBuffer, sky.DomeVertices, 3660 * 16}, {sky.CloudBuffer, sky.CloudVertices, 1464 * 24}};
    for (const Case& c : cases) {
        ASSERT_NE(c.buffer, nullptr);
        D3DVERTEXBUFFER_DESC desc{};
        ASSERT_EQ(c.buffer->GetDesc(&desc), D3D_OK);
        // Must hold before the memcmp below, which would otherwise read past the end of a smaller
        // buffer.
        ASSERT_EQ(desc.Size, c.bytes);
        void* data = nullptr;
        ASSERT_EQ(c.buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(memcmp(data, c.vertices, c.bytes), 0);
        c.buffer->Unlock();
    }
}

} // namespace
