// Quaternion helpers of the joint animation: from rotation angles, spherical interpolation, to a matrix.
#pragma once

#include "core/Types.h"

struct T_Quaternion {
    float x, y, z, w;
};

// Rotation about x, then y, then z by the angles (radians).
T_Quaternion Quaternion_FromAngles(const T_Vector3D& angles);
// Spherical interpolation from p (t = 0) to q (t = 1) along the shorter arc: q is negated first when
// it lies nearer to -p.
T_Quaternion Quaternion_Slerp(const T_Quaternion& p, const T_Quaternion& q, float t);
// The interpolation step after the choice of arc: p and q as given. Nearly equal quaternions blend
// linearly; opposite ones turn through an axis perpendicular to p, and the result stays of unit length.
T_Quaternion Quaternion_Blend(const T_Quaternion& p, const T_Quaternion& q, float t);
// Rotation matrix for row vectors (p * M), translation zero.
T_Matrix4x4 Quaternion_ToMatrix(const T_Quaternion& q);
