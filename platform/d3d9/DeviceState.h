// The complete Direct3D 9 fixed-function state a device holds, with Direct3D 9's initial values.
#pragma once

#include "d3d9/d3d9.h"

#include <map>

constexpr unsigned D3D9_MAX_ACTIVE_LIGHTS = 8; // lights enabled at once; any index may hold a light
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

// The enabled lights: their indices in ascending order, at most D3D9_MAX_ACTIVE_LIGHTS of them.
struct T_LightEnables {
    DWORD Index[D3D9_MAX_ACTIVE_LIGHTS] = {};
    unsigned Count = 0;
    bool operator[](DWORD index) const; // whether light index is enabled
    // False (nothing changed) when enabling one more light than the limit allows.
    bool Set(DWORD index, bool on);
};

struct T_DeviceState {
    DWORD RenderState[D3DRS_STATE_COUNT];
    DWORD StageState[D3DMAXTEXTURESTAGES][D3DTSS_STATE_COUNT];
    DWORD SamplerState[D3DMAXTEXTURESTAGES][D3DSAMP_STATE_COUNT];
    D3DMATRIX Transform[D3D9_TRANSFORM_SLOTS]; // see Transform_Slot
    std::map<DWORD, D3DLIGHT9> Light; // every light set (or created by LightEnable), by index
    T_LightEnables LightEnabled;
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

// The light LightEnable creates at an index where none was set: white, directional, pointing down +z.
D3DLIGHT9 Light_Default();

// Direct3D 9's initial state for a device whose back buffer is width x height pixels; filters start linear
// (what a renderer sets up at device creation), everything else as Direct3D 9 documents it.
void DeviceState_Reset(T_DeviceState* state, unsigned width, unsigned height);

// Index into T_DeviceState::Transform: 0 world, 1 view, 2 projection, 3 + n texture n; -1 for other values.
int Transform_Slot(D3DTRANSFORMSTATETYPE type);

D3DMATRIX Matrix_Identity();
