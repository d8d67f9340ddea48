// CWorld portal operations: visibility in a frustum, the narrowed frustum, mirror images, clip planes.
#include <gtest/gtest.h>

#include <array>

#include "WorldFixtures.h"
#include "core/Math3D.h"

namespace {

// The sign tells the side of the plane. Frustum planes point out, so a negative value is inside;
// the device's clip planes below are the other way round and keep positive values.
float Plane_Value(const T_Plane& p, T_Vector3D v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// The box -1 <= x, y <= 1 between z 0.1 and 10, planes pointing out.
T_ViewFrustum Frustum_Box()
{
    // Planes 0 to 3 are the sides, 4 is near and 5 is far. For example, x = 2 gives 1 * 2 - 1 = 1
    // on plane 1, which is outside.
    T_ViewFrustum f;
    f.Planes[0] = {-1, 0, 0, -1};
    f.Planes[1] = {1, 0, 0, -1};
    f.Planes[2] = {0, 1, 0, -1};
    f.Planes[3] = {0, -1, 0, -1};
    f.Planes[4] = {0, 0, -1, 0.1f};
    f.Planes[5] = {0, 0, 1, -10};
    return f;
}

class WorldPortal : public WorldTest {
protected:
    // Sector 0 holds one portal per rectangle x0..x1, y0..y1 at depth z, all leading to sector 1.
    void LoadPortals(const std::vector<std::array<float, 5>>& rects)
    {
        T_WorldSource source = WorldSource_Empty();
        Room_Add(source, {-20, -20, -20}, {20, 20, 20});
        // The portals name sector 1 as their target, so it has to exist even though nothing in
        // these tests looks at its contents.
        Room_Add(source, {20, -20, -20}, {40, 20, 20});
        for (const auto& r : rects) {
            T_Vector3D corners[4];
            Rect_AtZ(corners, r[4], r[0], r[1], r[2], r[3]);
            // Portals are appended in the order of rects, so callers can find rectangle i as
            // Portals[i].
            WorldSector_AddPortal(source.Sectors[0], corners, {0, 0, -1}, 1);
        }
        ASSERT_TRUE(Load(source));
    }
};

TEST_F(WorldPortal, IsVisibleUnlessWhollyOutsideOneSidePlane)
{
    // Only the four side planes decide, which is why depths of 50 and -5 still count as visible.
    // The mirror at x 1.5 moves a point by twice its distance, against the normal. The rectangle x
    // 2..3 is 0.5 to 1.5 in front and lands on 1..0, inside the box. The rectangle x -0.5..0.5 is
    // 2 to 1 behind and lands on -4.5..-1.5, past the left plane.
    const struct {
        const char* name;
        std::array<float, 5> rect; // x0, x1, y0, y1, z
        bool mirrored;             // seen through a mirror in the plane x = 1.5, facing +x
        bool visible;
    } cases[] = {
        {"inside", {-0.5f, 0.5f, -0.5f, 0.5f, 5}, false, true},
        {"outside the right plane", {2, 3, -0.5f, 0.5f, 5}, false, false},
        {"outside the top plane, inside the others", {-0.5f, 0.5f, 1.5f, 2, 5}, false, false},
        {"straddling the right plane", {0.5f, 2, -0.5f, 0.5f, 5}, false, true},
        {"beyond the far plane", {-0.5f, 0.5f, -0.5f, 0.5f, 50}, false, true},
        {"before the near plane", {-0.5f, 0.5f, -0.5f, 0.5f, -5}, false, true},
        {"outside, mirrored into view", {2, 3, -0.5f, 0.5f, 5}, true, true},
        {"inside, behind the mirror: pushed out of view", {-0.5f, 0.5f, -0.5f, 0.5f, 5}, true, false},
    };
    std::vector<std::array<float, 5>> rects;
    for (const auto& c : cases)
        rects.push_back(c.rect);
    LoadPortals(rects);
    // MirrorPortal is static and shared by all worlds, so a test that needs a mirror sets the
    // plane itself and does not rely on what an earlier test left.
    CWorld::MirrorPortal.Plane = {1, 0, 0, -1.5f};
    T_ViewFrustum frustum = Frustum_Box();
    for (size_t i = 0; i < std::size(cases); ++i) {
        World.MirrorMode = cases[i].mirrored;
        EXPECT_EQ(cases[i].visible, World.PortalInViewFrustum(&frustum, &World.Sectors[0].Portals[i], 0))
            << cases[i].name;
    }
    World.MirrorMode = false;
    T_Portal none = World.Sectors[0].Portals[0];
    // No vertex is outside a plane if there is none at all, so an empty portal needs its own
    // answer: not visible.
    none.VertexCount = 0;
    EXPECT_FALSE(World.PortalInViewFrustum(&frustum, &none, 0));
}

TEST_F(WorldPortal, NarrowsTheFrustumToThePyramidThroughThePortal)
{
    LoadPortals({{-1, 1, -1, 1, 5}});
    Camera.Position = {0, 0, 0};
    T_ViewFrustum wide = Frustum_Box();
    // Plane 0 now admits x > -z, which is x > -5 at the portal's depth. A left side merely copied
    // from the wide frustum would therefore show up in the points below.
    wide.Planes[0] = {-1, 0, -1, 0}; // a wider view
    T_ViewFrustum narrow = World.GetPortalViewFrustum(&wide, &World.Sectors[0].Portals[0], 0);
    // Near and far are taken over unchanged; only the sides are rebuilt from the portal's edges.
    for (int p = 4; p < 6; ++p) {
        EXPECT_EQ(wide.Planes[p].c, narrow.Planes[p].c) << p;
        EXPECT_EQ(wide.Planes[p].d, narrow.Planes[p].d) << p;
    }
    // From the origin through the edges at ±1 and z 5, the pyramid holds |x| and |y| below z / 5.
    // At z 10 the limit is 2, so 1.8 is inside and -3 is outside, although the wide plane 0 would
    // admit -3.
    const struct {
        T_Vector3D point;
        bool inside; // behind all four side planes
    } points[] = {
        {{0, 0, 5}, true}, {{0.9f, -0.9f, 5}, true}, {{1.8f, 1.8f, 10}, true},
        {{1.2f, 0, 5}, false}, {{0, -1.2f, 5}, false}, {{-3, 0, 10}, false},
    };
    for (const auto& pt : points) {
        bool inside = true;
        for (int p = 0; p < 4; ++p)
            inside = inside && Plane_Value(narrow.Planes[p], pt.point) < 0.0f;
        EXPECT_EQ(pt.inside, inside) << pt.point.x << " " << pt.point.y << " " << pt.point.z;
    }
    // The camera is the tip of the pyramid, so each side plane has to pass through it.
    for (int p = 0; p < 4; ++p)
        EXPECT_NEAR(0.0f, Plane_Value(narrow.Planes[p], Camera.Position), 1e-5f) << "plane " << p;
}

TEST_F(WorldPortal, ClipPlanesKeepThePyramidThroughThePortal)
{
    LoadPortals({{-1, 1, -1, 1, 5}});
    Camera.Position = {0, 0, 0};
    World.SetPortalClipping(0, 0);
    // 15 is bits 0 to 3: one clip plane for each of the portal's four edges.
    EXPECT_EQ(15u, Device()->RenderState(D3DRS_CLIPPLANEENABLE));
    // At z 6 the pyramid reaches to 1.2, so the first point is within all four planes. At z 5 it
    // reaches to 1, so x 1.5 with y 0 breaks exactly one plane, and outsideCount must be 1.
    const T_Vector3D inside = {0.5f, -0.5f, 6}, outside = {1.5f, 0, 5};
    int outsideCount = 0;
    for (DWORD p = 0; p < 4; ++p) {
        const float* plane = Device()->ClipPlane(p);
        ASSERT_NE(nullptr, plane);
        const T_Plane clip = {plane[0], plane[1], plane[2], plane[3]};
        EXPECT_GT(Plane_Value(clip, inside), 0.0f) << "plane " << p;
        outsideCount += Plane_Value(clip, outside) < 0.0f ? 1 : 0;
    }
    EXPECT_EQ(1, outsideCount);
}

TEST(WorldMirrorPoint, ReflectsThroughTheMirrorPlane)
{
    CWorld world;
    // The plane's value is 4 - z. At z 2 it is 2, so the point moves 4 along +z to 6. At z 5 it is
    // -1, but the distance is used without its sign: the point moves 2 further along +z to 7, not
    // back to 3.
    CWorld::MirrorPortal.Plane = {0, 0, -1, 4}; // z = 4, facing -z
    const struct {
        T_Vector3D point, image;
    } cases[] = {
        {{1, 2, 2}, {1, 2, 6}}, // 2 in front: 2 behind
        {{3, 1, 4}, {3, 1, 4}}, // on the plane
        {{0, 0, 5}, {0, 0, 7}}, // behind: twice its distance further back
    };
    for (const auto& c : cases) {
        T_Vector3D p = c.point;
        world.MirrorPoint(&p);
        EXPECT_NEAR(c.image.x, p.x, 1e-5f);
        EXPECT_NEAR(c.image.y, p.y, 1e-5f);
        EXPECT_NEAR(c.image.z, p.z, 1e-5f) << c.point.z;
    }
}

} // namespace
