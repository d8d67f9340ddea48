// CParticles: particle table, ring start-up, the per-frame helix step and the point-sprite draw.
#include "sky/Particles.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "sky/SkyInternal.h"

namespace {

// The helix the fountain climbs: radius 1 around this vertical line, between these heights.
constexpr float HELIX_X = 413.5f;
constexpr float HELIX_Z = 170.9f;
constexpr float HELIX_BOTTOM = 16.55f;
constexpr float HELIX_TOP = 19.55f;
constexpr float HELIX_RISE = 0.005f; // per frame
constexpr float HELIX_TURN = 1.8f;   // radians of turn per unit of height

} // namespace

CParticles::CParticles() = default;

CParticles::~CParticles() { delete[] Particles; }

bool CParticles::Init(unsigned count)
{
    delete[] Particles;
    Particles = new (std::nothrow) T_Vertex_PD[count]();
    ParticleCount = Particles ? count : 0;
    return Particles != nullptr;
}

bool CParticles::SetRenderer(CRenderer* renderer)
{
    Renderer = renderer;
    return renderer != nullptr;
}

bool CParticles::SetTexture(unsigned id)
{
    Texture = id;
    return id < TEXTURE_NONE;
}

void CParticles::SetColor(uint32_t colour, int start, int end)
{
    Color = colour;
    const unsigned first = start < 0 ? 0u : static_cast<unsigned>(start);
    if (first >= ParticleCount)
        return;
    unsigned last = static_cast<unsigned>(end);
    if (last > ParticleCount)
        last = ParticleCount;
    for (unsigned i = first; i < last; i++)
        Particles[i].Color = colour;
}

void CParticles::Set_StartUP_Radial(T_Vector3D position, float radius, float low, float high)
{
    const float a = low * 100.0f;
    int steps = static_cast<int>(high * 100.0f + 1.0f - a);
    // rand() % steps needs a positive range: a band of no height puts every particle at low.
    if (steps < 1)
        steps = 1;
    for (uint32_t i = 0; i < ParticleCount; i++) {
        T_Vertex_PD& p = Particles[i];
        p.y = position.y + (a + static_cast<float>(rand() % steps)) * 0.01f;
        p.x = position.x + radius * sinf(static_cast<float>(i) + p.y);
        p.z = position.z + radius * cosf(static_cast<float>(i) + p.y);
    }
}

void CParticles::Render()
{
    if (!Renderer || !Renderer->D3DDevice)
        return;
    IDirect3DDevice9* device = Renderer->D3DDevice;

    for (uint32_t j = 0; j < ParticleCount; j++) {
        T_Vertex_PD& p = Particles[j];
        p.y += HELIX_RISE;
        const float turn = HELIX_TURN * p.y + static_cast<float>(j);
        p.x = HELIX_X + sinf(turn);
        p.z = HELIX_Z + cosf(turn);
        if (p.y > HELIX_TOP)
            p.y = HELIX_BOTTOM;
    }

    Renderer->World_Set(0, 0, 0, 0, 0, 0);
    Renderer->Texture_Set(0, Texture);
    Renderer->VertexFormat_Set(1);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    Sky_SetPointSprites(device, 0.05f, 0.2f, true);

    if (ParticleCount > 0)
        Renderer->Draw_Points(Particles, ParticleCount, sizeof(T_Vertex_PD));

    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    Sky_EndPointSprites(device);
}
