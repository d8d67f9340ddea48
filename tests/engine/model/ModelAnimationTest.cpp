// Joint animation of CModel: clock and window, key search, quaternion maths, parent chaining.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Math3D.h"
#include "model/Model.h"
#include "model/Quaternion.h"
#include "win32/Win32Core.h"

namespace {

constexpr float PI = 3.14159265358979f;

T_Matrix4x4 Identity()
{
    T_Matrix4x4 m;
    Matrix_SetIdentity(&m);
    return m;
}

T_Matrix4x4 Translation(float x, float y, float z)
{
    T_Matrix4x4 m = Identity();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

void ExpectMatrixNear(const T_Matrix4x4& expected, const T_Matrix4x4& actual, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "element " << i;
}

// The rotation about z by angle for row vectors: x axis to (cos, sin).
T_Matrix4x4 RotationZ(float angle)
{
    T_Matrix4x4 m = Identity();
    m.m[0] = std::cos(angle);
    m.m[1] = std::sin(angle);
    m.m[4] = -std::sin(angle);
    m.m[5] = std::cos(angle);
    return m;
}

T_JointKey Key(float time, float ax, float ay, float az) { return {0u, time, {ax, ay, az}}; }

T_Joint Joint(std::vector<T_JointKey>& rotations, int32_t parent = -1)
{
    T_Joint joint = {};
    joint.RotationKeyCount = static_cast<int32_t>(rotations.size());
    joint.RotationKeys = rotations.empty() ? nullptr : rotations.data();
    joint.Parent = parent;
    joint.BindMatrix = Translation(7.0f, 8.0f, 9.0f);
    joint.RelativeMatrix = Identity();
    joint.FinalMatrix = Identity();
    return joint;
}

// A model on the manual clock with one sequence over [start, end].
class ModelAnimation : public ::testing::Test {
protected:
    void SetUp() override { Shim_SetManualClock(true, 10000); }
    void TearDown() override { Shim_SetManualClock(false); }

    void Start(float start, float end, bool loop)
    {
        model.Animated = true;
        model.Loop = loop;
        model.Joints = joints.data();
        model.JointCount = static_cast<int32_t>(joints.size());
        model.SetAnimationSequenz(start, end);
        model.ResetAnimation(0.0f);
    }
    // The pose at elapsed milliseconds after Start.
    void PoseAt(DWORD elapsed)
    {
        const DWORD now = GetTickCount();
        const DWORD target = static_cast<DWORD>(model.AnimStart) + elapsed;
        ASSERT_GE(target, now);
        Shim_AdvanceClock(target - now);
        ASSERT_TRUE(model.SetAnimationPos());
    }

    CModel model;
    std::vector<T_Joint> joints;
};

TEST_F(ModelAnimation, NotAnimatedChangesNothing)
{
    std::vector<T_JointKey> keys = {Key(0, 0, 0, 0), Key(1000, 0, 0, PI / 2)};
    joints = {Joint(keys)};
    Start(0, 1000, false);
    model.Animated = false;
    model.AnimTime = 123.0f;
    Shim_AdvanceClock(500);
    EXPECT_FALSE(model.SetAnimationPos());
    EXPECT_EQ(123.0f, model.AnimTime);
    EXPECT_EQ(0, joints[0].RotationKeyIndex);
    ExpectMatrixNear(joints[0].BindMatrix, joints[0].FinalMatrix);
}

TEST_F(ModelAnimation, WindowEndLoopsOrHolds)
{
    struct Case {
        float start; // of the window; it ends at 1000
        bool loop;
        DWORD elapsed;
        float animTime;
        bool restarted; // AnimStart moved to the tick of the call
    };
    const Case cases[] = {
        {0, false, 999, 999.0f, false}, {0, false, 1000, 1000.0f, false}, {0, false, 1700, 1000.0f, false},
        {0, true, 999, 999.0f, false},  {0, true, 1000, 0.0f, true},      {0, true, 1700, 0.0f, true},
        {200, false, 300, 500.0f, false}, {200, true, 799, 999.0f, false}, {200, true, 800, 200.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.start << " loop " << c.loop << " elapsed " << c.elapsed);
        std::vector<T_JointKey> keys = {Key(0, 0, 0, 0), Key(500, 0, 0, 1), Key(1000, 0, 0, 2)};
        joints = {Joint(keys)};
        Start(c.start, 1000, c.loop);
        const float started = model.AnimStart;
        PoseAt(c.elapsed);
        EXPECT_FLOAT_EQ(c.animTime, model.AnimTime);
        EXPECT_EQ(c.restarted, model.AnimStart != started);
        if (c.restarted) {
            EXPECT_EQ(static_cast<float>(GetTickCount()), model.AnimStart);
        }
    }
}

TEST_F(ModelAnimation, ReverseWindowSwaps)
{
    model.SetAnimationSequenz(1000.0f, 0.0f);
    EXPECT_TRUE(model.Reverse);
    EXPECT_FALSE(model.ReverseSequenz());
    EXPECT_EQ(0.0f, model.SeqStart);
    EXPECT_EQ(1000.0f, model.SeqEnd);
    EXPECT_FALSE(model.Reverse);
    EXPECT_TRUE(model.ReverseSequenz());
    EXPECT_EQ(1000.0f, model.SeqStart);
    EXPECT_EQ(0.0f, model.SeqEnd);
}

TEST_F(ModelAnimation, InterpolatesBetweenRotationKeys)
{
    std::vector<T_JointKey> keys = {Key(0, 0, 0, 0), Key(1000, 0, 0, PI / 2)};
    joints = {Joint(keys)};
    Start(0, 2000, false);
    PoseAt(500);
    ExpectMatrixNear(RotationZ(PI / 4), joints[0].FinalMatrix);
    PoseAt(250 + 500);
    ExpectMatrixNear(RotationZ(3 * PI / 8), joints[0].FinalMatrix);
}

// Reverse play with ReverseBase = SeqStart + SeqEnd runs from SeqStart down; the key search follows
// the clock backwards instead of staying at the key it reached first.
TEST_F(ModelAnimation, ReversePlayFollowsTheClockDown)
{
    std::vector<T_JointKey> keys = {Key(0, 0, 0, 0), Key(500, 0, 0, PI / 4), Key(1000, 0, 0, PI / 2)};
    joints = {Joint(keys)};
    Start(1000, 0, false);
    model.ReverseBase = 1000.0f;
    PoseAt(250);
    EXPECT_FLOAT_EQ(750.0f, model.AnimTime);
    ExpectMatrixNear(RotationZ(3 * PI / 8), joints[0].FinalMatrix);
    PoseAt(750);
    EXPECT_FLOAT_EQ(250.0f, model.AnimTime);
    ExpectMatrixNear(RotationZ(PI / 8), joints[0].FinalMatrix);
    PoseAt(1200);
    EXPECT_FLOAT_EQ(0.0f, model.AnimTime);
    ExpectMatrixNear(Identity(), joints[0].FinalMatrix);
}

TEST_F(ModelAnimation, OutsideTheKeysHoldsTheNearestKey)
{
    struct Case {
        DWORD elapsed;
        float angle;
    };
    const Case cases[] = {{0, 0.3f}, {100, 0.3f}, {200, 0.3f}, {1000, 1.2f}, {1500, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        std::vector<T_JointKey> keys = {Key(200, 0, 0, 0.3f), Key(1000, 0, 0, 1.2f)};
        joints = {Joint(keys)};
        Start(0, 2000, false);
        PoseAt(c.elapsed);
        ExpectMatrixNear(RotationZ(c.angle), joints[0].FinalMatrix);
    }
    std::vector<T_JointKey> single = {Key(400, 0, 0, 0.7f)};
    joints = {Joint(single)};
    Start(0, 2000, false);
    PoseAt(900);
    ExpectMatrixNear(RotationZ(0.7f), joints[0].FinalMatrix);
}

TEST_F(ModelAnimation, JointsWithoutRotationKeysKeepTheirBindMatrix)
{
    std::vector<T_JointKey> none;
    std::vector<T_JointKey> first = {Key(0, 5, 5, 5), Key(300, 5, 5, 5), Key(600, 5, 5, 5)};
    joints = {Joint(none), Joint(none)};
    joints[1].KeyCount1 = static_cast<int32_t>(first.size());
    joints[1].Keys1 = first.data();
    Start(0, 2000, false);
    PoseAt(450);
    for (const T_Joint& joint : joints)
        ExpectMatrixNear(joint.BindMatrix, joint.FinalMatrix);
    EXPECT_EQ(2, joints[1].KeyIndex1);
}

// The child's matrix is the parent's matrix times its own: parent first, then child (row vectors).
TEST_F(ModelAnimation, ChainMultipliesInParentOrder)
{
    std::vector<T_JointKey> parentKeys = {Key(0, 0, 0, PI / 2)};
    std::vector<T_JointKey> childKeys = {Key(0, 0, 0, 0)};
    joints = {Joint(parentKeys), Joint(childKeys, 0)};
    joints[0].RelativeMatrix = Translation(0.0f, 0.0f, 5.0f);
    joints[1].RelativeMatrix = Translation(1.0f, 0.0f, 0.0f);
    Start(0, 2000, false);
    PoseAt(10);
    ExpectMatrixNear(Translation(0.0f, 0.0f, 5.0f) * RotationZ(PI / 2), joints[0].FinalMatrix);
    // Parent then child: the child's x axis is the parent's turned axis, its offset is unrotated.
    const T_Matrix4x4& child = joints[1].FinalMatrix;
    EXPECT_NEAR(0.0f, child.m[0], 1e-5f);
    EXPECT_NEAR(1.0f, child.m[1], 1e-5f);
    EXPECT_NEAR(1.0f, child.m[12], 1e-5f);
    EXPECT_NEAR(0.0f, child.m[13], 1e-5f);
    EXPECT_NEAR(5.0f, child.m[14], 1e-5f);
}

TEST_F(ModelAnimation, ResetRestoresBindMatricesAndKeySearch)
{
    std::vector<T_JointKey> keys = {Key(0, 0, 0, 0), Key(1000, 0, 0, 1)};
    joints = {Joint(keys)};
    Start(0, 2000, false);
    PoseAt(1500);
    EXPECT_EQ(2, joints[0].RotationKeyIndex);
    model.ResetAnimation(0.0f);
    EXPECT_EQ(0, joints[0].RotationKeyIndex);
    EXPECT_EQ(static_cast<float>(GetTickCount()), model.AnimStart);
    ExpectMatrixNear(joints[0].BindMatrix, joints[0].FinalMatrix);
}

TEST(Quaternion, FromAnglesAndMatrixLayout)
{
    const T_Quaternion q = Quaternion_FromAngles({0.0f, 0.0f, PI / 2});
    EXPECT_NEAR(0.0f, q.x, 1e-6f);
    EXPECT_NEAR(0.0f, q.y, 1e-6f);
    EXPECT_NEAR(std::sqrt(0.5f), q.z, 1e-6f);
    EXPECT_NEAR(std::sqrt(0.5f), q.w, 1e-6f);
    ExpectMatrixNear(RotationZ(PI / 2), Quaternion_ToMatrix(q));
    // x then y then z: each axis alone matches its rotation matrix of Math3D's placement.
    const T_Vector3D angleSets[] = {{0.4f, 0.0f, 0.0f}, {0.0f, 0.4f, 0.0f}, {0.3f, -0.5f, 0.8f}};
    for (const T_Vector3D& angles : angleSets) {
        T_Vector3D origin = {0.0f, 0.0f, 0.0f};
        T_Vector3D a = angles;
        ExpectMatrixNear(Matrix_Placement(&origin, &a), Quaternion_ToMatrix(Quaternion_FromAngles(angles)));
    }
}

TEST(Quaternion, SlerpCases)
{
    const T_Quaternion zero = Quaternion_FromAngles({0.0f, 0.0f, 0.0f});
    const T_Quaternion quarter = Quaternion_FromAngles({0.0f, 0.0f, PI / 2});
    const T_Quaternion half = Quaternion_Slerp(zero, quarter, 0.5f);
    ExpectMatrixNear(RotationZ(PI / 4), Quaternion_ToMatrix(half));

    const T_Quaternion some = Quaternion_FromAngles({0.3f, 1.1f, -0.4f});
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const T_Quaternion same = Quaternion_Slerp(some, some, t);
        EXPECT_NEAR(some.x, same.x, 1e-6f);
        EXPECT_NEAR(some.y, same.y, 1e-6f);
        EXPECT_NEAR(some.z, same.z, 1e-6f);
        EXPECT_NEAR(some.w, same.w, 1e-6f);
    }
    // -q is the same rotation as q: the shorter arc is taken either way.
    const T_Quaternion negated = {-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    ExpectMatrixNear(RotationZ(PI / 4), Quaternion_ToMatrix(Quaternion_Slerp(zero, negated, 0.5f)));
}

TEST(Quaternion, OppositeQuaternionsBlendToUnitLength)
{
    const T_Quaternion p = Quaternion_FromAngles({0.3f, 1.1f, -0.4f});
    const T_Quaternion opposite = {-p.x, -p.y, -p.z, -p.w};
    for (float t : {0.0f, 0.3f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE(t);
        const T_Quaternion r = Quaternion_Blend(p, opposite, t);
        EXPECT_NEAR(1.0f, r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w, 1e-5f);
        // It turns away from p by t * 90 degrees.
        const float cosine = r.x * p.x + r.y * p.y + r.z * p.z + r.w * p.w;
        EXPECT_NEAR(std::cos(t * PI / 2), cosine, 1e-5f);
    }
}

TEST(Model, CenterObjectMovesOnlyTheCenterBox)
{
    CModel model;
    model.CenterBox[0] = {1, 1, 1};
    model.CenterBox[1] = {3, 3, 3};
    model.CenterBox[2] = {2, 2, 2};
    model.Bounds.Center = {2, 2, 2};
    model.CenterObject();
    const float expected[3][3] = {{-1, -1, -1}, {1, 1, 1}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i][0], model.CenterBox[i].x);
        EXPECT_EQ(expected[i][1], model.CenterBox[i].y);
        EXPECT_EQ(expected[i][2], model.CenterBox[i].z);
    }
    EXPECT_EQ(2.0f, model.Bounds.Center.x);
}

} // namespace
