// CQuentaModel: the engine's own model, loaded from a model file or an embedded model block.
// Each mesh is drawn as one indexed triangle list.
#pragma once

#include <cstdint>

#include "model/Model.h"

constexpr uint64_t MODEL_MAX_FILE_BYTES = 256u << 20; // larger model files are refused unread

class CQuentaModel : public CModel {
public:
    // Reads the model file at path (the other arguments are not used), writing a line per field to
    // the renderer's log. False when the file is missing (the model is unchanged); when it is not a
    // regular file or larger than MODEL_MAX_FILE_BYTES (the model unchanged, with a log line); or
    // when it is damaged: then a log line names the file and the fault and the model is left empty.
    // A skeleton section after the file's last field ("QJNT") becomes Joints, with Animated set;
    // a damaged section is a damaged file. Without it, joints the application built and Animated stay.
    bool LoadModel(char* unused, char* path, float scale, IDirect3DDevice9* device) override;
    // Reads one model block from stream, leaving it after the block. False for a damaged block: a
    // log line names the fault, the model is left empty and the stream stays where reading stopped.
    bool LoadDataPart(FILE* stream) override;
    // Draws every mesh with its material and texture, alpha test on (reference 8, greater-or-equal),
    // under the caller's world transform and vertex format 3. False without a renderer and device.
    // With joints loaded from the file the vertices drawn are those SkinMesh writes for the pose.
    bool RenderModel() override;
};
