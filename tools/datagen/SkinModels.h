// The skins of the outdoor zone: trees, bushes, rocks, fence, houses and the fountain basin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"
#include "formats/ObjWriter.h"

enum class E_SkinFolder {
    Global, // World/gObj/: shared by every zone
    Local   // World/Zone_001/lObj/: this zone's own
};

struct T_SkinModel {
    E_SkinFolder Folder;
    std::string Name; // file name without ".obj"
    T_ObjMesh Mesh;   // model space: origin on the ground at the foot, y up, metres as world units
};

struct T_SkinPicture {
    E_SkinFolder Folder;
    std::string File; // as the MTL files name it
    CImage Picture;
};

struct T_SkinSet {
    std::vector<T_SkinModel> Models;
    std::vector<T_SkinPicture> Pictures;
};

// Every skin of the zone with the textures its materials name (each beside the OBJ that uses it).
// Skin names: pine, oak, birch, bush, rock_small, rock_large, fence (global); house, cottage,
// fountain (local). The house and the cottage face -z (their doors), the fence runs along x from
// -2 to 2, the fountain's basin is 3 units in radius.
T_SkinSet Skins_Build(uint64_t seed);
