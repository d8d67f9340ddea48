// The textures a converted model names, re-encoded as PNG files the engine's texture loader reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ModelImport.h"

// The PNG file image of texture: its source file or embedded data decoded (PNG, JPEG, BMP, TGA...)
// and encoded again. False (reason in *error) when it cannot be read or decoded.
bool ModelTexture_Encode(const T_ModelTexture& texture, std::vector<uint8_t>* png, std::string* error);
