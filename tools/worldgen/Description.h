// The world builder's text description: textures, materials, shapes and models, rooms joined by
// doors and windows, mirrors, stairs, blocks, panes, lights, objects, the sky box and the start view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Types.h"

struct T_DescTexture {
    std::string File;    // written beside the world file
    std::string Pattern; // plaster, bricks, planks, tiles, glass, sky, lightmap, checker
    float Color[4];      // r, g, b, a (0..1)
};

struct T_DescMaterial {
    std::string Name;
    std::string Texture1, Texture2; // file names; Texture2 may be empty
    float Alpha;                    // diffuse alpha: below 0.99 the surface is transparent
};

struct T_DescShape {
    std::string File;     // model file written beside the world
    T_Vector3D Size;      // box edges
    std::string Texture;
    float Alpha;
};

struct T_DescModel {
    std::string Name;
    std::string File; // an engine model file, read back and embedded
};

struct T_DescRoom {
    std::string Name;
    T_Vector3D Min, Max;
    std::string Floor, Walls, Ceiling; // material names
    float Ambient[3] = {0.25f, 0.25f, 0.25f};
};

enum T_DescOpeningKind { OPENING_DOOR, OPENING_WINDOW, OPENING_MIRROR };

// A rectangle in a wall: u along the wall (x for walls across z, z for walls across x), v up (y).
struct T_DescOpening {
    T_DescOpeningKind Kind;
    std::string RoomA, RoomB; // a mirror names its room twice
    std::string Face;         // mirrors only: -x, +x, -z or +z
    float U0, U1, V0, V1;
    std::string Material;     // windows and mirrors: the pane
    int Line;
};

enum T_DescSolidKind { SOLID_STAIRS, SOLID_BLOCK, SOLID_PANE };

struct T_DescSolid {
    T_DescSolidKind Kind;
    std::string Room;
    T_Vector3D Min, Max; // stairs: the footprint and the height they climb; a pane is flat in x or z
    int Steps = 0;       // stairs
    std::string Rise;    // stairs: +x, -x, +z or -z, the direction they climb
    std::string Material;
    int Line;
};

struct T_DescLight {
    std::string Room;
    bool Point; // else directional
    T_Vector3D Vector; // position of a point light, direction of a directional one
    float Range;
    float Color[3];
};

struct T_DescObject {
    std::string Room, Model;
    unsigned ID;
    T_Vector3D Position;
    T_Vector3D RotationDegrees;
    int Line;
};

struct T_Description {
    std::vector<T_DescTexture> Textures;
    std::vector<T_DescMaterial> Materials;
    std::vector<T_DescShape> Shapes;
    std::vector<T_DescModel> Models;
    std::vector<T_DescRoom> Rooms;
    std::vector<T_DescOpening> Openings;
    std::vector<T_DescSolid> Solids;
    std::vector<T_DescLight> Lights;
    std::vector<T_DescObject> Objects;
    std::string Sky[6];
    std::string StartRoom;
    T_Vector3D StartPosition = {};
    float StartYawDegrees = 0.0f, StartPitchDegrees = 0.0f;
};

constexpr uint64_t DESCRIPTION_MAX_BYTES = 16u << 20; // larger descriptions are refused unread

// Reads the description at path (a regular file of at most DESCRIPTION_MAX_BYTES); false with
// "file: reason" or "file:line: problem" in error.
bool Description_Load(const char* path, T_Description* out, std::string* error);
// The same for text already in memory (name only labels the errors).
bool Description_Parse(const std::string& text, const char* name, T_Description* out, std::string* error);
