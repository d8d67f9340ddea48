// Transforms: matrix conversion, World_Set against CalcVertex, projections, view frustum and pick ray.
#include "RendererFixture.h"

#include <cmath>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "support/Expect3D.h"

namespace {

T_Matrix4x4 Matrix_Of(const D3DMATRIX& d) { return CRenderer::D3D2Matrix(d); }

// p * m with the perspective divide.
T_Vector3D Clip_Project(const T_Matrix4x4& m, const T_Vector3D& p)
{
    // Points are row vectors, so w comes from the fourth element of each row: indices 3, 7, 11 and
    // 15. It must not be zero, which rules out points in the plane of the eye under a perspective
    // projection.
    const float w = p.x * m.m[3] + p.y * m.m[7] + p.z * m.m[11] + m.m[15];
    const T_Vector3D v = Matrix_TransformPoint(m, p);
    return {v.x / w, v.y / w, v.z / w};
}

// The sign tells the side: with outward planes, positive is outside and negative inside. It is a
// true distance only when (a, b, c) has length 1, which the frustum test checks first.
float Plane_Value(const T_Plane& plane, const T_Vector3D& p) { return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d; }

struct T_Pose {
    T_Vector3D Position;
    T_Vector3D Rotation;
};
// The poses go from no placement at all, through one with two angles, to two that turn about all
// three axes, where a wrong order of rotations would show.
const T_Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{280, 10, 180}, {0.3f, 1.2f, 0}},
    {{-5, 2, 40}, {-0.6f, -2.5f, 0.2f}},
    {{1, -3, 2}, {1.2f, 3.0f, -0.4f}},
};

// A camera in the pose, with its view set on dx.
CCamera Camera_View(CDX& dx, const T_Pose& pose)
{
    // The view must be set before the frustum or a pick ray is asked for, as both depend on it.
    // The camera is returned so that the test can take its expected directions from the same pose.
    CCamera camera;
    camera.SetPosition(pose.Position);
    camera.Rotation = pose.Rotation;
    dx.View_Set(camera.GetCameraMatrix());
    return camera;
}

} // namespace

using Transforms = RecordingRenderer;

// The values 1 to 16 are all different, so a transposed or swapped element cannot go unnoticed.
// Rows stay rows: _21 is element 4, value 5, and _41 is element 12, value 13.
TEST(RendererMatrices, ConvertElementForElementBothWays)
{
    T_Matrix4x4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = float(i + 1);
    const D3DMATRIX d = CRenderer::Matrix2D3D(m);
    EXPECT_EQ(1.0f, d._11);
    EXPECT_EQ(2.0f, d._12);
    EXPECT_EQ(5.0f, d._21);
    EXPECT_EQ(13.0f, d._41);
    EXPECT_EQ(16.0f, d._44);
    const T_Matrix4x4 back = CRenderer::D3D2Matrix(d);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], back.m[i]);
}

// CalcVertex is the reference here. The matrix kept in dx and the one sent to the device are both
// checked against it, since either could be wrong alone.
TEST_F(Transforms, WorldSetStoresThePlacementOfCalcVertex)
{
    for (const T_Pose& pose : kPoses) {
        T_Vector3D position = pose.Position, angles = pose.Rotation;
        dx.World_Set(position.x, position.y, position.z, angles.x, angles.y, angles.z);
        const T_Matrix4x4 device = Matrix_Of(Device()->Transform(D3DTS_WORLD));
        // Two points on single axes isolate one row of the rotation each; the third mixes all axes
        // with a negative coordinate.
        for (T_Vector3D p : {T_Vector3D{1, 0, 0}, T_Vector3D{0, 2, 0}, T_Vector3D{-1, 3, 5}}) {
            const T_Vector3D expected = CalcVertex(&p, &position, &angles);
            EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(dx.WorldMatrix, p), expected));
            EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(device, p), expected));
        }
    }
    // Follows a turned pose, so nothing of the earlier placement may remain. The comparison is
    // exact: zero angles and position must give the identity without rounding.
    dx.World_Set(0, 0, 0, 0, 0, 0);
    T_Matrix4x4 identity;
    Matrix_SetIdentity(&identity);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(identity.m[i], dx.WorldMatrix.m[i]);
}

TEST_F(Transforms, PerspectiveMapsNearToZeroFarToOneAndTheFovToTheEdges)
{
    dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
    const T_Matrix4x4 p = Matrix_Of(Device()->Transform(D3DTS_PROJECTION));
    // The 70 degrees are the full vertical angle, so the edges lie at 35 degrees from the axis.
    const float tanHalf = std::tan(Deg2Rad(35.0f));
    // Direct3D depth runs from 0 at the near plane to 1 at the far plane, not from -1.
    EXPECT_NEAR(0.0f, Clip_Project(p, {0, 0, 0.1f}).z, 1e-5f);
    EXPECT_NEAR(1.0f, Clip_Project(p, {0, 0, 200.0f}).z, 1e-5f);
    // Left-handed, y up: the top edge at 35 degrees, the right edge at aspect times that.
    EXPECT_NEAR(1.0f, Clip_Project(p, {0, 10 * tanHalf, 10}).y, 1e-5f);
    // At depth 10 the top edge is about 7.0 up and the right edge about 7.0 * 4 / 3 = 9.3 across;
    // both must land on 1 after the divide.
    EXPECT_NEAR(1.0f, Clip_Project(p, {10 * tanHalf * 4 / 3, 0, 10}).x, 1e-5f);

    // Equal near and far distances leave a range of zero to divide by. The call must log once and
    // leave the earlier projection on the device; element 10 is compared because it scales depth
    // and depends on both distances.
    dx.Projection_SetPerspective(70.0f, 4, 3, 5.0f, 5.0f, 0);
    EXPECT_EQ(p.m[10], Matrix_Of(Device()->Transform(D3DTS_PROJECTION)).m[10]) << "no depth range: kept";
    EXPECT_EQ(1u, LogLines("Projection_SetPerspective").size());
}

TEST_F(Transforms, Set2DSpansTheVirtualScreenCentredWithBothDepthsInside)
{
    // The world matrix is moved and turned first, so the identity checks at the end prove that
    // Projection_Set2D resets it and that it was not merely untouched.
    dx.World_Set(1, 2, 3, 0.5f, 0, 0);
    dx.View_Set(CCamera().GetCameraMatrix());
    dx.Projection_Set2D(800.0f, 600.0f);
    const T_Matrix4x4 p = Matrix_Of(Device()->Transform(D3DTS_PROJECTION));
    for (float z : {0.0f, 1.0f}) {
        // Half of 800 by 600 maps to 1, so the origin is the screen centre. The expected z is
        // taken from the matrix itself, which leaves only x and y under test; depth has its own
        // check below.
        EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(p, {400, 300, z}), {1, 1, Matrix_TransformPoint(p, {0, 0, z}).z}));
        EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(p, {-400, -300, z}), {-1, -1, Matrix_TransformPoint(p, {0, 0, z}).z}));
        const float depth = Matrix_TransformPoint(p, {0, 0, z}).z;
        // Both z values must stay clear of the clip limits 0 and 1 by a margin, so rounding cannot
        // clip flat drawing.
        EXPECT_GT(depth, 0.05f);
        EXPECT_LT(depth, 0.95f);
    }
    const T_Matrix4x4 world = Matrix_Of(Device()->Transform(D3DTS_WORLD));
    const T_Matrix4x4 view = Matrix_Of(Device()->Transform(D3DTS_VIEW));
    for (int i = 0; i < 16; ++i) {
        // The diagonal of a 4 x 4 matrix sits at indices 0, 5, 10 and 15, the multiples of 5.
        const float identity = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(identity, world.m[i]);
        EXPECT_EQ(identity, view.m[i]);
        EXPECT_EQ(identity, dx.WorldMatrix.m[i]);
    }
}

TEST_F(Transforms, FrustumPlanesPointOutOfTheView)
{
    dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
    const float tanHalf = std::tan(Deg2Rad(35.0f));
    for (const T_Pose& pose : kPoses) {
        CCamera camera = Camera_View(dx, pose);
        const T_ViewFrustum f = dx.ViewFrustum_Get();
        const T_Vector3D eye = pose.Position, forward = camera.GetViewDirection(), right = camera.GetRightDirection();
        // Forward cross right gives up in the left-handed system: (0, 0, 1) x (1, 0, 0) = (0, 1,
        // 0). Swapping the operands would point down and exchange planes 2 and 3.
        const T_Vector3D up = CrossProduct(forward, right);
        for (const T_Plane& plane : f.Planes)
            EXPECT_NEAR(1.0f, std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c), 1e-4f);

        // Ten units ahead lies between the near distance 0.1 and the far distance 200, on the
        // axis, and so inside all six planes.
        const T_Vector3D ahead = eye + forward * 10.0f;
        for (const T_Plane& plane : f.Planes)
            EXPECT_LT(Plane_Value(plane, ahead), 0.0f) << "a point ahead lies behind every plane";
        // Each point lies outside exactly the plane named, by the margin given.
        const struct {
            // The indices fix the plane order: left, right, top, bottom, near, far. The side
            // points lie 1.2 times the half extent from the axis; at distance 10 the half width is
            // about 9.3, so they sit about 11.2 out. The last two stay on the axis at 0.05, short
            // of the near plane, and at 210, beyond the far one.
            int Plane;
            T_Vector3D Point;
        } outside[] = {
            {0, ahead - right * (10 * tanHalf * 4 / 3 * 1.2f)},
            {1, ahead + right * (10 * tanHalf * 4 / 3 * 1.2f)},
            {2, ahead + up * (10 * tanHalf * 1.2f)},
            {3, ahead - up * (10 * tanHalf * 1.2f)},
            {4, eye + forward * 0.05f},
            {5, eye + forward * 210.0f},
        };
        for (const auto& o : outside) {
            SCOPED_TRACE(o.Plane);
            EXPECT_GT(Plane_Value(f.Planes[o.Plane], o.Point), 0.0f);
            // The other five planes must still count the point as inside. This catches planes
            // stored in the wrong order, which the check above alone could miss.
            for (int k = 0; k < 6; ++k) {
                if (k == o.Plane)
                    continue;
                EXPECT_LT(Plane_Value(f.Planes[k], o.Point), 0.0f) << "plane " << k;
            }
        }
        const T_Vector3D behind = eye - forward * 10.0f;
        // The near plane looks back at the eye, so the value here is about 0.1 + 10 = 10.1.
        EXPECT_GT(Plane_Value(f.Planes[4], behind), 0.0f) << "a point behind the eye is outside";
    }
}

TEST_F(Transforms, PickRayStartsAtTheEyeAndRunsThroughThePixel)
{
    // The aspect of 4 to 3 has to match the 800 by 600 screen passed to Pick_GetRay, or the corner
    // rays would miss the edges of the frustum.
    dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
    for (const T_Pose& pose : kPoses) {
        CCamera camera = Camera_View(dx, pose);
        const T_ViewFrustum f = dx.ViewFrustum_Get();
        T_Vector3D origin, direction;
        // Pixel (400, 300) is the middle of the screen, so its ray must be the view direction
        // itself.
        dx.Pick_GetRay(400, 300, &origin, &direction, 800.0f, 600.0f);
        // The positions reach 280, where neighbouring floats are about 0.00003 apart, so the
        // origin gets a stated tolerance of 0.001.
        EXPECT_TRUE(Vector_Near(origin, pose.Position, 1e-3f));
        EXPECT_TRUE(Vector_Near(direction, camera.GetViewDirection()));

        // The corners of the screen lie on two side planes each: (0, 0) top-left, (800, 600) bottom-right.
        const struct {
            // PlaneA is the left (0) or right (1) plane and PlaneB the top (2) or bottom (3) one.
            // Pixel y grows downward, so y = 0 belongs to the top.
            int X, Y, PlaneA, PlaneB;
        } corners[] = {{0, 0, 0, 2}, {800, 0, 1, 2}, {0, 600, 0, 3}, {800, 600, 1, 3}};
        for (const auto& c : corners) {
            dx.Pick_GetRay(c.X, c.Y, &origin, &direction, 800.0f, 600.0f);
            EXPECT_NEAR(1.0f, GetVectorLength(&direction), 1e-5f);
            // A point 50 units along the ray magnifies a small error in direction: 0.001 off the
            // plane there is an angle of only about 0.00002 radians.
            const T_Vector3D distant = origin + direction * 50.0f;
            EXPECT_NEAR(0.0f, Plane_Value(f.Planes[c.PlaneA], distant), 1e-3f);
            EXPECT_NEAR(0.0f, Plane_Value(f.Planes[c.PlaneB], distant), 1e-3f);
        }
    }
}
