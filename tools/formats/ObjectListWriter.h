// Object lists (ObjList.dat): the static objects of a zone as the demo reads them.
#pragma once

#include <string>
#include <vector>

#include "core/Types.h"

constexpr size_t OBJECTLIST_LINE_MAX = 254; // characters the reader takes per line, line end included

struct T_ObjectListEntry {
    T_Vector3D Position;               // world units; the reader replaces y by the terrain height
    T_Vector3D Rotation;               // radians, handed to the terrain unchanged
    std::string Skin;                  // file name, written in double quotes
    std::vector<std::string> Comments; // written as "//" lines between the rotation and the name
    bool BlankLine = false;            // an empty line before the name (after the comments)
};

// The text: the count, then per object "x y z", "rx ry rz", its comments and blank line, "\"name\"".
// Comments and blank lines stand only before a name line, where the reader skips them.
// Empty result (with a reason in *error when given) when a name or comment would not read back:
// an empty name, a quote or line end in it, or a name or comment line longer than the reader takes.
std::string ObjectList_Format(const std::vector<T_ObjectListEntry>& entries, std::string* error = nullptr);

// Writes ObjectList_Format to path; false when it refuses the entries or the file cannot be written.
bool ObjectList_Write(const char* path, const std::vector<T_ObjectListEntry>& entries, std::string* error = nullptr);
