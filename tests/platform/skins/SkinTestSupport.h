// Fixtures for the Skins tests: a renderer with a log and a scratch folder holding local/ and global/.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Logfile.h"
#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"
#include "skins/Skin.h"
#include "skins/SkinManager.h"

// A 1 x 1 x 1 box of 8 positions, no normals or texture coordinates: 12 triangles.
extern const char* const kBoxObj;

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CRecordingDevice* Device() { return static_cast<CRecordingDevice*>(dx.D3DDevice); }
    std::string Local(const std::string& name) const { return folder + "/local/" + name; }
    std::string Global(const std::string& name) const { return folder + "/global/" + name; }
    CSkin* Add(const std::string& name);
    std::vector<std::string> LogLines(const std::string& text) const;
    // Recording device unless the test asks for the off-screen GL device first.
    virtual bool UseRecording() const { return true; }

    CDX dx;
    CLogfile log;
    CSkinManager skins;
    std::string folder;
};

bool File_Write(const std::string& path, const std::string& text);
// An RGBA TGA of size x size whose pixels come from texel(x, y) as 0xAARRGGBB.
bool Tga_Write(const std::string& path, unsigned size, uint32_t (*texel)(unsigned x, unsigned y));
