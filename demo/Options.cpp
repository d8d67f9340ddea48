// OutdoorDemo's command line.
#include "Options.h"

#include "CommandLine.h"

#include <cstring>

#include <Quenta3D.h>

const char* Options_Usage()
{
    return "Usage: OutdoorDemo [options]\n"
           "Without options the start-up dialog asks for the display settings.\n"
           "  --no-dialog          use the settings below (default 800x600 in a window)\n"
           "  --dialog-answer A    run the start-up dialog unseen and answer it: ok or cancel\n"
           "  --windowed           run in a window (default)\n"
           "  --fullscreen         run full screen\n"
           "  --mode WxH           display mode, e.g. 1024x768 (default 800x600)\n"
           "  --fsaa N             anti-aliasing samples: 0 or 2..16 (default 0)\n"
           "  --vsync              wait for the vertical retrace\n"
           "  --adapter N          display adapter (default 0)\n"
           "  --offscreen          no window: draw off-screen (the default without a display)\n"
           "  --frames N           stop after N frames\n"
           "  --fixed-step MS      manual clock, advanced by MS milliseconds per frame\n"
           "  --input FILE         scripted input, one event a line:\n"
           "                         <frame> key down|up <key>   (DIK name without DIK_: W, UP, LSHIFT, F12)\n"
           "                         <frame> mouse move <x> <y>  (client pixels)\n"
           "                         <frame> mouse left|right down|up\n"
           "                         <frame> close\n"
           "                       events of frame N arrive while frame N runs (0: before the first);\n"
           "                       a # starts a comment that runs to the end of its line\n"
           "  --screenshot FILE    write the last frame as PNG\n"
           "  --data DIR           program folder for the data and the log (default: the program's folder)\n"
           "  --verbose            trace every frame in the log (camera, clock, options, windows)\n"
           "                       and keep the loading frame as Loading.png\n"
           "  --help               this text\n";
}

T_OptionsResult Options_Parse(int argc, char** argv, bool hasDisplay, T_DemoOptions* options, std::string* error)
{
    T_DemoOptions o;
    bool dialogSettings = false;
    for (int i = 1; i < argc; i++) {
        switch (RunOption_Read(argc, argv, &i, &o, error)) {
        case RUNOPTION_TAKEN:
            continue;
        case RUNOPTION_HELP:
            return OPTIONS_HELP;
        case RUNOPTION_ERROR:
            return OPTIONS_ERROR;
        case RUNOPTION_OTHER:
            break;
        }
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needs = [&](const char* what) {
            *error = arg + " needs " + what;
            return OPTIONS_ERROR;
        };
        long long number = 0;
        if (arg == "--no-dialog") {
            o.NoDialog = true;
        } else if (arg == "--dialog-answer") {
            if (!value || (std::strcmp(value, "ok") && std::strcmp(value, "cancel")))
                return needs("ok or cancel");
            o.DialogAnswer = std::strcmp(value, "ok") == 0 ? IDOK : IDCANCEL;
            i++;
        } else if (arg == "--windowed" || arg == "--fullscreen") {
            o.Fullscreen = arg == "--fullscreen";
            dialogSettings = true;
        } else if (arg == "--vsync") {
            o.VSync = true;
            dialogSettings = true;
        } else if (arg == "--mode") {
            if (!Mode_Parse(value, 1, &o.Width, &o.Height))
                return needs("a mode WxH, e.g. 800x600");
            dialogSettings = true;
            i++;
        } else if (arg == "--fsaa") {
            if (!Number_Parse(value, 0, 16, &number) || number == 1)
                return needs("a sample count: 0 or 2..16");
            o.Samples = int(number);
            dialogSettings = true;
            i++;
        } else if (arg == "--adapter") {
            if (!Number_Parse(value, 0, 255, &number))
                return needs("an adapter number 0..255");
            o.Adapter = int(number);
            dialogSettings = true;
            i++;
        } else {
            *error = "unknown option " + arg;
            return OPTIONS_ERROR;
        }
    }
    if (!hasDisplay)
        o.Offscreen = true;
    if (o.NoDialog && o.DialogAnswer) {
        *error = "--no-dialog and --dialog-answer exclude each other";
        return OPTIONS_ERROR;
    }
    if (dialogSettings && !o.NoDialog && !o.DialogAnswer && hasDisplay && !o.Offscreen) {
        *error = "display settings on the command line need --no-dialog (the dialog asks for them otherwise)";
        return OPTIONS_ERROR;
    }
    // There is no dialog to show without a window: the command line's settings hold.
    if (o.Offscreen && !o.DialogAnswer)
        o.NoDialog = true;
    if (o.Offscreen && o.Fullscreen) {
        *error = "--fullscreen needs a window; it cannot be combined with --offscreen";
        return OPTIONS_ERROR;
    }
    *options = o;
    return OPTIONS_RUN;
}
