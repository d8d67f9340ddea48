// CDX_Impl: the state CDX keeps beside the device (window, context, transforms, lights, fonts).
#pragma once

#include <SDL.h>

#include <array>
#include <map>
#include <string>

#include "core/Renderer.h"

class CGLDevice;

constexpr unsigned DX_MAX_LIGHTS = 8; // lights the fixed-function pipeline guarantees at once

struct CDX_Impl {
    bool UseRecording = false;      // Device_Init makes a recording device
    SDL_Window* Window = nullptr;   // the window drawn into (the caller's, or our hidden one)
    bool OwnsWindow = false;        // Window is the hidden window of an off-screen device
    SDL_GLContext Context = nullptr;
    CGLDevice* GL = nullptr;        // the device when it draws with OpenGL; owned through D3DDevice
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

    // Adapter answers, filled once from a GL context.
    bool AdapterQueried = false;
    std::string GLRenderer, GLVendor, GLVersion;
    int MaxSamples = 0;

    // Font_Write's spacing of each character, per font texture id (Font_Create).
    struct T_FontSpacing {
        std::array<float, 256> Advance{}; // pen advance, unscaled virtual units
        std::array<float, 256> Shift{};   // how far left of the pen the glyph's quad starts, unscaled
    };
    std::map<unsigned, T_FontSpacing> FontSpacing;
};
