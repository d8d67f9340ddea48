// Shared math and vertex records: their layouts cross library boundaries and are fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct T_Vector3D {
    float x, y, z;
};

// Row by row in D3DMATRIX element order (_11 _12 _13 _14, then _21 ...). Row-vector convention:
// a point p is transformed as p * M, the translation in _41 _42 _43. A 2D texture transform
// keeps its u offset in the ninth float (_31) and its v offset in the tenth (_32).
struct T_Matrix4x4 {
    float m[16];
};

// a*x + b*y + c*z + d = 0 on the plane; positive values lie in front, negative behind.
struct T_Plane {
    float a, b, c, d;
};

// Planes 0..3 are the sides, 4 near, 5 far; every normal points out, so a point inside lies
// behind all six planes.
struct T_ViewFrustum {
    T_Plane Planes[6];
};

struct T_BoundingData {
    T_Vector3D Min;    // minimum corner, model space
    T_Vector3D Max;    // maximum corner, model space
    T_Vector3D Center; // centre of the bounding sphere, model space
    float Radius;      // radius of the bounding sphere
};

// Renderer vertex format 3.
struct T_Vertex_PNT1 {
    T_Vector3D Position;
    T_Vector3D Normal;
    float tu, tv;
};

// Renderer vertex format 6.
struct T_Vertex_PNT2 {
    T_Vector3D Position;
    T_Vector3D Normal;
    float tu, tv;   // first texture coordinates
    float tu2, tv2; // second texture coordinates
};

// Renderer vertex format 1: position and colour 0xAARRGGBB.
struct T_Vertex_PD {
    float x, y, z;
    uint32_t Color;
};

// Renderer vertex format 5: position, colour 0xAARRGGBB and one texture coordinate set.
struct T_Vertex_PDT1 {
    float x, y, z;
    uint32_t Color;
    float u, v;
};

static_assert(sizeof(T_Vector3D) == 12, "T_Vector3D layout");
static_assert(sizeof(T_Matrix4x4) == 64, "T_Matrix4x4 layout");
static_assert(sizeof(T_Plane) == 16, "T_Plane layout");
static_assert(sizeof(T_ViewFrustum) == 96, "T_ViewFrustum layout");
static_assert(sizeof(T_BoundingData) == 40, "T_BoundingData layout");
static_assert(sizeof(T_Vertex_PNT1) == 32, "T_Vertex_PNT1 layout");
static_assert(sizeof(T_Vertex_PNT2) == 40, "T_Vertex_PNT2 layout");
static_assert(sizeof(T_Vertex_PD) == 16, "T_Vertex_PD layout");
static_assert(sizeof(T_Vertex_PDT1) == 24, "T_Vertex_PDT1 layout");
static_assert(offsetof(T_BoundingData, Radius) == 36, "T_BoundingData layout");
static_assert(offsetof(T_Vertex_PNT2, tu2) == 32, "T_Vertex_PNT2 layout");
static_assert(offsetof(T_Vertex_PDT1, u) == 16, "T_Vertex_PDT1 layout");
