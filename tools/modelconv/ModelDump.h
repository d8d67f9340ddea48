// A model file read back for --dump and for checks: materials, meshes, bounds and the skeleton section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/ModelJointWriter.h"
#include "formats/ModelWriter.h"

struct T_ModelFileContents {
    T_ModelSource Model;                     // Materials, Meshes (with VertexExtra), Bounds
    std::vector<T_ModelSourceJoint> Joints;  // from the skeleton section, when the file has one
    bool HasSkeleton = false;
};

// Parses a whole model file image. False (reason with its offset in *error) when a count or a field
// runs past the end, an index names no vertex, a mesh names no material, or bytes follow that are
// not a complete skeleton section.
bool ModelFile_Parse(const uint8_t* bytes, size_t size, T_ModelFileContents* contents, std::string* error);

// The summary --dump prints: materials with colours and textures, meshes with their counts, bounds,
// joints with parents and key counts.
std::string ModelFile_Describe(const T_ModelFileContents& contents);
