// The zone's object list (ObjList.dat): count, then per object position, rotation and skin name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <Quenta3D.h>

constexpr int OBJECTLIST_LINE_CHARS = 254;            // characters of one line taken for a name
constexpr uint64_t OBJECTLIST_MAX_BYTES = 64u << 20; // larger lists are refused unread

struct T_ObjectListItem {
    T_Vector3D Position; // world units; the height is replaced by the terrain's when placed
    T_Vector3D Rotation; // radians, handed to the terrain unchanged
    char Name[OBJECTLIST_LINE_CHARS + 1]; // skin file name without its quotes
};

// Reads the list from an open text file: "%u", then per object "%f %f %f" twice and the name line
// (lines starting with "/" and blank lines before it are skipped; the name is every character but
// double quotes up to the second quote or the line end). A name line longer than the line limit is
// cut there and its rest skipped. Items read before a fault are kept in items; a list that ends or
// stops parsing before its count is logged (naming label) and gives false, as does a missing
// count. log may be null.
bool ObjectList_Read(FILE* file, const char* label, std::vector<T_ObjectListItem>* items, CLogfile* log);
