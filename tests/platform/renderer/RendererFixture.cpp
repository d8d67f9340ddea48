// The recording-device renderer fixture.
#include "RendererFixture.h"

#include <filesystem>
#include <fstream>

void RecordingRenderer::SetUp()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::string("scratch_") + info->test_suite_name() + "_" + info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string logPath = Path("log.txt");
    ASSERT_TRUE(log.Open(&logPath[0]));
    dx.Logfile = &log;
    dx.Device_UseRecording(true);
    D3DDISPLAYMODE mode{800, 600, 60, D3DFMT_X8R8G8B8};
    ASSERT_TRUE(dx.Device_Init(nullptr, 0, mode, false, false, 0));
    ASSERT_NE(nullptr, Device());
    Device()->ClearLog();
}

void RecordingRenderer::TearDown() { dx.Logfile = nullptr; }

std::vector<std::string> RecordingRenderer::LogLines(const std::string& text) const
{
    std::vector<std::string> lines;
    std::ifstream in(Path("log.txt"));
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
    return lines;
}

unsigned RecordingRenderer::Load(const std::string& path)
{
    std::string copy = path;
    return dx.Texture_AddToList(&copy[0]);
}
