// Scripted input for OutdoorDemo: timed key, mouse and close events, fed into the input path that
// real devices use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr unsigned long long SCRIPT_MAX_FRAME = 0xffffffffull; // frame numbers are unsigned 32-bit
constexpr uint64_t SCRIPT_MAX_BYTES = 16u << 20;              // larger scripts are refused unread

enum T_ScriptAction { SCRIPT_KEY, SCRIPT_MOUSE_MOVE, SCRIPT_MOUSE_BUTTON, SCRIPT_CLOSE };

struct T_ScriptEvent {
    unsigned Frame;        // the frame during which the event arrives; 0 before the first
    T_ScriptAction Action;
    int Code;              // key code (DIK) or mouse button (1 left, 3 right)
    bool Down;
    int X, Y;              // client pixels, for mouse moves
};

// Reads the script at path; false with the file, line and problem in error, also for a path that
// is missing, not a regular file or larger than SCRIPT_MAX_BYTES. Events keep file order (stably
// sorted by frame).
bool Script_Load(const char* path, std::vector<T_ScriptEvent>* events, std::string* error);
// Pushes every event of frame into the input path; returns how many it pushed.
unsigned Script_Feed(const std::vector<T_ScriptEvent>& events, unsigned frame);
