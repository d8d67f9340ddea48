// Scripted input for OutdoorDemo: timed key, mouse and close events, fed into the input path that
// real devices use.
#pragma once

#include <string>
#include <vector>

enum T_ScriptAction { SCRIPT_KEY, SCRIPT_MOUSE_MOVE, SCRIPT_MOUSE_BUTTON, SCRIPT_CLOSE };

struct T_ScriptEvent {
    unsigned Frame;        // the frame during which the event arrives; 0 before the first
    T_ScriptAction Action;
    int Code;              // key code (DIK) or mouse button (1 left, 3 right)
    bool Down;
    int X, Y;              // client pixels, for mouse moves
};

// Reads the script at path; false with the file, line and problem in error. Events keep file order
// (stably sorted by frame).
bool Script_Load(const char* path, std::vector<T_ScriptEvent>* events, std::string* error);
// Pushes every event of frame into the input path; returns how many it pushed.
unsigned Script_Feed(const std::vector<T_ScriptEvent>& events, unsigned frame);
