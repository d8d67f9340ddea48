// The command-line options both demos read alike: how a run is driven, recorded and ended.
#pragma once

#include <string>

struct T_RunOptions {
    bool Offscreen = false;     // no window: the off-screen device
    unsigned Frames = 0;        // stop after this many frames; 0 runs until closed
    unsigned FixedStep = 0;     // ms the manual clock advances per frame; 0 keeps the real clock
    std::string InputScript;    // timed key and mouse events
    std::string Screenshot;     // PNG of the last frame
    std::string DataFolder;     // the program's data and log folder; empty: the executable's
    bool Verbose = false;       // one log line per frame
};

enum T_RunOption { RUNOPTION_TAKEN, RUNOPTION_HELP, RUNOPTION_OTHER, RUNOPTION_ERROR };

// Reads argv[*i] when it is one of the shared options (--offscreen, --frames N, --fixed-step MS,
// --input / --screenshot / --data PATH, --verbose, --help or -h) and steps *i over its value.
// RUNOPTION_OTHER leaves argv[*i] to the program; on RUNOPTION_ERROR *error says what is wrong.
T_RunOption RunOption_Read(int argc, char** argv, int* i, T_RunOptions* options, std::string* error);
