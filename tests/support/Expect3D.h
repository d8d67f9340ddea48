// Test helpers for the shared math records: near-equality of vectors and row-vector transforms.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "core/Types.h"

inline ::testing::AssertionResult Vector_Near(const T_Vector3D& actual, const T_Vector3D& expected, float tolerance = 1e-4f)
{
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance &&
        std::abs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// p * m for a point (w = 1), row-vector convention.
inline T_Vector3D Matrix_TransformPoint(const T_Matrix4x4& m, const T_Vector3D& p)
{
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}
