// CDX_Impl: the state CDX keeps beside the device (transforms, lights, fonts), and what each
// backend provides for the device's set-up, present and read-back.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/Renderer.h"

constexpr unsigned DX_MAX_LIGHTS = 8;         // lights the fixed-function pipeline guarantees at once
constexpr unsigned DX_MAX_FRAME_SIDE = 16384; // pixels; larger modes are cut to this

// The backend's own state: window, context or IDirect3D9, adapter answers (DX_DeviceGL.cpp on
// Linux, DX_DeviceD3D9.cpp on Windows).
struct CDX_Backend;

struct CDX_Impl {
    CDX_Backend* Backend = nullptr; // made with CDX, owned
    bool UseRecording = false;      // Device_Init makes a recording device
    unsigned Width = 0;             // frame size of the device, pixels
    unsigned Height = 0;

    bool ClearTarget = true;        // RenderFlag 0
    bool ClearDepth = true;         // RenderFlag 1
    D3DCOLOR ClearColor = 0xff000000;
    T_Matrix4x4 View = {};          // set by View_Set, identity at start
    T_Matrix4x4 Projection = {};    // set by the Projection_ calls, identity at start
    float NearZ = 0.0f;             // depth range of the last perspective; 0 when none was set
    float FarZ = 0.0f;
    unsigned LightCount = 0;        // lights Light_Set enabled since Lights_Reset
    bool LightLimitLogged = false;

    // Font_Write's spacing of each character, per font texture id (Font_Create).
    struct T_FontSpacing {
        std::array<float, 256> Advance{}; // pen advance, unscaled virtual units
        std::array<float, 256> Shift{};   // how far left of the pen the glyph's quad starts, unscaled
    };
    std::map<unsigned, T_FontSpacing> FontSpacing;
};

// Per backend.
CDX_Backend* Backend_Create();
void Backend_Destroy(CDX_Backend* backend);
// Shows the frame just ended (EndScene is done); a device that is lost or fails logs once and
// recovers when it can.
void Backend_Present(CDX* dx, CDX_Impl* impl);
// The last presented frame as Width * Height texels 0xAARRGGBB, top row first; false on the
// recording device and when the device cannot read it.
bool Backend_ReadFrame(CDX* dx, CDX_Impl* impl, uint32_t* argb);

// Shared by the backends (DX_Device.cpp).
// The filtering every texture is drawn with, set on a new device over Direct3D 9's defaults
// (POINT / POINT / NONE) so that both backends draw the same picture.
void Device_SetFiltering(IDirect3DDevice9* device);
// Device_Init's recording device (Device_UseRecording): the frame size, the device and its filtering.
void Device_InitRecording(CDX* dx, CDX_Impl* impl, unsigned width, unsigned height);
void Text_Copy(char* out, const std::string& text); // at most 255 characters, terminated
// The frame size Device_Init makes for mode (its size, else the current screen size, cut to
// DX_MAX_FRAME_SIDE); false with one log line for a zero size.
bool Mode_FrameSize(CRenderer* renderer, const D3DDISPLAYMODE& mode, unsigned* width, unsigned* height);
// Empties out (when given) and says whether adapter is one of the renderer's.
bool Adapter_Valid(CDX* dx, int adapter, char* out);
// Sorts modes, drops repeats and fills DisplayModes with them (the rest zeroed); returns the count.
uint8_t DisplayModes_Store(CRenderer* renderer, std::vector<D3DDISPLAYMODE>* modes);
