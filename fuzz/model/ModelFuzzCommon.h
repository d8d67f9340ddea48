// Shared checks of the model fuzz targets.
// Loading runs without a renderer, so no texture name from the input reaches the file system; a
// loaded model is then drawn on the recording device.
#pragma once

#include "core/Logfile.h"
#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"
#include "model/QuentaModel.h"

inline CRenderer* ModelFuzz_Renderer()
{
    static CLogfile log;
    static CDX dx;
    static bool ready = false;
    if (!ready) {
        log.Open(const_cast<char*>("/dev/null"));
        dx.Logfile = &log;
        dx.Device_UseRecording(true);
        D3DDISPLAYMODE mode = {16, 16, 60, D3DFMT_X8R8G8B8};
        dx.Device_Init(nullptr, 0, mode, false, false, 0);
        ready = true;
    }
    return &dx;
}

// A loaded model must be safe to draw and its indices must name vertices; a refused one must be empty.
inline void ModelFuzz_Check(CQuentaModel& model, bool loaded)
{
    if (!loaded) {
        if (model.MaterialCount || model.Materials || model.MeshCount || model.Meshes || model.JointCount ||
            model.Joints)
            __builtin_trap();
        return;
    }
    // Loaded joints: parents come before their children, each vertex names a joint or none.
    if (model.JointsLoaded()) {
        for (int32_t j = 0; j < model.JointCount; ++j)
            if (model.Joints[j].Parent < -1 || model.Joints[j].Parent >= j)
                __builtin_trap();
        for (uint32_t m = 0; m < model.MeshCount; ++m)
            for (uint32_t v = 0; v < model.Meshes[m].VertexCount; ++v)
                if (model.Meshes[m].VertexExtra[v] != 0xFFFFFFFFu &&
                    model.Meshes[m].VertexExtra[v] >= static_cast<uint32_t>(model.JointCount))
                    __builtin_trap();
        model.SetAnimationSequenz(0.0f, 1.0e6f);
        model.SetAnimationPos();
    }
    for (uint32_t m = 0; m < model.MeshCount; ++m) {
        const T_ModelMesh& mesh = model.Meshes[m];
        if (mesh.MaterialID >= model.MaterialCount)
            __builtin_trap();
        for (uint32_t i = 0; i < mesh.FaceCount * 3; ++i)
            if (mesh.Indices[i] >= mesh.VertexCount || mesh.CollideIndices[i] != mesh.Indices[i])
                __builtin_trap();
    }
    model.Renderer = ModelFuzz_Renderer();
    model.Renderer->VertexFormat_Set(3);
    model.RenderModel();
    // The recording device keeps every call; one input's worth is enough.
    if (auto* device = static_cast<CRecordingDevice*>(model.Renderer->D3DDevice))
        device->ClearLog();
}
