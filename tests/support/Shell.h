// Programs run through the system's shell for tests, with the shell's quoting, null device and exit
// status: sh on Linux, cmd on Windows (whose C runtime hands system() and popen() to "cmd /c").
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

// The null device, for redirections.
#ifdef _WIN32
constexpr const char* SHELL_NULL = "NUL";
#else
constexpr const char* SHELL_NULL = "/dev/null";
#endif

// One argument as the shell reads it back unchanged (text holds no quote of the shell's own).
inline std::string Shell_Quote(const std::string& text)
{
#ifdef _WIN32
    return "\"" + text + "\"";
#else
    return "'" + text + "'";
#endif
}
inline std::string Shell_Quote(const char* text) { return Shell_Quote(std::string(text)); }
inline std::string Shell_Quote(const std::filesystem::path& path) { return Shell_Quote(path.string()); }

// A demo program that draws off-screen, away from any display: on Linux without one, on Windows with
// --offscreen (a hidden window: no system cursor over it to mix with the scripted pointer).
inline std::string Shell_Offscreen(const char* program)
{
#ifdef _WIN32
    return Shell_Quote(program) + " --offscreen";
#else
    return "env -u DISPLAY -u WAYLAND_DISPLAY " + Shell_Quote(program);
#endif
}

// cmd /c drops the first and the last quote of a line that holds more than two: one more pair keeps
// the command as written.
inline std::string Shell_Line(const std::string& command)
{
#ifdef _WIN32
    return "\"" + command + "\"";
#else
    return command;
#endif
}

// The program's exit status from system()'s or pclose()'s answer; -1 when it did not exit normally.
inline int Shell_Status(int status)
{
#ifdef _WIN32
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// Runs command; its exit status, -1 when it did not exit normally.
inline int Shell_Run(const std::string& command) { return Shell_Status(std::system(Shell_Line(command).c_str())); }

// Runs command and reads what it writes to standard output; its exit status as Shell_Run's.
inline int Shell_Read(const std::string& command, std::string* output)
{
    FILE* pipe = popen(Shell_Line(command).c_str(), "r");
    if (!pipe)
        return -1;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        output->append(chunk, got);
    return Shell_Status(pclose(pipe));
}

// link made to show target: a symbolic link on Linux, a copy on Windows (links there need rights a
// test cannot count on).
inline void Path_Link(const std::filesystem::path& target, const std::filesystem::path& link)
{
#ifdef _WIN32
    std::filesystem::copy(target, link, std::filesystem::copy_options::recursive);
#else
    std::filesystem::create_symlink(target, link);
#endif
}
