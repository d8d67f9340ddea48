// CSkyDome: the vertex-coloured daylight sky dome with sun flare, cloud layers, stars and moon.
#pragma once

#include <cstdint>

#include "core/Renderer.h"
#include "core/Types.h"
#include "sky/Stars.h"

class CCamera;

constexpr unsigned SKY_CLOUD_LAYERS = 5;

class CSkyDome {
public:
    uint32_t DomeVertexCount = 0;                 // 3660 after Create
    T_Vertex_PD* DomeVertices = nullptr;          // owned; dome space, kept for recolouring
    IDirect3DVertexBuffer9* DomeBuffer = nullptr; // owned; device copy of DomeVertices
    uint32_t SunTexture = TEXTURE_NONE;           // texture id of the sun flare sprite
    float SunAzimuth = 0.0f;                      // radians, sky-model frame (z up); noon after construction
    float SunZenith = 0.0f;                       // radians from the zenith; noon after construction
    float SunVector[3] = {0.0f, 0.0f, 1.0f};      // unit vector to the sun, sky-model frame (z up)
    float Turbidity = 3.7f;                       // sky-model turbidity, meant for 2 .. 10
    float PerezLuminance[5] = {};                 // A..E of the luminance Y for Turbidity
    float PerezChromaX[5] = {};                   // A..E of the chromaticity x
    float PerezChromaY[5] = {};                   // A..E of the chromaticity y
    uint32_t CloudVertexCount = 0;                // 1464 after Create
    T_Vertex_PDT1* CloudVertices = nullptr;       // owned; the cloud cap, dome space
    IDirect3DVertexBuffer9* CloudBuffer = nullptr; // owned; device copy of CloudVertices
    uint32_t CloudTextures[SKY_CLOUD_LAYERS] = {TEXTURE_NONE, TEXTURE_NONE, TEXTURE_NONE, TEXTURE_NONE,
                                                TEXTURE_NONE}; // ids of 64000 and above: no layer
    bool CloudLayerOn[SKY_CLOUD_LAYERS] = {};     // layer switched on
    CStars Stars;                                 // stars and moon, drawn from the dome's centre

    CSkyDome(); // sun at 12:00, turbidity 3.7
    ~CSkyDome(); // releases both arrays and both buffers
    CSkyDome(const CSkyDome&) = delete;
    CSkyDome& operator=(const CSkyDome&) = delete;

    // Builds the dome and cloud arrays (coloured for the current sun) and their vertex buffers through
    // renderer->D3DDevice; the renderer is not kept. False (logged) when an array cannot be allocated.
    // A buffer that cannot be created is logged and the part is then drawn from memory. Rebuilds on a
    // second call.
    bool Create(CRenderer* renderer);
    // Draws dome, stars, sun flare and the active cloud layers around the camera, then puts the camera
    // back where it was. Does nothing before Create or with a null renderer, device or camera.
    void Render(CRenderer* renderer, CCamera* camera);
    // Sets the device states Render leaves behind, as Render would set them now, and draws nothing: a
    // pass drawn before the sky then reads what it would read after it.
    void Render_States(CRenderer* renderer, CCamera* camera);

    // Sun position for a time of day (hours 0..24, minutes), day 180 at latitude 10 degrees.
    void Set_SunByTime(float hour, float minute);
    // Unit vector from the viewer to the sun, world axes (y up).
    T_Vector3D Get_SunDir();
    // Stores the turbidity and recomputes the fifteen Perez coefficients. Values outside 2..10 still give
    // finite colours.
    void Set_Turbolence(float turbidity);
    // Sky colour 0xFFRRGGBB seen in a world direction (need not be normalised); black at night, below the
    // horizon and for a zero direction.
    uint32_t skycolor(T_Vector3D direction);
    // Recolours every dome vertex for the current sun and turbidity and uploads them to DomeBuffer.
    void Sun_Update();
};
