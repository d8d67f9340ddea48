// The command-line options both demos read alike.
#include "RunOptions.h"

#include <climits>
#include <cstring>

#include "CommandLine.h"

T_RunOption RunOption_Read(int argc, char** argv, int* i, T_RunOptions* options, std::string* error)
{
    const std::string arg = argv[*i];
    const char* value = *i + 1 < argc ? argv[*i + 1] : nullptr;
    auto needs = [&](const char* what) {
        *error = arg + " needs " + what;
        return RUNOPTION_ERROR;
    };
    long long number = 0;
    if (arg == "--help" || arg == "-h")
        return RUNOPTION_HELP;
    if (arg == "--offscreen") {
        options->Offscreen = true;
    } else if (arg == "--verbose") {
        options->Verbose = true;
    } else if (arg == "--frames") {
        if (!Number_Parse(value, 1, LLONG_MAX, &number))
            return needs("a frame count of 1 or more");
        options->Frames = number > static_cast<long long>(UINT_MAX) ? UINT_MAX : unsigned(number);
        ++*i;
    } else if (arg == "--fixed-step") {
        if (!Number_Parse(value, 1, 1000000, &number))
            return needs("milliseconds per frame, 1 or more");
        options->FixedStep = unsigned(number);
        ++*i;
    } else if (arg == "--input" || arg == "--screenshot" || arg == "--data") {
        if (!value || !*value || std::strncmp(value, "--", 2) == 0)
            return needs("a path");
        std::string& path = arg == "--input"        ? options->InputScript
                            : arg == "--screenshot" ? options->Screenshot
                                                    : options->DataFolder;
        path = value;
        ++*i;
    } else {
        return RUNOPTION_OTHER;
    }
    return RUNOPTION_TAKEN;
}
