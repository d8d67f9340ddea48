// CDeviceStates: capture and restore through the device's Get and Set calls.
#include "outdoor/DeviceStates.h"

#include <cstring>

namespace {

const D3DRENDERSTATETYPE kRenderStates[] = {
    D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND,
    D3DRS_DESTBLEND, D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHAREF, D3DRS_ALPHAFUNC, D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE, D3DRS_SPECULARENABLE, D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY, D3DRS_RANGEFOGENABLE, D3DRS_STENCILENABLE, D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK, D3DRS_TEXTUREFACTOR, D3DRS_CLIPPING, D3DRS_LIGHTING, D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE, D3DRS_COLORVERTEX, D3DRS_LOCALVIEWER, D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_CLIPPLANEENABLE, D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE, D3DRS_POINTSCALEENABLE, D3DRS_POINTSCALE_A, D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C,
    D3DRS_MULTISAMPLEANTIALIAS, D3DRS_POINTSIZE_MAX, D3DRS_COLORWRITEENABLE, D3DRS_BLENDOP,
    D3DRS_SCISSORTESTENABLE,
};

const D3DTEXTURESTAGESTATETYPE kStageStates[] = {
    D3DTSS_COLOROP,       D3DTSS_COLORARG1,  D3DTSS_COLORARG2,  D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,     D3DTSS_ALPHAARG2,  D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS,
    D3DTSS_COLORARG0,     D3DTSS_ALPHAARG0,  D3DTSS_RESULTARG,
};

const D3DSAMPLERSTATETYPE kSamplerStates[] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER,
                                              D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER};

// World, view, projection, then texture 0..7, as the copy keeps them.
D3DTRANSFORMSTATETYPE Transform_Type(unsigned slot)
{
    static const D3DTRANSFORMSTATETYPE kFirst[3] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};
    return slot < 3 ? kFirst[slot] : D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + (slot - 3));
}

template <class T>
bool Same(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace

CDeviceStates::~CDeviceStates()
{
    for (IDirect3DBaseTexture9* texture : m_Texture)
        if (texture)
            texture->Release();
}

void CDeviceStates::Capture(IDirect3DDevice9* device)
{
    for (IDirect3DBaseTexture9*& texture : m_Texture) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    m_Captured = device != nullptr;
    if (!device)
        return;
    for (D3DRENDERSTATETYPE state : kRenderStates)
        m_RenderRead[state] = SUCCEEDED(device->GetRenderState(state, &m_Render[state]));
    for (unsigned stage = 0; stage < STAGES; ++stage) {
        for (D3DTEXTURESTAGESTATETYPE type : kStageStates)
            device->GetTextureStageState(stage, type, &m_Stage[stage][type]);
        for (D3DSAMPLERSTATETYPE type : kSamplerStates)
            device->GetSamplerState(stage, type, &m_Sampler[stage][type]);
        if (FAILED(device->GetTexture(stage, &m_Texture[stage])))
            m_Texture[stage] = nullptr;
    }
    for (unsigned slot = 0; slot < TRANSFORMS; ++slot)
        device->GetTransform(Transform_Type(slot), &m_Transform[slot]);
    device->GetFVF(&m_FVF);
    device->GetMaterial(&m_Material);
    m_LightRead = SUCCEEDED(device->GetLight(0, &m_Light)) && SUCCEEDED(device->GetLightEnable(0, &m_LightOn));
    device->GetViewport(&m_Viewport);
}

void CDeviceStates::Restore(IDirect3DDevice9* device) const
{
    if (!m_Captured || !device)
        return;
    for (D3DRENDERSTATETYPE state : kRenderStates) {
        DWORD now = 0;
        if (m_RenderRead[state] && SUCCEEDED(device->GetRenderState(state, &now)) && now != m_Render[state])
            device->SetRenderState(state, m_Render[state]);
    }
    for (unsigned stage = 0; stage < STAGES; ++stage) {
        for (D3DTEXTURESTAGESTATETYPE type : kStageStates) {
            DWORD now = 0;
            if (SUCCEEDED(device->GetTextureStageState(stage, type, &now)) && now != m_Stage[stage][type])
                device->SetTextureStageState(stage, type, m_Stage[stage][type]);
        }
        for (D3DSAMPLERSTATETYPE type : kSamplerStates) {
            DWORD now = 0;
            if (SUCCEEDED(device->GetSamplerState(stage, type, &now)) && now != m_Sampler[stage][type])
                device->SetSamplerState(stage, type, m_Sampler[stage][type]);
        }
        IDirect3DBaseTexture9* bound = nullptr;
        if (SUCCEEDED(device->GetTexture(stage, &bound))) {
            if (bound != m_Texture[stage])
                device->SetTexture(stage, m_Texture[stage]);
            if (bound)
                bound->Release();
        }
    }
    for (unsigned slot = 0; slot < TRANSFORMS; ++slot) {
        D3DMATRIX now;
        if (SUCCEEDED(device->GetTransform(Transform_Type(slot), &now)) && !Same(now, m_Transform[slot]))
            device->SetTransform(Transform_Type(slot), &m_Transform[slot]);
    }
    DWORD fvf = 0;
    if (SUCCEEDED(device->GetFVF(&fvf)) && fvf != m_FVF)
        device->SetFVF(m_FVF);
    D3DMATERIAL9 material;
    if (SUCCEEDED(device->GetMaterial(&material)) && !Same(material, m_Material))
        device->SetMaterial(&m_Material);
    D3DLIGHT9 light;
    BOOL on = FALSE;
    if (m_LightRead && SUCCEEDED(device->GetLight(0, &light)) && !Same(light, m_Light))
        device->SetLight(0, &m_Light);
    if (m_LightRead && SUCCEEDED(device->GetLightEnable(0, &on)) && (on != 0) != (m_LightOn != 0))
        device->LightEnable(0, m_LightOn);
    D3DVIEWPORT9 viewport;
    if (SUCCEEDED(device->GetViewport(&viewport)) && !Same(viewport, m_Viewport))
        device->SetViewport(&m_Viewport);
}

DWORD CDeviceStates::RenderState(D3DRENDERSTATETYPE state) const
{
    return state < D3DRS_STATE_COUNT && m_RenderRead[state] ? m_Render[state] : 0;
}
