// The OpenGL device: transforms, viewport, lights, material and user clip planes of the fixed pipeline.
#include "d3d9/GLDevice.h"
#include "d3d9/GLDeviceInternal.h"
#include "d3d9/VertexFormat.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
D3DMATRIX Matrix_Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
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

// Direct3D 9 puts pixel centres on whole coordinates, GL half way between: geometry moves half a pixel
// right and down (in NDC units of 2/size). Vertically a 1/64 pixel less, so that a pixel centre exactly on
// an edge is decided as Direct3D's top-left rule does (GL counts rows from the bottom and breaks such ties
// the other way).
constexpr float PIXEL_SHIFT_X = 1.0f;
constexpr float PIXEL_SHIFT_Y = 1.0f - 2.0f / 64.0f;

uint32_t LightKey(unsigned light, GLenum name) { return CGLStateCache::Key(CGLStateCache::KEY_LIGHT, light, name); }
} // namespace

void CGLDevice::Flush_Viewport()
{
    const D3DVIEWPORT9& vp = m_State.Viewport;
    CGLStateCache& cache = *m_GL->Cache;
    const GLint y = static_cast<GLint>(Height() - vp.Y - vp.Height); // GL counts rows from the bottom
    if (cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_VIEWPORT), vp.X, static_cast<uint32_t>(y),
                      vp.Width, vp.Height))
        glViewport(static_cast<GLint>(vp.X), y, static_cast<GLsizei>(vp.Width), static_cast<GLsizei>(vp.Height));
    const float range[2] = {std::min(1.0f, std::max(0.0f, vp.MinZ)), std::min(1.0f, std::max(0.0f, vp.MaxZ))};
    if (cache.ChangedFloats(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_DEPTH_RANGE), range, 2))
        glDepthRange(range[0], range[1]);
}

// Material colours come from the vertex where Direct3D's material sources say so and the vertex has that
// colour; GL can track one material colour (or ambient and diffuse together) from the vertex colour.
void CGLDevice::Flush_Lighting(const T_VertexLayout& layout)
{
    CGLStateCache& cache = *m_GL->Cache;
    const DWORD* rs = m_State.RenderState;
    const bool lighting = rs[D3DRS_LIGHTING] && !layout.Transformed;
    cache.Enable(GL_LIGHTING, lighting);
    if (!lighting) {
        cache.Enable(GL_COLOR_MATERIAL, false);
        return;
    }
    float ambient[4];
    Colour_FromARGB(rs[D3DRS_AMBIENT], ambient);
    if (cache.ChangedFloats(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_LIGHT_MODEL_AMBIENT), ambient, 4))
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    if (cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_LIGHT_MODEL_LOCAL_VIEWER),
                      rs[D3DRS_LOCALVIEWER] != 0))
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? 1 : 0);

    const bool vertexColour = rs[D3DRS_COLORVERTEX] != 0;
    auto fromDiffuse = [&](D3DRENDERSTATETYPE source) {
        if (!vertexColour)
            return false;
        if (rs[source] == D3DMCS_COLOR2 && layout.Specular >= 0)
            Backend_Unsupported("material colour from the specular vertex colour");
        return rs[source] == D3DMCS_COLOR1 && layout.Diffuse >= 0;
    };
    const bool diffuse = fromDiffuse(D3DRS_DIFFUSEMATERIALSOURCE);
    const bool ambientSrc = fromDiffuse(D3DRS_AMBIENTMATERIALSOURCE);
    const bool specular = fromDiffuse(D3DRS_SPECULARMATERIALSOURCE);
    const bool emissive = fromDiffuse(D3DRS_EMISSIVEMATERIALSOURCE);
    GLenum track = 0;
    if (diffuse && ambientSrc)
        track = GL_AMBIENT_AND_DIFFUSE;
    else if (diffuse)
        track = GL_DIFFUSE;
    else if (ambientSrc)
        track = GL_AMBIENT;
    else if (emissive)
        track = GL_EMISSION;
    else if (specular)
        track = GL_SPECULAR;
    if (int(diffuse || ambientSrc) + int(emissive) + int(specular) > 1)
        Backend_Unsupported("several material colours from the vertex colour");

    // The material is set with colour tracking off: tracking overwrites the tracked colour.
    cache.Enable(GL_COLOR_MATERIAL, false);
    const D3DMATERIAL9& m = m_State.Material;
    float c[4];
    Colour_FromValue(m.Diffuse, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    Colour_FromValue(m.Ambient, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    Colour_FromValue(m.Emissive, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    const float none[4] = {0, 0, 0, 0};
    Colour_FromValue(m.Specular, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rs[D3DRS_SPECULARENABLE] ? c : none);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(128.0f, std::max(0.0f, m.Power)));
    cache.Calls += 5;
    if (track) {
        if (cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_COLOR_MATERIAL_PARAMETER), track))
            glColorMaterial(GL_FRONT_AND_BACK, track);
        cache.Enable(GL_COLOR_MATERIAL, true);
    }
}

// Lights and clip planes are given in world space: GL takes them through the modelview matrix current at
// the call, so they are (re)specified with the view matrix loaded whenever the view or they change.
void CGLDevice::Flush_Transforms(uint32_t dirty, bool transformed)
{
    CGLStateCache& cache = *m_GL->Cache;
    const D3DMATRIX& world = m_State.Transform[0];
    const D3DMATRIX& view = m_State.Transform[1];
    const D3DVIEWPORT9& vp = m_State.Viewport;

    if (transformed) {
        // XYZRHW: x, y are pixels of the render target and z is the depth 0..1 (1/w is not used).
        D3DMATRIX p = Matrix_Identity();
        p._11 = 2.0f / static_cast<float>(vp.Width);
        p._22 = -2.0f / static_cast<float>(vp.Height);
        p._41 = -1.0f - 2.0f * static_cast<float>(vp.X) / static_cast<float>(vp.Width);
        p._42 = 1.0f + 2.0f * static_cast<float>(vp.Y) / static_cast<float>(vp.Height);
        if (!m_GL->ClipControl) {
            p._33 = 2.0f;
            p._43 = -1.0f;
        }
        p._41 += PIXEL_SHIFT_X / static_cast<float>(vp.Width);
        p._42 -= PIXEL_SHIFT_Y / static_cast<float>(vp.Height);
        const D3DMATRIX identity = Matrix_Identity();
        cache.LoadMatrix(GL_MODELVIEW, 0, &identity._11);
        cache.LoadMatrix(GL_PROJECTION, 0, &p._11);
        for (unsigned i = 0; i < D3DMAXUSERCLIPPLANES; ++i)
            cache.Enable(GL_CLIP_PLANE0 + i, false);
        return;
    }

    const DWORD clipEnable = m_State.RenderState[D3DRS_CLIPPLANEENABLE];
    if (dirty & (DIRTY_VIEW | DIRTY_LIGHTS | DIRTY_CLIPPLANES | DIRTY_RENDERSTATE)) {
        cache.LoadMatrix(GL_MODELVIEW, 0, &view._11);
        for (unsigned i = 0; i < D3D9_MAX_LIGHTS; ++i) {
            const bool on = m_State.LightEnabled[i] != 0;
            const GLenum id = GL_LIGHT0 + i;
            cache.Enable(id, on);
            if (!on)
                continue;
            const D3DLIGHT9& light = m_State.Light[i];
            float c[4];
            Colour_FromValue(light.Diffuse, c);
            if (cache.ChangedFloats(LightKey(i, GL_DIFFUSE), c, 4))
                glLightfv(id, GL_DIFFUSE, c);
            Colour_FromValue(light.Ambient, c);
            if (cache.ChangedFloats(LightKey(i, GL_AMBIENT), c, 4))
                glLightfv(id, GL_AMBIENT, c);
            Colour_FromValue(light.Specular, c);
            if (cache.ChangedFloats(LightKey(i, GL_SPECULAR), c, 4))
                glLightfv(id, GL_SPECULAR, c);
            // Direct3D's direction is where the light travels; GL wants the way towards the light.
            const bool directional = light.Type == D3DLIGHT_DIRECTIONAL;
            const float position[4] = {directional ? -light.Direction.x : light.Position.x,
                                       directional ? -light.Direction.y : light.Position.y,
                                       directional ? -light.Direction.z : light.Position.z, directional ? 0.0f : 1.0f};
            glLightfv(id, GL_POSITION, position);
            const float attenuation[3] = {directional ? 1.0f : light.Attenuation0, directional ? 0.0f : light.Attenuation1,
                                          directional ? 0.0f : light.Attenuation2};
            if (cache.ChangedFloats(LightKey(i, GL_CONSTANT_ATTENUATION), attenuation, 3)) {
                glLightf(id, GL_CONSTANT_ATTENUATION, attenuation[0]);
                glLightf(id, GL_LINEAR_ATTENUATION, attenuation[1]);
                glLightf(id, GL_QUADRATIC_ATTENUATION, attenuation[2]);
            }
            float cutoff = 180.0f;
            if (light.Type == D3DLIGHT_SPOT) {
                const float direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
                glLightfv(id, GL_SPOT_DIRECTION, direction);
                cutoff = std::min(90.0f, light.Phi * 0.5f * 57.29578f);
                Backend_Unsupported("spot light inner cone (Theta), drawn with GL's cone exponent");
            }
            if (cache.ChangedFloats(LightKey(i, GL_SPOT_CUTOFF), &cutoff, 1)) {
                glLightf(id, GL_SPOT_CUTOFF, cutoff);
                glLightf(id, GL_SPOT_EXPONENT, light.Type == D3DLIGHT_SPOT ? std::max(0.0f, light.Falloff) : 0.0f);
            }
            if (!directional && light.Range > 0.0f && light.Range < 1e18f)
                Backend_Unsupported("light range cut-off");
            cache.Calls += light.Type == D3DLIGHT_SPOT ? 2 : 1;
        }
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
    const D3DMATRIX worldView = Matrix_Multiply(world, view);
    cache.LoadMatrix(GL_MODELVIEW, 0, &worldView._11);

    // Depth 0..1: clip control keeps Direct3D's projection as it is; otherwise z' = 2z - w. Then the half
    // pixel that puts Direct3D 9's pixel centres on whole coordinates.
    D3DMATRIX p = m_State.Transform[2];
    for (int i = 0; i < 4; ++i) {
        if (!m_GL->ClipControl)
            p.m[i][2] = 2.0f * p.m[i][2] - p.m[i][3];
        p.m[i][0] += p.m[i][3] * PIXEL_SHIFT_X / static_cast<float>(vp.Width);
        p.m[i][1] -= p.m[i][3] * PIXEL_SHIFT_Y / static_cast<float>(vp.Height);
    }
    cache.LoadMatrix(GL_PROJECTION, 0, &p._11);
}
