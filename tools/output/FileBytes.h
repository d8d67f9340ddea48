// Whole-file reads for the content tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole file at path; false with the reason ("cannot open: <system reason>", "cannot read the file").
bool File_ReadAll(const char* path, std::vector<uint8_t>* bytes, std::string* error);
