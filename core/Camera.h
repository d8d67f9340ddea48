// CCamera: a viewer with a position and three rotation angles, and its view matrix.
#pragma once

#include "core/Types.h"

enum _MOVECAM {
    MOVE_UP = 0,       // (0, d, 0): rise by d along world y
    MOVE_FORWARD = 1,  // (0, 0, d): move d along the view direction, tilt included
    MOVE_SIDEWAYS = 2, // (d, 0, 0): move d to the right, level with the ground
};

class CCamera {
public:
    T_Vector3D Position; // world units; must stay the first member
    T_Vector3D Rotation; // radians: x tilts (positive looks down), y turns (positive turns right), z rolls

    CCamera(); // at the origin, looking along +z

    void SetPosition(float x, float y, float z);
    void SetPosition(T_Vector3D position);
    // Moves Position by (a, b, c): MOVE_UP in world axes; MOVE_FORWARD along the view's right, up
    // and forward (tilt included); MOVE_SIDEWAYS along the turned, level right, world up and the
    // level forward (tilt ignored).
    void Move(_MOVECAM mode, float a, float b, float c);
    void AngleRotate(float ax, float ay, float az); // adds radians to Rotation; no clamping

    // Left-handed, row-vector view matrix (Direct3D): the view looks along its +z, x right, y up.
    // The view is rolled by z, then tilted by x, then turned by y (row vectors Rz * Rx * Ry), so
    // turning stays about world y at any tilt.
    T_Matrix4x4 GetCameraMatrix();
    // Unit vectors of the view in world space.
    T_Vector3D GetViewDirection();
    T_Vector3D GetRightDirection();
};
