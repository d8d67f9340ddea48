// CMeshBuilder: assembles OBJ meshes from quads, cards, boxes and tapered cylinders.
#pragma once

#include <cstdint>

#include "core/Types.h"
#include "formats/ObjWriter.h"

// Texture coordinates handed to the builder are picture coordinates (v = 0 at the top row); the
// builder stores them the OBJ way round.
struct T_UvRect {
    float u0, v0, u1, v1; // left, top, right, bottom of the picture area
};

class CMeshBuilder {
public:
    T_ObjMesh Mesh;

    // Adds a material with a group of its own; returns the group's index for the calls below.
    unsigned Material_Add(const T_ObjMaterial& material);
    uint32_t Vertex_Add(T_Vector3D position, T_Vector3D normal, float u, float v);
    // One triangle whose front faces the given direction (the winding is chosen to match).
    void Triangle_Add(unsigned group, uint32_t a, uint32_t b, uint32_t c, T_Vector3D facing);
    // A flat quad centred at centre spanning 2 * right and 2 * up, facing right x up (or normal when
    // given), the picture's left edge along -right and its top along +up.
    void Quad_Add(unsigned group, T_Vector3D centre, T_Vector3D right, T_Vector3D up, T_UvRect uv);
    void Quad_Add(unsigned group, T_Vector3D centre, T_Vector3D right, T_Vector3D up, T_UvRect uv,
                  T_Vector3D normal);
    // An axis-aligned box with outward faces; the texture repeats once per uvScale units.
    void Box_Add(unsigned group, T_Vector3D min, T_Vector3D max, float uvScale);
    // A tapered tube from a (radius ra) to b (radius rb) with sides segments and outward smooth normals;
    // u runs around it uRepeat times, v along it vRepeat times (the picture's top at b). No caps.
    void Tube_Add(unsigned group, T_Vector3D a, T_Vector3D b, float ra, float rb, unsigned sides, float uRepeat,
                  float vRepeat);
};

// Small vector helpers for the model makers.
T_Vector3D Vec(float x, float y, float z);
T_Vector3D Vec_Add(T_Vector3D a, T_Vector3D b);
T_Vector3D Vec_Sub(T_Vector3D a, T_Vector3D b);
T_Vector3D Vec_Scale(T_Vector3D a, float s);
T_Vector3D Vec_Cross(T_Vector3D a, T_Vector3D b);
float Vec_Dot(T_Vector3D a, T_Vector3D b);
T_Vector3D Vec_Normalize(T_Vector3D a);
