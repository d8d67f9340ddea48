// The OpenGL device's vertex stage: viewport, the state key of the generated vertex program, and the
// transforms, lights, material, fog, point and texture-matrix values it reads; user clip planes.
#include "d3d9/GLDevice.h"
#include "d3d9/GLDeviceInternal.h"
#include "d3d9/VertexFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
D3DMATRIX Matrix_Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Normals go through the inverse transpose of the world-view's 3x3 (row vectors); as GLSL's column-vector
// mat3 that is the plain inverse, stored column-major. A singular matrix keeps its adjugate (directions only).
void NormalMatrix_Make(const D3DMATRIX& m, float* out)
{
    float adj[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            adj[r][c] = m.m[r1][c1] * m.m[r2][c2] - m.m[r1][c2] * m.m[r2][c1];
        }
    const float det = m.m[0][0] * adj[0][0] + m.m[0][1] * adj[1][0] + m.m[0][2] * adj[2][0];
    const float scale = std::fabs(det) > 1e-30f ? 1.0f / det : 1.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[c * 3 + r] = adj[r][c] * scale;
}

void Colour_FromValue(const D3DCOLORVALUE& c, float* out)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

void Colour_FromARGB(D3DCOLOR c, float* out)
{
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

// A projection whose fourth column is (0, 0, 0, 1) has no perspective: table fog then reads z, not w.
bool Projection_IsPerspective(const D3DMATRIX& p)
{
    return p._14 != 0.0f || p._24 != 0.0f || p._34 != 0.0f || p._44 != 1.0f;
}

uint32_t FogKey(GLenum name) { return CGLStateCache::Key(CGLStateCache::KEY_FOG, 0, name); }
} // namespace

void CGLDevice::Flush_Viewport()
{
    const D3DVIEWPORT9& vp = m_State.Viewport;
    CGLStateCache& cache = *m_GL->Cache;
    // The frame is drawn top row first, so GL's rows count from the top as Direct3D's do.
    if (cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_VIEWPORT), vp.X, vp.Y, vp.Width, vp.Height))
        glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
                   static_cast<GLsizei>(vp.Height));
    const float range[2] = {std::min(1.0f, std::max(0.0f, vp.MinZ)), std::min(1.0f, std::max(0.0f, vp.MaxZ))};
    if (cache.ChangedFloats(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_DEPTH_RANGE), range, 2))
        glDepthRange(range[0], range[1]);
}

// The state bits the vertex program is generated from. Fog follows Direct3D's rules: table fog per pixel
// (from w, or from z for a projection without perspective); otherwise vertex fog for untransformed vertices;
// otherwise (vertex fog on pre-transformed vertices, or no fog equation at all) the specular alpha.
void CGLDevice::Flush_VertexKey(const T_VertexLayout& layout, bool points)
{
    T_GLDeviceData& gl = *m_GL;
    const DWORD* rs = m_State.RenderState;
    T_VertexProgramKey key;
    key.Transformed = layout.Transformed;
    key.Normal = layout.Normal >= 0;
    key.Diffuse = layout.Diffuse >= 0;
    key.Specular = layout.Specular >= 0;
    key.PointSize = layout.PointSize >= 0;
    key.Lighting = rs[D3DRS_LIGHTING] && !layout.Transformed;
    if (key.Lighting) {
        key.LightCount = static_cast<uint8_t>(m_State.LightEnabled.Count);
        for (unsigned i = 0; i < key.LightCount; ++i)
            key.LightType[i] = static_cast<uint8_t>(m_State.Light.at(m_State.LightEnabled.Index[i]).Type);
        static const D3DRENDERSTATETYPE SOURCES[4] = {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                                                      D3DRS_SPECULARMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE};
        for (int i = 0; i < 4; ++i)
            key.MaterialSource[i] = rs[D3DRS_COLORVERTEX] && rs[SOURCES[i]] <= D3DMCS_COLOR2
                                        ? static_cast<uint8_t>(rs[SOURCES[i]])
                                        : uint8_t(D3DMCS_MATERIAL);
        key.SpecularLight = rs[D3DRS_SPECULARENABLE] != 0;
        key.LocalViewer = key.SpecularLight && rs[D3DRS_LOCALVIEWER];
        key.Normalize = rs[D3DRS_NORMALIZENORMALS] != 0;
    }

    const DWORD table = rs[D3DRS_FOGTABLEMODE], vertex = rs[D3DRS_FOGVERTEXMODE];
    if (!rs[D3DRS_FOGENABLE])
        key.Fog = FOG_NONE;
    else if (table != D3DFOG_NONE)
        key.Fog = Projection_IsPerspective(m_State.Transform[2]) ? FOG_TABLE_W : FOG_TABLE_Z;
    else if (vertex != D3DFOG_NONE && !layout.Transformed) {
        key.Fog = FOG_VERTEX;
        key.FogMode = static_cast<uint8_t>(std::min<DWORD>(vertex, D3DFOG_LINEAR));
        key.RangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
    } else
        key.Fog = FOG_SPECULAR;

    key.Points = points || rs[D3DRS_FILLMODE] == D3DFILL_POINT;
    key.PointScale = key.Points && rs[D3DRS_POINTSCALEENABLE];
    for (unsigned unit = 0; unit < gl.Units && unit < GL_PROGRAM_UNITS; ++unit) {
        const DWORD* stage = m_State.StageState[unit];
        if (stage[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        const DWORD set = stage[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        key.Units = static_cast<uint8_t>(unit + 1);
        key.TexSet[unit] = set < layout.TexCount ? static_cast<uint8_t>(set) : 0xFF;
        key.TexSize[unit] = set < layout.TexCount ? static_cast<uint8_t>(layout.TexSize[set]) : 0;
        const DWORD flags = stage[D3DTSS_TEXTURETRANSFORMFLAGS];
        const DWORD count = flags & 0xFF;
        key.TexCount[unit] = count <= 4 && key.TexSize[unit] ? static_cast<uint8_t>(count) : 0;
        key.TexProjected[unit] = key.TexCount[unit] && (flags & D3DTTFF_PROJECTED);
    }
    key.ClipControl = gl.ClipControl;
    key.ClipPlanes = !layout.Transformed && rs[D3DRS_CLIPPLANEENABLE] != 0;
    key.SpecularOut = rs[D3DRS_SPECULARENABLE] != 0;

    if (!gl.KeyValid || std::memcmp(&key, &gl.Key, sizeof(key)) != 0) {
        gl.Key = key;
        gl.KeyValid = true;
        gl.Program = gl.Programs.Program(key);
    }
    gl.Cache->UseProgram(gl.Program ? gl.Program->Name : 0);

    // GL's fixed fragment fog: the table's own equation on the coordinate the program writes, or, for a
    // factor computed per vertex, the linear ramp from start 1 to end 0 that passes the factor through.
    CGLStateCache& cache = *gl.Cache;
    cache.Enable(GL_FOG, key.Fog != FOG_NONE);
    if (key.Fog == FOG_NONE)
        return;
    static const GLenum MODES[] = {GL_LINEAR, GL_EXP, GL_EXP2, GL_LINEAR};
    const bool tableFog = key.Fog == FOG_TABLE_W || key.Fog == FOG_TABLE_Z;
    const GLenum mode = tableFog ? MODES[std::min<DWORD>(table, D3DFOG_LINEAR)] : GL_LINEAR;
    const float start = tableFog ? D3D_BitsFloat(rs[D3DRS_FOGSTART]) : 1.0f;
    const float end = tableFog ? D3D_BitsFloat(rs[D3DRS_FOGEND]) : 0.0f;
    const float density = D3D_BitsFloat(rs[D3DRS_FOGDENSITY]);
    if (cache.Changed(FogKey(GL_FOG_MODE), mode))
        glFogi(GL_FOG_MODE, static_cast<GLint>(mode));
    if (cache.ChangedFloats(FogKey(GL_FOG_START), &start, 1))
        glFogf(GL_FOG_START, start);
    if (cache.ChangedFloats(FogKey(GL_FOG_END), &end, 1))
        glFogf(GL_FOG_END, end);
    if (cache.ChangedFloats(FogKey(GL_FOG_DENSITY), &density, 1))
        glFogf(GL_FOG_DENSITY, density);
    float colour[4];
    Colour_FromARGB(rs[D3DRS_FOGCOLOR], colour);
    if (cache.ChangedFloats(FogKey(GL_FOG_COLOR), colour, 4))
        glFogfv(GL_FOG_COLOR, colour);
}

// Material, global ambient, fog parameters and point sizes: values of render states and the material.
void CGLDevice::Flush_Material()
{
    T_GLDeviceData& gl = *m_GL;
    const DWORD* rs = m_State.RenderState;
    decltype(T_VertexUniforms::Material) material = {};
    Colour_FromARGB(rs[D3DRS_AMBIENT], material.Ambient);
    const D3DMATERIAL9& m = m_State.Material;
    Colour_FromValue(m.Diffuse, material.Colour[0]);
    Colour_FromValue(m.Ambient, material.Colour[1]);
    Colour_FromValue(m.Specular, material.Colour[2]);
    Colour_FromValue(m.Emissive, material.Colour[3]);
    material.Power[0] = m.Power;
    Group_Store(gl, GROUP_MATERIAL, &gl.Uniforms.Material, material);

    decltype(T_VertexUniforms::Fog) fog = {};
    fog.Params[0] = D3D_BitsFloat(rs[D3DRS_FOGSTART]);
    fog.Params[1] = D3D_BitsFloat(rs[D3DRS_FOGEND]);
    fog.Params[2] = D3D_BitsFloat(rs[D3DRS_FOGDENSITY]);
    Group_Store(gl, GROUP_FOG, &gl.Uniforms.Fog, fog);

    // Sizes are clamped to POINTSIZE_MIN .. the smaller of POINTSIZE_MAX and what GL draws.
    decltype(T_VertexUniforms::Point) point = {};
    point.Size[0] = D3D_BitsFloat(rs[D3DRS_POINTSIZE]);
    point.Size[1] = D3D_BitsFloat(rs[D3DRS_POINTSCALE_A]);
    point.Size[2] = D3D_BitsFloat(rs[D3DRS_POINTSCALE_B]);
    point.Size[3] = D3D_BitsFloat(rs[D3DRS_POINTSCALE_C]);
    point.Limits[0] = std::max(0.0f, D3D_BitsFloat(rs[D3DRS_POINTSIZE_MIN]));
    point.Limits[1] = std::max(point.Limits[0], std::min(gl.MaxPointSize, D3D_BitsFloat(rs[D3DRS_POINTSIZE_MAX])));
    point.Limits[2] = static_cast<float>(m_State.Viewport.Height);
    Group_Store(gl, GROUP_POINT, &gl.Uniforms.Point, point);
}

// Transforms and lights. Lights and clip planes are given in world space: lights are taken to view space
// here; clip planes are handed to GL with the view matrix loaded, and the program writes the eye position.
void CGLDevice::Flush_Transforms(uint32_t dirty, bool transformed)
{
    T_GLDeviceData& gl = *m_GL;
    CGLStateCache& cache = *gl.Cache;
    const D3DMATRIX& view = m_State.Transform[1];
    const D3DVIEWPORT9& vp = m_State.Viewport;
    const float w = static_cast<float>(vp.Width), h = static_cast<float>(vp.Height);

    decltype(T_VertexUniforms::Transform) transform = {};
    if (transformed) {
        // Pixel (x, y) of the render target, centres on whole coordinates, to the viewport's NDC.
        transform.Offset[0] = 2.0f / w;
        transform.Offset[1] = 2.0f / h;
        transform.Offset[2] = -1.0f + (1.0f - 2.0f * static_cast<float>(vp.X)) / w;
        transform.Offset[3] = -1.0f + (1.0f - 2.0f * static_cast<float>(vp.Y)) / h;
        for (unsigned i = 0; i < D3DMAXUSERCLIPPLANES; ++i)
            cache.Enable(GL_CLIP_PLANE0 + i, false);
    } else {
        const D3DMATRIX worldView = Matrix_Multiply(m_State.Transform[0], view);
        std::memcpy(transform.WorldView, &worldView, sizeof(transform.WorldView));
        std::memcpy(transform.Projection, &m_State.Transform[2], sizeof(transform.Projection));
        const D3DMATRIX worldViewProjection = Matrix_Multiply(worldView, m_State.Transform[2]);
        std::memcpy(transform.WorldViewProjection, &worldViewProjection, sizeof(transform.WorldViewProjection));
        NormalMatrix_Make(worldView, transform.Normal);
        // Half a pixel right and down: Direct3D 9 puts pixel centres on whole coordinates.
        transform.Offset[0] = 1.0f / w;
        transform.Offset[1] = 1.0f / h;
        const DWORD clipEnable = m_State.RenderState[D3DRS_CLIPPLANEENABLE];
        if (dirty & (DIRTY_VIEW | DIRTY_CLIPPLANES | DIRTY_RENDERSTATE)) {
            if (clipEnable)
                cache.LoadMatrix(GL_MODELVIEW, 0, &view._11);
            for (unsigned i = 0; i < D3DMAXUSERCLIPPLANES; ++i) {
                const bool on = (clipEnable >> i) & 1;
                cache.Enable(GL_CLIP_PLANE0 + i, on);
                if (on) {
                    const float* p = m_State.ClipPlane[i];
                    const GLdouble plane[4] = {p[0], p[1], p[2], p[3]};
                    glClipPlane(GL_CLIP_PLANE0 + i, plane);
                    ++cache.Calls;
                }
            }
        }
    }
    Group_Store(gl, GROUP_TRANSFORM, &gl.Uniforms.Transform, transform);

    if (transformed || !(dirty & (DIRTY_VIEW | DIRTY_LIGHTS)))
        return;
    decltype(T_VertexUniforms::Lights) lights = {};
    for (unsigned i = 0; i < m_State.LightEnabled.Count && i < GL_PROGRAM_LIGHTS; ++i) {
        const D3DLIGHT9& light = m_State.Light.at(m_State.LightEnabled.Index[i]);
        Colour_FromValue(light.Diffuse, lights.Diffuse[i]);
        Colour_FromValue(light.Specular, lights.Specular[i]);
        Colour_FromValue(light.Ambient, lights.Ambient[i]);
        const D3DVECTOR& p = light.Position;
        for (int c = 0; c < 3; ++c)
            lights.Position[i][c] = p.x * view.m[0][c] + p.y * view.m[1][c] + p.z * view.m[2][c] + view.m[3][c];
        // Direct3D's direction is where the light travels; the program wants the way towards the light.
        float d[3];
        const D3DVECTOR& dir = light.Direction;
        for (int c = 0; c < 3; ++c)
            d[c] = dir.x * view.m[0][c] + dir.y * view.m[1][c] + dir.z * view.m[2][c];
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int c = 0; c < 3; ++c)
            lights.Direction[i][c] = length > 0.0f ? -d[c] / length : 0.0f;
        lights.Attenuation[i][0] = light.Attenuation0;
        lights.Attenuation[i][1] = light.Attenuation1;
        lights.Attenuation[i][2] = light.Attenuation2;
        lights.Attenuation[i][3] = light.Range;
        lights.Spot[i][0] = std::cos(light.Theta * 0.5f);
        lights.Spot[i][1] = std::cos(light.Phi * 0.5f);
        lights.Spot[i][2] = light.Falloff;
    }
    Group_Store(gl, GROUP_LIGHTS, &gl.Uniforms.Lights, lights);
}
