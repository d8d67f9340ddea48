// Quaternion helpers of the joint animation.
#include "model/Quaternion.h"

#include <cmath>

namespace {

float Quaternion_Dot(const T_Quaternion& a, const T_Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

} // namespace

T_Quaternion Quaternion_FromAngles(const T_Vector3D& angles)
{
    const float cx = std::cos(angles.x * 0.5f), sx = std::sin(angles.x * 0.5f);
    const float cy = std::cos(angles.y * 0.5f), sy = std::sin(angles.y * 0.5f);
    const float cz = std::cos(angles.z * 0.5f), sz = std::sin(angles.z * 0.5f);
    T_Quaternion q;
    q.x = sx * cy * cz - cx * sy * sz;
    q.y = cx * sy * cz + sx * cy * sz;
    q.z = cx * cy * sz - sx * sy * cz;
    q.w = cx * cy * cz + sx * sy * sz;
    return q;
}

T_Quaternion Quaternion_Slerp(const T_Quaternion& p, const T_Quaternion& q, float t)
{
    const T_Quaternion difference = {p.x - q.x, p.y - q.y, p.z - q.z, p.w - q.w};
    const T_Quaternion sum = {p.x + q.x, p.y + q.y, p.z + q.z, p.w + q.w};
    if (Quaternion_Dot(difference, difference) > Quaternion_Dot(sum, sum))
        return Quaternion_Blend(p, {-q.x, -q.y, -q.z, -q.w}, t);
    return Quaternion_Blend(p, q, t);
}

T_Quaternion Quaternion_Blend(const T_Quaternion& p, const T_Quaternion& q, float t)
{
    const float d = Quaternion_Dot(p, q);
    if (1.0f + d > 1e-8f) {
        float a, b;
        if (1.0f - d > 1e-8f) {
            const float omega = std::acos(d);
            const float sinOmega = std::sin(omega);
            a = std::sin((1.0f - t) * omega) / sinOmega;
            b = std::sin(t * omega) / sinOmega;
        } else {
            a = 1.0f - t;
            b = t;
        }
        return {a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z, a * p.w + b * q.w};
    }
    // Opposite: turn towards r, which is perpendicular to p. Every component blends, w included,
    // so the result keeps unit length (taking r.w alone for w would not).
    const T_Quaternion r = {-p.y, p.x, -p.w, p.z};
    const float halfPi = 1.57079632679489661923f;
    const float a = std::sin((1.0f - t) * halfPi);
    const float b = std::sin(t * halfPi);
    return {a * p.x + b * r.x, a * p.y + b * r.y, a * p.z + b * r.z, a * p.w + b * r.w};
}

T_Matrix4x4 Quaternion_ToMatrix(const T_Quaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return {{
        1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z, 2.0f * x * z - 2.0f * w * y, 0.0f,
        2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x, 0.0f,
        2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y, 0.0f,
        0.0f, 0.0f, 0.0f, 1.0f,
    }};
}
