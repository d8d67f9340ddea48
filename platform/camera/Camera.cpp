// CCamera: position, tilt/turn/roll angles, movement relative to the view and the view matrix.
#include "core/Camera.h"

#include <cmath>

#include "core/Math3D.h"

namespace {

// The camera's axes in world space. The orientation is roll, then tilt, then turn (row vectors
// Rz * Rx * Ry), so turning always happens about world y whatever the tilt.
struct T_CameraAxes {
    T_Vector3D Right, Up, Forward;
};

T_CameraAxes Camera_Axes(const T_Vector3D& rotation)
{
    const float cx = std::cos(rotation.x), sx = std::sin(rotation.x);
    const float cy = std::cos(rotation.y), sy = std::sin(rotation.y);
    const float cz = std::cos(rotation.z), sz = std::sin(rotation.z);
    // Rows of Rx * Ry: where x, y and z point after tilt and turn.
    const T_Vector3D x = {cy, 0.0f, -sy};
    const T_Vector3D y = {sx * sy, cx, sx * cy};
    const T_Vector3D z = {cx * sy, -sx, cx * cy};
    return {x * cz + y * sz, y * cz - x * sz, z};
}

} // namespace

CCamera::CCamera() : Position{0.0f, 0.0f, 0.0f}, Rotation{0.0f, 0.0f, 0.0f} {}

void CCamera::SetPosition(float x, float y, float z) { Position = {x, y, z}; }

void CCamera::SetPosition(T_Vector3D position) { Position = position; }

void CCamera::Move(_MOVECAM mode, float a, float b, float c)
{
    switch (mode) {
    case MOVE_UP:
        Position = Position + Vector_Set(a, b, c);
        break;
    case MOVE_FORWARD: {
        const T_CameraAxes axes = Camera_Axes(Rotation);
        Position = Position + axes.Right * a + axes.Up * b + axes.Forward * c;
        break;
    }
    case MOVE_SIDEWAYS: {
        // Level with the ground: the turn alone decides right and forward.
        const float cy = std::cos(Rotation.y), sy = std::sin(Rotation.y);
        Position = Position + Vector_Set(cy, 0.0f, -sy) * a + Vector_Set(0.0f, b, 0.0f) + Vector_Set(sy, 0.0f, cy) * c;
        break;
    }
    }
}

void CCamera::AngleRotate(float ax, float ay, float az)
{
    Rotation.x += ax;
    Rotation.y += ay;
    Rotation.z += az;
}

T_Matrix4x4 CCamera::GetCameraMatrix()
{
    // The inverse of the camera's placement: move the eye to the origin, then project on its axes.
    T_CameraAxes axes = Camera_Axes(Rotation);
    T_Vector3D& r = axes.Right;
    T_Vector3D& u = axes.Up;
    T_Vector3D& f = axes.Forward;
    return {{r.x, u.x, f.x, 0.0f,
             r.y, u.y, f.y, 0.0f,
             r.z, u.z, f.z, 0.0f,
             -DotProduct(&Position, &r), -DotProduct(&Position, &u), -DotProduct(&Position, &f), 1.0f}};
}

T_Vector3D CCamera::GetViewDirection() { return Camera_Axes(Rotation).Forward; }

T_Vector3D CCamera::GetRightDirection() { return Camera_Axes(Rotation).Right; }
