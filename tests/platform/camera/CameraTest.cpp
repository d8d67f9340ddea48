// CCamera: movement modes agree with the view matrix; tilt, turn and roll land points where expected.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Camera.h"
#include "core/Math3D.h"
#include "support/Expect3D.h"

namespace {

// Builds cameras from fixed poses, moves or rotates them, then sends known world points through
// GetCameraMatrix and compares where they land in view space. The movement tests thus check Move
// against the matrix rather than against stored positions, which alone would miss a sign error
// shared by both. The table of tilts, turns and rolls pins those signs with hand-worked points.
const float kHalfPi = 1.57079632679f;

struct T_Pose {
    T_Vector3D position, rotation;
};

// Roll is 0 in every pose: a rolled camera's right axis can leave the horizontal, and the sideways
// test needs motion that is both level and along view x.
const T_Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{3, 1, -2}, {0, 0.7f, 0}},
    {{3, 1, -2}, {0.4f, 0, 0}},
    {{-5, 10, 4}, {-0.3f, 2.0f, 0}},
    {{1, 2, 3}, {1.2f, -2.5f, 0}},
};

CCamera Camera_At(const T_Pose& pose)
{
    CCamera camera;
    camera.SetPosition(pose.position);
    // Assigned directly, so the pose is absolute; AngleRotate would add to the current angles.
    camera.Rotation = pose.rotation;
    return camera;
}

TEST(Camera, StartsAtOriginLookingAlongZ)
{
    CCamera camera;
    EXPECT_TRUE(Vector_Near(camera.Position, {0, 0, 0}, 0));
    EXPECT_TRUE(Vector_Near(camera.Rotation, {0, 0, 0}, 0));
    EXPECT_TRUE(Vector_Near(camera.GetViewDirection(), {0, 0, 1}));
    EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(camera.GetCameraMatrix(), {1, 2, 5}), {1, 2, 5}));
    camera.SetPosition(4, 5, 6);
    EXPECT_TRUE(Vector_Near(camera.Position, {4, 5, 6}, 0));
    // Holds only while Position sits at offset 0; a base class with data or a first virtual
    // function would normally shift it.
    EXPECT_EQ(static_cast<void*>(&camera), static_cast<void*>(&camera.Position)) << "Position must be the first member";
}

TEST(Camera, ForwardMovesAlongViewZ)
{
    for (const T_Pose& pose : kPoses) {
        CCamera camera = Camera_At(pose);
        T_Vector3D ahead = camera.Position + camera.GetViewDirection() * 5.0f;
        EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(camera.GetCameraMatrix(), ahead), {0, 0, 5}));
        T_Vector3D before = camera.Position;
        camera.Move(MOVE_FORWARD, 0, 0, 2.5f);
        // The camera has advanced 2.5, so its old position now lies 2.5 behind it, at view z -2.5.
        EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(camera.GetCameraMatrix(), before), {0, 0, -2.5f}))
            << "tilt " << pose.rotation.x << " turn " << pose.rotation.y;
        camera.Move(MOVE_FORWARD, 0, 0, -2.5f);
        EXPECT_TRUE(Vector_Near(camera.Position, before));
    }
}

TEST(Camera, SidewaysMovesAlongViewXLevelAndUpAlongWorldY)
{
    for (const T_Pose& pose : kPoses) {
        CCamera camera = Camera_At(pose);
        T_Vector3D before = camera.Position;
        camera.Move(MOVE_SIDEWAYS, 1.5f, 0, 0);
        EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(camera.GetCameraMatrix(), before), {-1.5f, 0, 0}));
        EXPECT_FLOAT_EQ(camera.Position.y, before.y) << "sideways stays level";

        // Taken again so that the vertical check excludes the sideways step.
        before = camera.Position;
        camera.Move(MOVE_UP, 0, -0.75f, 0);
        EXPECT_TRUE(Vector_Near(camera.Position, before + Vector_Set(0, -0.75f, 0)));
    }
}

TEST(Camera, TiltTurnAndRollPlacePointsInView)
{
    const float r = 1.0f / std::sqrt(2.0f);
    // Going from world to view, the turn is undone before the tilt. In "tilt then turn", (1, -1,
    // 0) becomes (0, -1, 1) after the turn, and the 45 degree tilt brings that to (0, 0, sqrt 2).
    struct { const char* name; T_Vector3D rotation, world, view; } cases[] = {
        {"tilt down: a point below ahead is straight ahead", {kHalfPi / 2, 0, 0}, {0, -1, 1}, {0, 0, std::sqrt(2.0f)}},
        {"tilt down: a point level ahead is above", {kHalfPi / 2, 0, 0}, {0, 0, 1}, {0, r, r}},
        {"turn right: +x is ahead", {0, kHalfPi, 0}, {5, 0, 0}, {0, 0, 5}},
        {"turn right: +z is to the left", {0, kHalfPi, 0}, {0, 0, 5}, {-5, 0, 0}},
        {"turn keeps up", {0, kHalfPi, 0}, {0, 3, 0}, {0, 3, 0}},
        {"tilt then turn", {kHalfPi / 2, kHalfPi, 0}, {1, -1, 0}, {0, 0, std::sqrt(2.0f)}},
        {"roll: world up is view right", {0, 0, kHalfPi}, {0, 2, 0}, {2, 0, 0}},
    };
    for (auto& c : cases) {
        CCamera camera;
        camera.AngleRotate(c.rotation.x, c.rotation.y, c.rotation.z);
        EXPECT_TRUE(Vector_Near(Matrix_TransformPoint(camera.GetCameraMatrix(), c.world), c.view)) << c.name;
        T_Vector3D along = camera.GetViewDirection() * GetVectorLength(&c.view);
        // Only points straight ahead can be rebuilt from the view direction times their distance,
        // since the camera stays at the origin.
        if (c.view.x == 0 && c.view.y == 0) {
            EXPECT_TRUE(Vector_Near(along, c.world)) << c.name;
        }
    }
    CCamera camera;
    camera.AngleRotate(0.25f, -0.5f, 0.125f);
    camera.AngleRotate(0.25f, -0.5f, 0.125f);
    EXPECT_TRUE(Vector_Near(camera.Rotation, {0.5f, -1.0f, 0.25f}));
}

TEST(Camera, ViewMatrixIsRigid)
{
    // The view keeps distances and handedness: its rows are an orthonormal, left-handed basis.
    for (const T_Pose& pose : kPoses) {
        CCamera camera = Camera_At(pose);
        // Adds the roll that the poses lack, so the basis is checked with all three angles.
        camera.Rotation.z = 0.6f;
        T_Matrix4x4 m = camera.GetCameraMatrix();
        // Elements of one row are four apart in the array, hence 0, 4, 8 for view x.
        T_Vector3D x = {m.m[0], m.m[4], m.m[8]}, y = {m.m[1], m.m[5], m.m[9]}, z = {m.m[2], m.m[6], m.m[10]};
        EXPECT_NEAR(GetVectorLength(&x), 1, 1e-5f);
        EXPECT_NEAR(GetVectorLength(&y), 1, 1e-5f);
        // A mirrored basis would give -z here.
        EXPECT_TRUE(Vector_Near(CrossProduct(x, y), z));
        EXPECT_TRUE(Vector_Near(camera.GetRightDirection(), x));
        EXPECT_FLOAT_EQ(m.m[3] + m.m[7] + m.m[11], 0);
        EXPECT_FLOAT_EQ(m.m[15], 1);
    }
}

} // namespace
