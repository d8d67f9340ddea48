// Fixtures for the Skins tests.
#include "SkinTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stb_image_write.h>
#include "support/Posix.h"

const char* const kBoxObj =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";

void SkinTest::SetUp()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::string("scratch_") + info->test_suite_name() + "_" + info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/local");
    std::filesystem::create_directories(folder + "/global");
    std::string logPath = folder + "/log.txt";
    ASSERT_TRUE(log.Open(&logPath[0]));
    dx.Logfile = &log;
    if (UseRecording()) {
        dx.Device_UseRecording(true);
    } else if (!std::getenv("DISPLAY")) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    D3DDISPLAYMODE mode{320, 240, 60, D3DFMT_X8R8G8B8};
    ASSERT_TRUE(dx.Device_Init(nullptr, 0, mode, false, false, 0));
    std::snprintf(skins.LocalObjPath, sizeof(skins.LocalObjPath), "%s/local/", folder.c_str());
    std::snprintf(skins.GlobalObjPath, sizeof(skins.GlobalObjPath), "%s/global/", folder.c_str());
    skins.Link_Renderer(&dx);
}

void SkinTest::TearDown() { dx.Logfile = nullptr; }

CSkin* SkinTest::Add(const std::string& name)
{
    std::string copy = name;
    return skins.AddSkinToList(&copy[0]);
}

std::vector<std::string> SkinTest::LogLines(const std::string& text) const
{
    std::vector<std::string> lines;
    std::ifstream in(folder + "/log.txt");
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
    return lines;
}

bool File_Write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

bool Tga_Write(const std::string& path, unsigned size, uint32_t (*texel)(unsigned x, unsigned y))
{
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x) {
            uint32_t c = texel(x, y);
            uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c), p[3] = uint8_t(c >> 24);
        }
    return stbi_write_tga(path.c_str(), int(size), int(size), 4, rgba.data()) != 0;
}
