// A CDX on the recording device with a log file and a scratch folder, for the renderer's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Logfile.h"
#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"

class RecordingRenderer : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CRecordingDevice* Device() { return static_cast<CRecordingDevice*>(dx.D3DDevice); }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // Lines of the log that contain text.
    std::vector<std::string> LogLines(const std::string& text) const;
    // Loads a file through the one-argument Texture_AddToList.
    unsigned Load(const std::string& path);

    CDX dx;
    CLogfile log;
    std::string folder; // emptied at SetUp
};
