// Math3D: free functions on the shared records (vectors, planes, frustums, placement).
//
// Rotation order, shared by CalcVertex, the placed-box frustum tests and CRenderer::World_Set:
// a model-space point is rotated about x by angles.x, then about y by angles.y, then about z by
// angles.z, and then moved by the position. As a row-vector matrix: Rx * Ry * Rz * T. Each
// rotation is left-handed (Direct3D): about y by +90 degrees takes +z to +x.
#pragma once

#include "core/Types.h"

float DotProduct(T_Vector3D* a, T_Vector3D* b);
float GetVectorLength(T_Vector3D* v);
void SetVectorLength(T_Vector3D* v, float length); // a zero vector stays zero
void NormVector(T_Vector3D* v);                     // a zero vector stays zero
void NegVector(T_Vector3D* v);
T_Vector3D Vector_Set(float x, float y, float z);
T_Vector3D CrossProduct(const T_Vector3D& a, const T_Vector3D& b);

T_Vector3D operator+(const T_Vector3D& a, const T_Vector3D& b);
T_Vector3D operator-(const T_Vector3D& a, const T_Vector3D& b);
T_Vector3D operator*(const T_Vector3D& a, float s);
T_Vector3D operator*(const T_Vector3D& a, const T_Vector3D& b); // component-wise
T_Vector3D operator/(const T_Vector3D& a, const T_Vector3D& b); // component-wise
T_Matrix4x4 operator*(const T_Matrix4x4& a, const T_Matrix4x4& b); // a then b (row vectors)

void Matrix_SetIdentity(T_Matrix4x4* m);
// The placement matrix of CalcVertex: Rx * Ry * Rz * T (see the rotation order above).
T_Matrix4x4 Matrix_Placement(T_Vector3D* position, T_Vector3D* angles);
float Deg2Rad(float degrees);
float PowN(float base, int n); // n >= 0; n < 0 gives 1 / base^-n

// Unit normal (b - a) x (c - a), d = -normal . a. Collinear points give a zero normal and d 0.
void CalcPlane(T_Plane* out, T_Vector3D* a, T_Vector3D* b, T_Vector3D* c);
bool BackFace(T_Vector3D* p, T_Plane* plane); // plane value < 0
// Where origin + t * direction meets the plane (t in lengths of direction, negative behind the
// origin). A line parallel to the plane, or so nearly that t would overflow, gives origin and t 0.
T_Vector3D IP_Vector_Plane(T_Vector3D* origin, T_Vector3D* direction, T_Plane* plane);
T_Vector3D IP_Vector_Plane(T_Vector3D* origin, T_Vector3D* direction, T_Plane* plane, float* t);
// p in the plane of the convex polygon; points on an edge count as inside. Either winding.
bool PointInPoly(T_Vector3D& p, unsigned count, T_Vector3D* corners);
// The point of triangle a, b, c (edges included) nearest to p; a collinear triangle gives the
// nearest point of its edges.
T_Vector3D ClosestPointInPoly(T_Vector3D a, T_Vector3D b, T_Vector3D c, T_Vector3D p);
// Distance along the unit direction to the first point of the sphere; 0 or below = no hit
// (-1 when the line misses or the sphere lies behind; 0 when origin is inside).
float Dist_IP_Vector_Sphere(T_Vector3D* origin, T_Vector3D* direction, T_Vector3D* centre, float radius);
float Dist_Point_Vector(T_Vector3D* p, T_Vector3D* origin, T_Vector3D* direction); // any nonzero length
bool PointInSphere(T_Vector3D* p, T_Vector3D* centre, double radius); // strictly inside
T_Vector3D CalcVertex(T_Vector3D* p, T_Vector3D* position, T_Vector3D* angles);
// out receives 36 points: twelve triangles covering the six faces of the placed box, each wound
// clockwise seen from outside (its CalcPlane normal points out). Always true.
bool BBoxToFacePoints(T_Vector3D* min, T_Vector3D* max, T_Vector3D* position, T_Vector3D* angles, T_Vector3D* out);

// Exact for a box that lies wholly outside one plane (false; touching counts as inside);
// conservative otherwise:
// a box outside the frustum but not wholly outside any single plane is reported inside (true).
bool IsBoxInFrustum(T_ViewFrustum* frustum, T_BoundingData* box);
bool IsBoxInFrustum(T_ViewFrustum* frustum, T_BoundingData* box, T_Vector3D* position, T_Vector3D* angles);
// Tests the placed bounding sphere (Center, Radius) against each plane; conservative like the box.
// The planes need not be normalised.
bool IsBoundingInFrustum(T_ViewFrustum* frustum, T_BoundingData* bounding, T_Vector3D* position, T_Vector3D* angles);
