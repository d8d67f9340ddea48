// Runs a tool program for tests: exit status and what it printed, in a fresh folder per test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Shell.h"

struct T_ToolResult {
    int Status = -1;     // exit status, -1 when the program did not exit normally
    std::string Output;  // standard output and standard error together
};

// command runs through the shell with its output captured; arguments must be quoted by the caller
// (Shell_Quote).
inline T_ToolResult Tool_Run(const std::string& command)
{
    T_ToolResult result;
    result.Status = Shell_Read(command + " 2>&1", &result.Output);
    return result;
}

inline std::string File_Text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool File_Save(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// Every file below folder, relative to it, sorted.
inline std::vector<std::string> Folder_Files(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code code;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
        if (it->is_regular_file())
            files.push_back(std::filesystem::relative(it->path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// A folder named after the running test, emptied first.
inline std::string Test_Folder(const char* prefix)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(prefix) + "-" + test->test_suite_name() + "-" + test->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::filesystem::remove_all(name);
    std::filesystem::create_directories(name);
    return name + "/";
}
