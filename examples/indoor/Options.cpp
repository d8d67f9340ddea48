// IndoorDemo's command line.
#include "Indoor.h"

#include "CommandLine.h"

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
    for (int i = 1; i < argc; i++) {
        switch (RunOption_Read(argc, argv, &i, &o, error)) {
        case RUNOPTION_TAKEN:
            continue;
        case RUNOPTION_HELP:
            return INDOOR_HELP;
        case RUNOPTION_ERROR:
            return INDOOR_ERROR;
        case RUNOPTION_OTHER:
            break;
        }
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--no-dialog") {
        } else if (arg == "--walk") {
            o.Walk = true;
        } else if (arg == "--fly") {
            o.Fly = true;
        } else if (arg == "--no-mirrors") {
            o.NoMirrors = true;
        } else if (arg == "--mode") {
            if (!Mode_Parse(value, 16, &o.Width, &o.Height)) {
                *error = arg + " needs a size WxH, e.g. 800x600";
                return INDOOR_ERROR;
            }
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
    if (!hasDisplay)
        o.Offscreen = true;
    *options = o;
    return INDOOR_RUN;
}
