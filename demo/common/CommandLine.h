// Checked parsing of command-line numbers, sizes and folders, shared by OutdoorDemo and IndoorDemo.
#pragma once

#include <cstddef>
#include <string>

// A whole decimal number within low..high; false (out untouched) for anything else. 64 bits on
// every platform (long has 32 on Windows).
bool Number_Parse(const char* text, long long low, long long high, long long* out);
// A size "WxH" with both sides within low..8192; false (outputs untouched) for anything else.
bool Mode_Parse(const char* text, long long low, unsigned* width, unsigned* height);
// Whether folder and the longest name a program forms below it fit pathLimit characters, the
// tightest of the program's fixed path buffers; false with the reason in *error (a longer folder
// would be cut without a word).
bool Folder_Fits(const char* folder, size_t longestName, size_t pathLimit, std::string* error);
