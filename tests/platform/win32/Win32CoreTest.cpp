// Win32-shaped core: clocks, path splitting, module file name, program folder, memory, deletion.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

#include "win32/Win32Core.h"

namespace {

#ifdef _WIN32
// The system's calls: the module name has backslashes and the .exe; the CRT's _splitpath takes a
// leading dot for the extension and empties every part when one is longer than its buffer.
constexpr char kModuleSuffix[] = "\\Win32Test.exe";
constexpr char kModuleSeparator = '\\';
constexpr bool kSystemCalls = true;
#else
constexpr char kModuleSuffix[] = "/Win32Test";
constexpr char kModuleSeparator = '/';
constexpr bool kSystemCalls = false;
#endif

TEST(Win32Core, ManualClockSetsAdvancesAndWraps)
{
    Shim_SetManualClock(true, 100);
    EXPECT_TRUE(Shim_IsManualClock());
    EXPECT_EQ(GetTickCount(), 100u);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(GetTickCount(), 100u) << "manual time moves only when advanced";
    Shim_AdvanceClock(50);
    EXPECT_EQ(GetTickCount(), 150u);
    Shim_SetManualClock(true, 0xFFFFFFF0u);
    Shim_AdvanceClock(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u) << "32-bit ticks wrap like the system's";
    Shim_SetManualClock(false);
    EXPECT_FALSE(Shim_IsManualClock());
}

TEST(Win32Core, RealClockIsMonotonicMilliseconds)
{
    DWORD first = GetTickCount();
    DWORD previous = first;
    for (int i = 0; i < 1000; ++i) {
        DWORD now = GetTickCount();
        EXPECT_GE(now, previous);
        previous = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(GetTickCount() - first, 20u);
}

TEST(Win32Core, SplitPath)
{
    const std::string longName(400, 'n');
    struct { const char* path; const char* dir; const char* fname; const char* ext; } cases[] = {
        {"/opt/demo/World/area.dat", "/opt/demo/World/", "area", ".dat"},
        {"folder/", "folder/", "", ""},
        {"area.dat", "", "area", ".dat"},
        {"World/area", "World/", "area", ""},
        {"Sky/.hidden", "Sky/", kSystemCalls ? "" : ".hidden", kSystemCalls ? ".hidden" : ""},
        {"a/b.c/name.tar.gz", "a/b.c/", "name.tar", ".gz"},
        {"", "", "", ""},
    };
    for (auto& c : cases) {
        char drive[_MAX_DRIVE] = "x", dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, "") << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }

    char fname[_MAX_FNAME];
    _splitpath("only/the/name.txt", nullptr, nullptr, fname, nullptr);
    EXPECT_STREQ(fname, "name");

    // Parts longer than their buffers are cut and stay terminated (the shim) or empty every part
    // (the system's CRT); never an overrun.
    std::string path = "dir/" + longName + ".ext";
    char dir[_MAX_DIR], ext[_MAX_EXT];
    _splitpath(path.c_str(), nullptr, dir, fname, ext);
    EXPECT_EQ(std::string(fname), kSystemCalls ? "" : longName.substr(0, _MAX_FNAME - 1));
    EXPECT_STREQ(dir, kSystemCalls ? "" : "dir/");
    EXPECT_STREQ(ext, kSystemCalls ? "" : ".ext");
    std::string deep = longName + "/x.y";
    _splitpath(deep.c_str(), nullptr, dir, fname, ext);
    EXPECT_EQ(std::string(dir).size(), kSystemCalls ? 0u : _MAX_DIR - 1);
    EXPECT_STREQ(fname, kSystemCalls ? "" : "x");
}

TEST(Win32Core, ModuleFileNameAndProgramFolder)
{
    char name[MAX_PATH];
    DWORD length = GetModuleFileName(nullptr, name, sizeof(name));
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::string(name).size(), length);
    const std::string self = kModuleSuffix;
    ASSERT_GE(std::string(name).size(), self.size());
    EXPECT_EQ(std::string(name).substr(length - self.size()), self);
    EXPECT_EQ(access(name, X_OK), 0);

    // A short buffer: the shim cuts and terminates; the system answers with the buffer size to say
    // it cut (Wine, like Windows XP, leaves the cut name unterminated, so only its start is compared).
    char small[5];
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof(small)), kSystemCalls ? 5u : 4u);
    EXPECT_EQ(std::string(small, 4), std::string(name).substr(0, 4));

    std::string folder = Shim_GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), kModuleSeparator);
    EXPECT_EQ(std::string(name).substr(0, folder.size()), folder);
    Shim_SetProgramFolder("data/run");
    EXPECT_STREQ(Shim_GetProgramFolder(), "data/run/");
    Shim_SetProgramFolder("data/run2/");
    EXPECT_STREQ(Shim_GetProgramFolder(), "data/run2/");
    Shim_SetProgramFolder(nullptr);
    EXPECT_EQ(std::string(Shim_GetProgramFolder()), folder);
}

TEST(Win32Core, MemoryStatus)
{
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, sizeof(status));
    EXPECT_GT(status.dwTotalPhys, 0u);
    EXPECT_GT(status.dwAvailPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_LE(status.dwAvailVirtual, status.dwTotalVirtual);
}

TEST(Win32Core, DeleteFileOnceThenFalse)
{
    const char* path = "win32_delete_me.txt";
    FILE* file = std::fopen(path, "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(DeleteFile(path), TRUE);
    EXPECT_NE(access(path, F_OK), 0);
    EXPECT_EQ(DeleteFile(path), FALSE);
    EXPECT_EQ(DeleteFile(nullptr), FALSE);
}

} // namespace
