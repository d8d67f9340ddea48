// The data tree: every folder and file the outdoor demo loads, built step by step.
#pragma once

#include <cstdint>
#include <string>

// Builds the tree below root (created when missing), printing one line per step. False (with a
// message on stderr) when a folder or file cannot be written.
bool DataTree_Build(const std::string& root, uint64_t seed);
