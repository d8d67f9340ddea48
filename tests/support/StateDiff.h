// Where two recorded device states differ, as readable lines, for tests that compare drawing orders.
#pragma once

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "d3d9/DeviceState.h"

// One line per differing state: "render state 27: 0 / 1", "stage 0 state 4", "transform 3", ...
// Render states for which skipRender is true, and the stream and index bindings when skipBindings,
// are left out.
inline std::string State_Differences(const T_DeviceState& a, const T_DeviceState& b,
                                     const std::function<bool(unsigned)>& skipRender = nullptr,
                                     bool skipBindings = false)
{
    std::ostringstream out;
    for (unsigned s = 0; s < D3DRS_STATE_COUNT; ++s)
        if (a.RenderState[s] != b.RenderState[s] && !(skipRender && skipRender(s)))
            out << "render state " << s << ": " << a.RenderState[s] << " / " << b.RenderState[s] << "\n";
    for (unsigned stage = 0; stage < D3DMAXTEXTURESTAGES; ++stage) {
        for (unsigned t = 0; t < D3DTSS_STATE_COUNT; ++t)
            if (a.StageState[stage][t] != b.StageState[stage][t])
                out << "stage " << stage << " state " << t << ": " << a.StageState[stage][t] << " / "
                    << b.StageState[stage][t] << "\n";
        for (unsigned t = 0; t < D3DSAMP_STATE_COUNT; ++t)
            if (a.SamplerState[stage][t] != b.SamplerState[stage][t])
                out << "sampler " << stage << " state " << t << "\n";
        if (a.Texture[stage] != b.Texture[stage])
            out << "texture " << stage << "\n";
    }
    for (unsigned slot = 0; slot < D3D9_TRANSFORM_SLOTS; ++slot)
        if (std::memcmp(&a.Transform[slot], &b.Transform[slot], sizeof(D3DMATRIX)) != 0)
            out << "transform slot " << slot << "\n";
    if (a.Light.size() != b.Light.size())
        out << "light count\n";
    for (const auto& [index, light] : a.Light) {
        const auto other = b.Light.find(index);
        if (other == b.Light.end() || std::memcmp(&light, &other->second, sizeof(D3DLIGHT9)) != 0)
            out << "light " << index << "\n";
        if (a.LightEnabled[index] != b.LightEnabled[index])
            out << "light enable " << index << "\n";
    }
    if (std::memcmp(&a.Material, &b.Material, sizeof(D3DMATERIAL9)) != 0)
        out << "material\n";
    if (std::memcmp(a.ClipPlane, b.ClipPlane, sizeof(a.ClipPlane)) != 0)
        out << "clip planes\n";
    if (std::memcmp(&a.Viewport, &b.Viewport, sizeof(D3DVIEWPORT9)) != 0)
        out << "viewport\n";
    if (a.FVF != b.FVF)
        out << "FVF " << a.FVF << " / " << b.FVF << "\n";
    if (!skipBindings && (a.Stream != b.Stream || a.StreamOffset != b.StreamOffset || a.StreamStride != b.StreamStride))
        out << "stream\n";
    if (!skipBindings && a.Indices != b.Indices)
        out << "indices\n";
    return out.str();
}
