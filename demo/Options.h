// OutdoorDemo's command line: the start-up choices for scripts and people, and how a run ends.
#pragma once

#include <string>

#include "RunOptions.h"

struct T_DemoOptions : T_RunOptions {
    bool NoDialog = false;      // take the settings below instead of asking
    int DialogAnswer = 0;       // IDOK / IDCANCEL: run the dialog unseen and answer it; 0 shows it
    bool Fullscreen = false;
    bool VSync = false;
    int Adapter = 0;
    unsigned Width = 800, Height = 600; // pixels
    int Samples = 0;            // anti-aliasing samples, 0 or 2..16
};

enum T_OptionsResult { OPTIONS_RUN, OPTIONS_HELP, OPTIONS_ERROR };

// Parses argv; on OPTIONS_ERROR error says what is wrong. hasDisplay decides the default of
// Offscreen (and that there is no dialog to show without one).
T_OptionsResult Options_Parse(int argc, char** argv, bool hasDisplay, T_DemoOptions* options, std::string* error);
const char* Options_Usage();
