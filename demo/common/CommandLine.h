// Checked parsing of command-line numbers and sizes, shared by OutdoorDemo and IndoorDemo.
#pragma once

// A whole decimal number within low..high; false (out untouched) for anything else.
bool Number_Parse(const char* text, long low, long high, long* out);
// A size "WxH" with both sides within low..8192; false (outputs untouched) for anything else.
bool Mode_Parse(const char* text, long low, unsigned* width, unsigned* height);
