// CRain: drop tables, their motion inside the viewer's box, and the line and point-sprite draws.
#include "sky/Rain.h"

#include <cstdlib>
#include <new>

#include "core/Math3D.h"
#include "sky/SkyInternal.h"

namespace {

constexpr uint32_t DROP_TRAIL_COLOR = 0xA0606060;
constexpr uint32_t DROP_LEAD_COLOR = 0xC0909090;
constexpr uint32_t SPLASH_COLOR = 0xA0606060;

// x and y offsets: -5 .. 5 in steps of 0.01; z offsets: -5 .. 10.
float Rain_OffsetXY() { return static_cast<float>((rand() % 1001 - 500) * 0.01); }
float Rain_OffsetZ() { return static_cast<float>((rand() % 1501 - 500) * 0.01); }

T_Vector3D Rain_RandomPosition()
{
    const float x = Rain_OffsetXY(); // x, y and z drawn in this order
    const float y = Rain_OffsetXY();
    const float z = Rain_OffsetZ();
    return {x, y, z};
}

bool Rain_Outside(const T_Vector3D& p, const T_Vector3D& low, const T_Vector3D& high)
{
    return p.x < low.x || p.y < low.y || p.z < low.z || p.x > high.x || p.y > high.y || p.z > high.z;
}

void Rain_SetPosition(T_Vertex_PD& vertex, const T_Vector3D& p)
{
    vertex.x = p.x;
    vertex.y = p.y;
    vertex.z = p.z;
}

} // namespace

CRain::CRain()
{
    Direction = Vector_Set(0.1f, -1.5f, 0.15f);
    NormVector(&Direction);
}

CRain::~CRain() { Tables_Free(); }

void CRain::Tables_Free()
{
    delete[] Drops;
    delete[] Splashes;
    delete[] SplashTimers;
    Drops = nullptr;
    Splashes = nullptr;
    SplashTimers = nullptr;
    DropCount = SplashCount = 0;
}

void CRain::Init(CRenderer* renderer, int drops, int splashes)
{
    Tables_Free();
    Renderer = renderer;

    if (drops > 0)
        Drops = new (std::nothrow) T_Vertex_PD[2 * static_cast<size_t>(drops)];
    DropCount = Drops ? drops : 0;
    if (splashes > 0) {
        Splashes = new (std::nothrow) T_Vertex_PD[static_cast<size_t>(splashes)]();
        SplashTimers = new (std::nothrow) float[static_cast<size_t>(splashes)];
        if (!Splashes || !SplashTimers) {
            delete[] Splashes;
            delete[] SplashTimers;
            Splashes = nullptr;
            SplashTimers = nullptr;
        }
    }
    SplashCount = Splashes ? splashes : 0;

    const T_Vector3D step = Direction * DropLength;
    for (int32_t i = 0; i < DropCount; i++) {
        T_Vertex_PD* drop = &Drops[2 * static_cast<size_t>(i)];
        const T_Vector3D trail = Rain_RandomPosition();
        Rain_SetPosition(drop[0], trail);
        drop[0].Color = DROP_TRAIL_COLOR;
        Rain_SetPosition(drop[1], trail + step);
        drop[1].Color = DROP_LEAD_COLOR;
    }
    for (int32_t i = 0; i < SplashCount; i++) {
        SplashTimers[i] = static_cast<float>((rand() % 1000) * 0.0001);
        Splashes[i].Color = SPLASH_COLOR;
    }
}

void CRain::Update(T_Vector3D* low, T_Vector3D* high, float framesPerSecond)
{
    // Before the first frame rate is known (0) a drop's step would be infinite: hold the rain still.
    if (!RainOn || !low || !high || !(framesPerSecond > 0.0f))
        return;
    const T_Vector3D step = Direction * DropLength;
    const T_Vector3D move = Direction * (12.5f / framesPerSecond * 1.5f);
    const T_Vector3D centre = (*low + *high) * 0.5f;

    for (int32_t i = 0; i < DropCount; i++) {
        T_Vertex_PD* drop = &Drops[2 * static_cast<size_t>(i)];
        T_Vector3D trail = T_Vector3D{drop[0].x, drop[0].y, drop[0].z} + move;
        if (Rain_Outside(trail, *low, *high))
            trail = centre + Rain_RandomPosition();
        Rain_SetPosition(drop[0], trail);
        Rain_SetPosition(drop[1], trail + step);
    }
}

void CRain::Render()
{
    if (!RainOn || !Renderer || !Renderer->D3DDevice)
        return;
    IDirect3DDevice9* device = Renderer->D3DDevice;

    Renderer->Texture_Set(0, TEXTURE_NONE);
    Renderer->Texture_Set(1, TEXTURE_NONE);
    Renderer->VertexFormat_Set(1);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);

    if (DropCount > 0)
        Renderer->Draw_LineList(Drops, static_cast<unsigned>(DropCount), sizeof(T_Vertex_PD));

    if (!SplashesOn || SplashCount <= 0)
        return;
    Renderer->Texture_Set(0, SplashTexture);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 48);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    Sky_SetPointSprites(device, 0.05f, 0.4f, true);
    Renderer->Draw_Points(Splashes, static_cast<unsigned>(SplashCount), sizeof(T_Vertex_PD));
    Sky_EndPointSprites(device);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
}
