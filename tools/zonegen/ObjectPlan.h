// The object text of Quenta3DZoneGen: placed objects and seeded scatter rules, turned into object-list entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/ObjectListWriter.h"
#include "formats/ZoneWriter.h"

struct T_ObjectPlace {
    std::string Skin;          // skin file name as the demo's skin manager finds it
    T_Vector3D Position;       // world units; the demo replaces y by the terrain height
    T_Vector3D Rotation;       // radians
    float Scale = 1.0f;
    unsigned Line = 0;         // line of the text, for messages
};

struct T_ObjectScatter {
    std::string Skin;
    unsigned Count = 0;
    float MaxSlope = 90.0f;                 // degrees from level ground
    float MinHeight = -1e30f, MaxHeight = 1e30f; // world units
    uint64_t Seed = 1;
    float MinScale = 1.0f, MaxScale = 1.0f;
    unsigned Line = 0;
};

struct T_ObjectPlan {
    std::vector<T_ObjectPlace> Places;
    std::vector<T_ObjectScatter> Scatters;
};

// Parses the object text. Lines (blank lines and lines starting with '#' are skipped):
//   place SKIN X Y Z [rotate RX RY RZ] [scale S]            rotation in degrees
//   scatter N SKIN [slope S] [height A B] [seed K] [scale A B]
// SKIN is one word or a double-quoted name. False with "line N: reason" in *error on the first bad line.
bool ObjectPlan_Parse(const std::string& text, T_ObjectPlan* plan, std::string* error);

// One object-list entry per placed object, then each scatter rule's objects on the field: positions
// drawn from the rule's own seed, kept where the ground's slope is below the rule's and its height
// within the range, with a random turn about y. *scales receives each entry's scale. A rule that
// finds fewer spots than asked adds a line to *warnings.
std::vector<T_ObjectListEntry> ObjectPlan_Build(const T_ObjectPlan& plan, const T_ZoneHeightField& field,
                                                std::vector<float>* scales, std::vector<std::string>* warnings);
