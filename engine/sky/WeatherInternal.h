// Helpers shared by the rain and the particle fountain: the scaled point-sprite states and rand() offsets.
#pragma once

#include <cstdlib>

#include "sky/SkyInternal.h"

// Scaled point sprites (attenuation A = B = C = 1) of the given size in view-space units, at least minSize.
inline void Weather_SetScaledSprites(IDirect3DDevice9* device, float minSize, float size)
{
    Sky_SetFloatState(device, D3DRS_POINTSIZE_MIN, minSize);
    Sky_SetFloatState(device, D3DRS_POINTSCALE_A, 1.0f);
    Sky_SetFloatState(device, D3DRS_POINTSCALE_B, 1.0f);
    Sky_SetFloatState(device, D3DRS_POINTSCALE_C, 1.0f);
    Sky_SetFloatState(device, D3DRS_POINTSIZE, size);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
}

inline void Weather_EndSprites(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
}
