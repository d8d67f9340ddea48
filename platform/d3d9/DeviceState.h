// The complete Direct3D 9 fixed-function state a device holds, with Direct3D 9's initial values.
#pragma once

#include "d3d9/d3d9.h"

constexpr unsigned D3D9_MAX_LIGHTS = 8;     // light indices 0..7
constexpr unsigned D3D9_TRANSFORM_SLOTS = 3 + D3DMAXTEXTURESTAGES; // world, view, projection, texture 0..7

// What changed since a device last applied its state (the OpenGL device flushes by these bits).
enum T_DirtyBits : uint32_t {
    DIRTY_RENDERSTATE = 1u << 0,
    DIRTY_STAGES = 1u << 1,
    DIRTY_SAMPLERS = 1u << 2,
    DIRTY_TEXTURES = 1u << 3,
    DIRTY_WORLD = 1u << 4,
    DIRTY_VIEW = 1u << 5,
    DIRTY_PROJECTION = 1u << 6,
    DIRTY_TEXTURE_TRANSFORM = 1u << 7,
    DIRTY_LIGHTS = 1u << 8,
    DIRTY_MATERIAL = 1u << 9,
    DIRTY_CLIPPLANES = 1u << 10,
    DIRTY_VIEWPORT = 1u << 11,
    DIRTY_VERTEXFORMAT = 1u << 12, // FVF
    DIRTY_INDICES = 1u << 13,
    DIRTY_STREAM = 1u << 14,
    DIRTY_ALL = 0xFFFFFFFFu,
};

struct T_DeviceState {
    DWORD RenderState[D3DRS_STATE_COUNT];
    DWORD StageState[D3DMAXTEXTURESTAGES][D3DTSS_STATE_COUNT];
    DWORD SamplerState[D3DMAXTEXTURESTAGES][D3DSAMP_STATE_COUNT];
    D3DMATRIX Transform[D3D9_TRANSFORM_SLOTS]; // see Transform_Slot
    D3DLIGHT9 Light[D3D9_MAX_LIGHTS];
    BOOL LightEnabled[D3D9_MAX_LIGHTS];
    D3DMATERIAL9 Material;
    float ClipPlane[D3DMAXUSERCLIPPLANES][4]; // world space a, b, c, d
    D3DVIEWPORT9 Viewport;
    IDirect3DBaseTexture9* Texture[D3DMAXTEXTURESTAGES]; // bound, not owned by the record
    DWORD FVF;
    IDirect3DVertexBuffer9* Stream;
    UINT StreamOffset; // bytes
    UINT StreamStride; // bytes
    IDirect3DIndexBuffer9* Indices;
};

// Direct3D 9's initial state for a device whose back buffer is width x height pixels; filters start linear
// (what a renderer sets up at device creation), everything else as Direct3D 9 documents it.
void DeviceState_Reset(T_DeviceState* state, unsigned width, unsigned height);

// Index into T_DeviceState::Transform: 0 world, 1 view, 2 projection, 3 + n texture n; -1 for other values.
int Transform_Slot(D3DTRANSFORMSTATETYPE type);

D3DMATRIX Matrix_Identity();
