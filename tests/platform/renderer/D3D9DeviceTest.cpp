// The renderer on the system's Direct3D 9: adapters and modes from IDirect3D9, and the set-ups it
// refuses, each with its log line and without a device left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>

#include "core/Logfile.h"
#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"

namespace {

std::string File_Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(Direct3D9Adapter, NamesTheAdapterAndListsItsModes)
{
    CDX dx;
    ASSERT_GE(dx.Adapter_GetCount(), 1);
    char name[256], driver[256], version[256], build[256];
    ASSERT_TRUE(dx.Adapter_GetName(0, name));
    ASSERT_TRUE(dx.Adapter_GetDriver(0, driver));
    ASSERT_TRUE(dx.Adapter_GetVersion(0, version));
    ASSERT_TRUE(dx.Adapter_GetBuild(0, build));
    EXPECT_GT(std::strlen(name), 0u);
    EXPECT_GT(std::strlen(driver), 0u);
    EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+"))) << version;
    EXPECT_EQ(0, std::strncmp(build, "Direct3D 9, display ", 20)) << build;
    EXPECT_FALSE(dx.Adapter_GetName(dx.Adapter_GetCount(), name));
    EXPECT_STREQ("", name);

    const unsigned count = dx.DisplayModes_Enum(0);
    ASSERT_GT(count, 0u);
    for (unsigned i = 0; i < count; ++i) {
        const D3DDISPLAYMODE& m = dx.DisplayModes[i];
        EXPECT_TRUE(m.Format == D3DFMT_X8R8G8B8 || m.Format == D3DFMT_R5G6B5) << i;
        if (i > 0) {
            const D3DDISPLAYMODE& p = dx.DisplayModes[i - 1];
            EXPECT_LT(std::make_tuple(p.Format, p.Width, p.Height, p.RefreshRate),
                std::make_tuple(m.Format, m.Width, m.Height, m.RefreshRate))
                << "sorted without repeats at " << i;
        }
    }
    EXPECT_EQ(0u, dx.DisplayModes_Enum(dx.Adapter_GetCount()));
    EXPECT_EQ(0u, dx.DisplayModes[0].Width);

    EXPECT_TRUE(dx.Multisample_IsSupported(0, D3DFMT_X8R8G8B8, 0));
    EXPECT_FALSE(dx.Multisample_IsSupported(0, D3DFMT_X8R8G8B8, 1));
    EXPECT_FALSE(dx.Multisample_IsSupported(0, D3DFMT_X8R8G8B8, 1 << 20));
    EXPECT_FALSE(dx.Multisample_IsSupported(dx.Adapter_GetCount(), D3DFMT_X8R8G8B8, 2));
}

TEST(Direct3D9Device, RefusesWhatItCannotMakeWithALogLineAndStartsCleanAfterwards)
{
    const std::string folder = "d3d9_refusals";
    std::filesystem::create_directories(folder);
    std::string logPath = folder + "/log.txt";
    CLogfile log;
    ASSERT_TRUE(log.Open(&logPath[0]));
    CDX dx;
    dx.Logfile = &log;
    const struct {
        const char* Name;
        int Adapter;
        D3DDISPLAYMODE Mode;
        const char* Line;
    } cases[] = {
        {"adapter", 99, {320, 240, 60, D3DFMT_X8R8G8B8}, "Device_Init: no adapter 99\n"},
        {"negative adapter", -1, {320, 240, 60, D3DFMT_X8R8G8B8}, "Device_Init: no adapter -1\n"},
        {"zero size", 0, {0, 0, 60, D3DFMT_X8R8G8B8}, "Device_Init: display mode of zero size\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        dx.ScreenWidth = c.Mode.Width ? 800 : 0; // a zero mode takes the screen size
        EXPECT_FALSE(dx.Device_Init(nullptr, c.Adapter, c.Mode, false, false, 0));
        EXPECT_EQ(nullptr, dx.D3DDevice);
        EXPECT_NE(std::string::npos, File_Read(logPath).find(c.Line));
        char shot[] = "d3d9_refusals/none.png";
        EXPECT_FALSE(dx.Screenshot_Save(shot));
    }

    // The recording device on the system's interface: the renderer's filtering recorded, no frame kept.
    dx.Device_UseRecording(true);
    ASSERT_TRUE(dx.Device_Init(nullptr, 0, D3DDISPLAYMODE{160, 120, 60, D3DFMT_X8R8G8B8}, false, false, 0));
    auto* recording = dynamic_cast<CRecordingDevice*>(dx.D3DDevice);
    ASSERT_NE(nullptr, recording);
    EXPECT_EQ(160u, recording->Width());
    EXPECT_EQ(160u, dx.ScreenWidth);
    EXPECT_NE(0u, recording->Count("SetSamplerState"));
    void* unknown = nullptr;
    ASSERT_EQ(S_OK, dx.D3DDevice->QueryInterface(__uuidof(IDirect3DDevice9), &unknown));
    EXPECT_EQ(static_cast<void*>(dx.D3DDevice), unknown);
    dx.D3DDevice->Release();
    EXPECT_EQ(E_NOINTERFACE, dx.D3DDevice->QueryInterface(__uuidof(IDirect3DTexture9), &unknown));
    EXPECT_EQ(nullptr, unknown);
    EXPECT_NE(std::string::npos, File_Read(logPath).find("Device: recording device, 160x120\n"));
    char none[] = "d3d9_refusals/recording.png";
    EXPECT_FALSE(dx.Screenshot_Save(none));

    dx.Device_UseRecording(false);
    ASSERT_TRUE(dx.Device_Init(nullptr, 0, D3DDISPLAYMODE{320, 240, 60, D3DFMT_X8R8G8B8}, false, false, 0));
    EXPECT_NE(nullptr, dx.D3DDevice);
    EXPECT_EQ(320u, dx.ScreenWidth);
    EXPECT_NE(std::string::npos, File_Read(logPath).find(", Direct3D 9, 320x240, 0 samples, off-screen\n"));
}
