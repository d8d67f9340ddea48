// Direct3D 9's initial device state.
#include "d3d9/DeviceState.h"

#include <algorithm>
#include <cstring>

namespace {
struct T_RenderStateDefault {
    D3DRENDERSTATETYPE State;
    DWORD Value;
};

// Every render state not listed here starts at 0.
const T_RenderStateDefault RENDER_STATE_DEFAULTS[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGSTART, D3D_FloatBits(0.0f)},
    {D3DRS_FOGEND, D3D_FloatBits(1.0f)},
    {D3DRS_FOGDENSITY, D3D_FloatBits(1.0f)},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFFu},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_POINTSIZE, D3D_FloatBits(1.0f)},
    {D3DRS_POINTSIZE_MIN, D3D_FloatBits(1.0f)},
    {D3DRS_POINTSCALE_A, D3D_FloatBits(1.0f)},
    {D3DRS_POINTSCALE_B, D3D_FloatBits(0.0f)},
    {D3DRS_POINTSCALE_C, D3D_FloatBits(0.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_POINTSIZE_MAX, D3D_FloatBits(64.0f)},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
};
} // namespace

D3DMATRIX Matrix_Identity()
{
    D3DMATRIX m;
    std::memset(&m, 0, sizeof(m));
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

int Transform_Slot(D3DTRANSFORMSTATETYPE type)
{
    // Not a switch: the system's header makes D3DTS_WORLD a value outside the enumeration.
    if (type == D3DTS_WORLD)
        return 0;
    if (type == D3DTS_VIEW)
        return 1;
    if (type == D3DTS_PROJECTION)
        return 2;
    if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
        return 3 + static_cast<int>(type - D3DTS_TEXTURE0);
    return -1;
}

bool T_LightEnables::operator[](DWORD index) const
{
    return std::binary_search(Index, Index + Count, index);
}

bool T_LightEnables::Set(DWORD index, bool on)
{
    DWORD* end = Index + Count;
    DWORD* at = std::lower_bound(Index, end, index);
    const bool present = at != end && *at == index;
    if (on && !present) {
        if (Count == D3D9_MAX_ACTIVE_LIGHTS)
            return false;
        std::copy_backward(at, end, end + 1);
        *at = index;
        ++Count;
    } else if (!on && present) {
        std::copy(at + 1, end, at);
        --Count;
    }
    return true;
}

D3DLIGHT9 Light_Default()
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

void DeviceState_Reset(T_DeviceState* state, unsigned width, unsigned height)
{
    *state = T_DeviceState{};
    for (const T_RenderStateDefault& d : RENDER_STATE_DEFAULTS)
        state->RenderState[d.State] = d.Value;
    for (unsigned stage = 0; stage < D3DMAXTEXTURESTAGES; ++stage) {
        DWORD* s = state->StageState[stage];
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        s[D3DTSS_TEXCOORDINDEX] = stage;
        s[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        s[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        DWORD* samp = state->SamplerState[stage];
        samp[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        samp[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        samp[3] = D3DTADDRESS_WRAP; // ADDRESSW
        samp[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        samp[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        samp[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        samp[10] = 1; // MAXANISOTROPY
    }
    for (D3DMATRIX& m : state->Transform)
        m = Matrix_Identity();
    state->Viewport = {0, 0, width, height, 0.0f, 1.0f};
}
