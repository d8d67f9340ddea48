// Fixtures of the model tests: a renderer on the recording device with a log, small images, sample models.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/ModelWriter.h"
#include "core/Logfile.h"
#include "core/Renderer.h"
#include "support/Posix.h"

// Uncompressed 32-bit TGA, top row first; pixels are 0xAARRGGBB.
inline bool Tga_Write(const char* path, unsigned width, unsigned height, const std::vector<uint32_t>& pixels)
{
    uint8_t header[18] = {};
    header[2] = 2;
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 32;
    header[17] = 0x28; // top-left origin, 8 alpha bits
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    std::fwrite(header, 1, sizeof(header), file);
    for (uint32_t argb : pixels) {
        const uint8_t bgra[4] = {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                                 static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 24)};
        std::fwrite(bgra, 1, 4, file);
    }
    return std::fclose(file) == 0;
}

inline std::string File_ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline T_Vertex_PNT1 Vertex(float x, float y, float z, float u, float v)
{
    return {{x, y, z}, {0.0f, 0.0f, -1.0f}, u, v};
}

// Two materials (the first textured by "tex", the second by the two-character name "ab") and two
// meshes: a triangle of material 0 and a quad of material 1. Bounds (0,0,0)..(2,2,2), centre (1,1,1).
inline T_ModelSource ModelSource_Sample()
{
    T_ModelSource model;
    model.Materials.resize(2);
    model.Materials[0].Diffuse = {1.0f, 128.0f / 255.0f, 0.0f, 1.0f};
    model.Materials[0].Ambient = {0.2f, 0.4f, 0.6f, 1.0f};
    model.Materials[0].Power = 12.5f;
    model.Materials[0].Texture = "tex";
    model.Materials[0].Name = "Skin";
    model.Materials[1].Texture = "ab";
    model.Materials[1].Diffuse = {0.0f, 1.0f, 0.0f, 0.5f};
    model.InfoWord = 0xC0FFEEu;
    model.Meshes.resize(2);
    T_ModelSourceMesh& triangle = model.Meshes[0];
    triangle.Vertices = {Vertex(0, 0, 0, 0, 1), Vertex(0, 2, 0, 0, 0), Vertex(2, 0, 0, 1, 1)};
    triangle.VertexExtra = {11, 12, 13};
    triangle.Indices = {0, 1, 2};
    triangle.FaceExtra = {7};
    T_ModelSourceMesh& quad = model.Meshes[1];
    quad.MaterialID = 1;
    quad.Vertices = {Vertex(0, 0, 2, 0, 1), Vertex(0, 2, 2, 0, 0), Vertex(2, 2, 2, 1, 0), Vertex(2, 0, 2, 1, 1)};
    quad.Indices = {0, 1, 2, 0, 2, 3};
    quad.FaceExtra = {1, 2};
    model.Bounds = {{0, 0, 0}, {2, 2, 2}, {1, 1, 1}, 5.0f};
    model.Animated = true;
    return model;
}

// Makes a folder named after the current test the working folder while it lives, so that test
// processes running side by side keep their files apart.
class ModelTestFolder {
public:
    ModelTestFolder()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string folder = std::string(test->test_suite_name()) + "." + test->name();
        if (!getcwd(Home, sizeof(Home)))
            Home[0] = '\0';
        mkdir(folder.c_str(), 0755);
        Entered = chdir(folder.c_str()) == 0;
    }
    ~ModelTestFolder()
    {
        if (Entered && Home[0] && chdir(Home) != 0)
            ADD_FAILURE() << "cannot return to the test's build folder";
    }

private:
    char Home[4096];
    bool Entered = false;
};

// A CDX on the recording device (or the off-screen GL device) with a log, in a test folder.
class ModelRendererFixture {
public:
    explicit ModelRendererFixture(const char* logPath, bool recording = true)
    {
        LogPath = logPath;
        Log.Open(const_cast<char*>(logPath));
        Dx.Logfile = &Log;
        Dx.Device_UseRecording(recording);
        D3DDISPLAYMODE mode = {64, 64, 60, D3DFMT_X8R8G8B8};
        DeviceReady = Dx.Device_Init(nullptr, 0, mode, false, false, 0);
        LogStart = File_ReadAll(logPath).size();
    }

    // Empties the log (it keeps only its opening line).
    void LogRestart()
    {
        Log.Open(const_cast<char*>(LogPath.c_str()));
        LogStart = File_ReadAll(LogPath.c_str()).size();
    }
    // What was logged after the device was set up or the last LogRestart.
    std::string LogText() const { return File_ReadAll(LogPath.c_str()).substr(LogStart); }

    ModelTestFolder Folder; // first: the folder is left after the log and device are gone
    CLogfile Log;
    CDX Dx;
    std::string LogPath;
    bool DeviceReady = false;
    size_t LogStart = 0; // bytes of the log before the first test step
};
