// IndoorDemo's command line.
#include "Indoor.h"

#include "CommandLine.h"

#include <climits>
#include <cstdlib>
#include <cstring>

const char* Options_Usage()
{
    return "Usage: IndoorDemo [options] [WORLD]\n"
           "Walks through WORLD (default: Indoor/house.wld beside the program).\n"
           "Keys: Up/W, Down/S move; Left/Right/A/D turn (strafe while the right button's look mode is on);\n"
           "F switches between walking with collision and flying; PgUp/PgDn rise and sink while flying;\n"
           "Shift runs; left click picks the object under the pointer; F12 saves a screenshot; Escape quits.\n"
           "  --mode WxH           window size, e.g. 1024x768 (default 800x600)\n"
           "  --walk               fly level with the floor (default: fly where the camera looks)\n"
           "  --fly                start flying, without collision (default: walk with collision)\n"
           "  --no-mirrors         show mirrors without their reflection\n"
           "  --offscreen          no window: draw off-screen (the default without a display)\n"
           "  --frames N           stop after N frames\n"
           "  --fixed-step MS      manual clock, advanced by MS milliseconds per frame\n"
           "  --input FILE         scripted input as for OutdoorDemo (key, mouse and close events by frame)\n"
           "  --screenshot FILE    write the last frame as PNG\n"
           "  --data DIR           folder for the log, searched first for the world and the font\n"
           "  --verbose            log the camera sector and position every frame\n"
           "  --no-dialog          accepted; IndoorDemo never asks\n"
           "  --help               this text\n";
}

T_IndoorParse Options_Parse(int argc, char** argv, bool hasDisplay, T_IndoorOptions* options, std::string* error)
{
    T_IndoorOptions o;
    o.Offscreen = !hasDisplay;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        auto needs = [&](const char* what) {
            *error = arg + " needs " + what;
            return INDOOR_ERROR;
        };
        if (arg == "--help" || arg == "-h") {
            return INDOOR_HELP;
        } else if (arg == "--no-dialog") {
        } else if (arg == "--walk") {
            o.Walk = true;
        } else if (arg == "--fly") {
            o.Fly = true;
        } else if (arg == "--no-mirrors") {
            o.NoMirrors = true;
        } else if (arg == "--offscreen") {
            o.Offscreen = true;
        } else if (arg == "--verbose") {
            o.Verbose = true;
        } else if (arg == "--mode") {
            if (!Mode_Parse(value, 16, &o.Width, &o.Height))
                return needs("a size WxH, e.g. 800x600");
            i++;
        } else if (arg == "--frames") {
            if (!Number_Parse(value, 1, LONG_MAX, &number))
                return needs("a frame count of 1 or more");
            o.Frames = unsigned(number > long(UINT_MAX) ? UINT_MAX : number);
            i++;
        } else if (arg == "--fixed-step") {
            if (!Number_Parse(value, 1, 1000000, &number))
                return needs("milliseconds per frame, 1 or more");
            o.FixedStep = unsigned(number);
            i++;
        } else if (arg == "--input" || arg == "--screenshot" || arg == "--data") {
            if (!value || !*value || std::strncmp(value, "--", 2) == 0)
                return needs("a path");
            (arg == "--input" ? o.InputScript : arg == "--screenshot" ? o.Screenshot : o.DataFolder) = value;
            i++;
        } else if (arg.compare(0, 2, "--") == 0) {
            *error = "unknown option " + arg;
            return INDOOR_ERROR;
        } else if (o.WorldFile.empty()) {
            o.WorldFile = arg;
        } else {
            *error = "one world file only: " + o.WorldFile + " and " + arg;
            return INDOOR_ERROR;
        }
    }
    *options = o;
    return INDOOR_RUN;
}
