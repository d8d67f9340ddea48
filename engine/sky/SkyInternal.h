// Helpers shared by the sky and weather classes: log lines, point-sprite render states, buffers.
#pragma once

#include "core/DeviceBuffer.h"
#include "core/Logfile.h"
#include "core/Renderer.h"

// Writes one line to the renderer's log when there is one.
inline void Sky_Log(CRenderer* renderer, const char* line)
{
    if (renderer && renderer->Logfile)
        renderer->Logfile->Print("%s", line);
}

inline void Sky_SetFloatState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state, float value)
{
    device->SetRenderState(state, D3D_FloatBits(value));
}

// Point sprites of the given size, at least minSize; with scaling on the size is in view-space units,
// attenuated by A = B = C = 1, otherwise in pixels.
inline void Sky_SetPointSprites(IDirect3DDevice9* device, float minSize, float size, bool scaled)
{
    Sky_SetFloatState(device, D3DRS_POINTSIZE_MIN, minSize);
    Sky_SetFloatState(device, D3DRS_POINTSCALE_A, 1.0f);
    Sky_SetFloatState(device, D3DRS_POINTSCALE_B, 1.0f);
    Sky_SetFloatState(device, D3DRS_POINTSCALE_C, 1.0f);
    Sky_SetFloatState(device, D3DRS_POINTSIZE, size);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, scaled ? TRUE : FALSE);
}

inline void Sky_EndPointSprites(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
}

// A static buffer holding a copy of the vertices; null (and logged) when it cannot be made.
inline IDirect3DVertexBuffer9* Sky_CreateBuffer(CRenderer* renderer, const void* vertices, UINT bytes, DWORD fvf,
                                         const char* failure)
{
    IDirect3DDevice9* device = renderer->D3DDevice;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (!device || FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_DEFAULT, &buffer,
                                                     nullptr)) || !buffer) {
        Sky_Log(renderer, failure);
        return nullptr;
    }
    if (!Buffer_Fill(buffer, vertices, bytes, bytes)) {
        buffer->Release();
        Sky_Log(renderer, failure);
        return nullptr;
    }
    return buffer;
}
