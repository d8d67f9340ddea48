// The world builder's models: box shapes written as engine model files, and model files read back
// (through the engine's own loader) as sources to embed in the world.
#pragma once

#include <string>

#include "Description.h"
#include "formats/ModelWriter.h"

class CRenderer;

// A box of the shape's size standing on its origin (y from 0), one textured material of the shape's alpha.
T_ModelSource Shape_Box(const T_DescShape& shape);
// Reads the model file at path with the engine's loader on renderer (which lists its textures, so
// their names come back); false with the reason in error.
bool Model_Import(CRenderer& renderer, const std::string& path, T_ModelSource* out, std::string* error);
