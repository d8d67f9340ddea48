// The options both demos share: numbers are read and bounded the same on every platform (long has
// 32 bits on Windows, 64 on Linux).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "RunOptions.h"

namespace {

// Passes one command line at a time to RunOption_Read and checks the result code, the stored
// number, the error text and how far the index moved. Read builds an argv for a single call and
// returns everything the call produced in a fresh T_Read, so no case sees the options of another.
// One test covers frame counts that are accepted, the other covers refused input and the top of
// the step range.
struct T_Read {
    T_RunOption Result;
    T_RunOptions Options;
    std::string Error;
    int Next; // the index after the option and its value
};

T_Read Read(std::vector<std::string> args)
{
    args.insert(args.begin(), "Demo");
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change once this loop has started.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // The braces clear the options before the call; the refusal test needs Frames and FixedStep to
    // be 0 after an error.
    T_Read read{};
    int i = 1;
    read.Result = RunOption_Read(int(argv.size()), argv.data(), &i, &read.Options, &read.Error);
    // RunOption_Read leaves i on the last argument it used: after "--frames 60" that is 2, so Next
    // is 3, where "--verbose" waits unread.
    read.Next = i + 1;
    return read;
}

} // namespace

TEST(DemoRunOptions, FrameCountsAreKeptOrCutToTheLargestCount)
{
    // 4294967296 is UINT_MAX + 1 and would wrap to 0 in 32 bits, so the cut must happen before
    // narrowing.
    const struct {
        const char* Value;
        unsigned Frames;
    } cases[] = {
        {"1", 1u},
        {"60", 60u},
        {"2147483647", 2147483647u},
        {"4294967295", UINT_MAX},
        {"4294967296", UINT_MAX},
        {"99999999999", UINT_MAX},
    };
    for (const auto& c : cases) {
        const T_Read read = Read({"--frames", c.Value, "--verbose"});
        EXPECT_EQ(read.Result, RUNOPTION_TAKEN) << c.Value;
        EXPECT_EQ(read.Options.Frames, c.Frames) << c.Value;
        EXPECT_EQ(read.Next, 3) << c.Value;
    }
}

TEST(DemoRunOptions, NumbersOutOfRangeOrMalformedAreRefused)
{
    // Twenty nines do not fit in 64 bits and are refused, while the eleven nines of the test above
    // are only cut.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "0"},
        {"--frames", "-1"},
        {"--frames", "3x"},
        {"--frames", "99999999999999999999"},
        {"--frames"},
        {"--fixed-step", "0"},
        {"--fixed-step", "1000001"},
        {"--fixed-step", "4294967312"}, // 2^32 + 16: must not wrap to 16
    };
    for (const auto& args : cases) {
        const T_Read read = Read(args);
        EXPECT_EQ(read.Result, RUNOPTION_ERROR) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(read.Options.Frames, 0u);
        EXPECT_EQ(read.Options.FixedStep, 0u);
        EXPECT_NE(read.Error.find(args[0]), std::string::npos) << read.Error;
    }
    // Accepting 1000000 beside the refused 1000001 fixes the limit as inclusive.
    const T_Read step = Read({"--fixed-step", "1000000"});
    EXPECT_EQ(step.Result, RUNOPTION_TAKEN);
    EXPECT_EQ(step.Options.FixedStep, 1000000u);
}
