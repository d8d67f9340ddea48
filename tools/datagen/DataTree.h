// The data tree: every folder and file the outdoor demo loads, built step by step.
#pragma once

#include <cstdint>
#include <string>

#include "FontAtlas.h"

struct T_DataTreeOptions {
    std::string Root;     // folder that receives World/, Sky/, Visual/ and the ground textures
    uint64_t Seed = 1;    // the same seed gives the same bytes
    T_FontFaces Fonts;    // TrueType faces of the font atlas
};

// Builds the tree below Root (created when missing), printing one line per step. False (with a
// message on stderr) when the font cannot be read or a folder or file cannot be written.
bool DataTree_Build(const T_DataTreeOptions& options);
