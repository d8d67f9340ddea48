// CDeviceStates: a copy of the fixed-function device states, read back and set again through the device.
#pragma once

#include "d3d9/d3d9.h"

// The render states d3d9.h names, the stage and sampler states of all eight stages, the transforms,
// bound textures, vertex format, material, light 0 and viewport, as the device's Get calls report them.
// A pass drawn out of its place in the frame is given the states it would have met there. Stream
// source and indices are left out: every draw sets its own.
class CDeviceStates {
public:
    CDeviceStates() = default;
    ~CDeviceStates(); // releases the textures held
    CDeviceStates(const CDeviceStates&) = delete;
    CDeviceStates& operator=(const CDeviceStates&) = delete;

    void Capture(IDirect3DDevice9* device);
    // Sets each state whose value on the device differs from the copy; nothing before a Capture. Light 0
    // is set only when it existed at the capture.
    void Restore(IDirect3DDevice9* device) const;
    DWORD RenderState(D3DRENDERSTATETYPE state) const; // as captured; 0 for a state not in the copy

private:
    static constexpr unsigned STAGES = 8;
    static constexpr unsigned TRANSFORMS = 3 + STAGES;

    bool m_Captured = false;
    DWORD m_Render[D3DRS_STATE_COUNT] = {};
    bool m_RenderRead[D3DRS_STATE_COUNT] = {};
    DWORD m_Stage[STAGES][D3DTSS_STATE_COUNT] = {};
    DWORD m_Sampler[STAGES][D3DSAMP_STATE_COUNT] = {};
    D3DMATRIX m_Transform[TRANSFORMS] = {};
    IDirect3DBaseTexture9* m_Texture[STAGES] = {}; // referenced
    DWORD m_FVF = 0;
    D3DMATERIAL9 m_Material = {};
    D3DLIGHT9 m_Light = {};
    BOOL m_LightOn = FALSE;
    bool m_LightRead = false;
    D3DVIEWPORT9 m_Viewport = {};
};
