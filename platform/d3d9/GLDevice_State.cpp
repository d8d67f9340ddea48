// The OpenGL device: render states that map one to one onto GL state (depth, blending, alpha test,
// culling, fill, write masks, specular sum), through bounds-checked translation tables.
#include "d3d9/GLDevice.h"
#include "d3d9/GLDeviceInternal.h"

#include <algorithm>
#include <string>

namespace {
const GLenum TABLE_COMPARE[] = {GL_ENUM_NONE, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum TABLE_BLEND_FACTOR[] = {GL_ENUM_NONE,
                                  GL_ZERO,
                                  GL_ONE,
                                  GL_SRC_COLOR,
                                  GL_ONE_MINUS_SRC_COLOR,
                                  GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_ALPHA,
                                  GL_DST_ALPHA,
                                  GL_ONE_MINUS_DST_ALPHA,
                                  GL_DST_COLOR,
                                  GL_ONE_MINUS_DST_COLOR,
                                  GL_SRC_ALPHA_SATURATE};
const GLenum TABLE_BLEND_EQUATION[] = {GL_ENUM_NONE, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
const GLenum TABLE_POLYGON_MODE[] = {GL_ENUM_NONE, GL_POINT, GL_LINE, GL_FILL};
// D3DSTENCILOP: the saturating ops are GL's plain ones, the wrapping ones GL's _WRAP.
const GLenum TABLE_STENCIL_OP[] = {GL_ENUM_NONE, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

uint32_t Func(GLenum name) { return CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, name); }
} // namespace

void CGLDevice::Flush_RenderStates()
{
    CGLStateCache& cache = *m_GL->Cache;
    const DWORD* rs = m_State.RenderState;
    // Out-of-range values are reported once and drawn with the Direct3D default.
    auto lookup = [&](const auto& table, D3DRENDERSTATETYPE state, GLenum fallback) {
        const GLenum value = Table_Lookup(table, rs[state]);
        if (value == GL_ENUM_NONE)
            Backend_Unsupported("render state " + std::to_string(state) + " = " + std::to_string(rs[state]));
        return value != GL_ENUM_NONE ? value : fallback;
    };

    // Depth: ZENABLE FALSE turns off writes too, as GL's depth test does.
    if (rs[D3DRS_ZENABLE] > D3DZB_TRUE)
        Backend_Unsupported("w-buffering (ZENABLE " + std::to_string(rs[D3DRS_ZENABLE]) + ")");
    cache.Enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    const GLenum depthFunc = lookup(TABLE_COMPARE, D3DRS_ZFUNC, GL_LEQUAL);
    if (cache.Changed(Func(GL_DEPTH_FUNC), depthFunc))
        glDepthFunc(depthFunc);
    if (cache.Changed(Func(GL_DEPTH_WRITEMASK), rs[D3DRS_ZWRITEENABLE] != 0))
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);

    // Alpha test against ALPHAREF 0..255.
    cache.Enable(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0);
    if (rs[D3DRS_ALPHATESTENABLE]) {
        const GLenum alphaFunc = lookup(TABLE_COMPARE, D3DRS_ALPHAFUNC, GL_ALWAYS);
        const DWORD ref = std::min<DWORD>(rs[D3DRS_ALPHAREF], 255);
        if (cache.Changed(Func(GL_ALPHA_TEST_FUNC), alphaFunc, ref))
            glAlphaFunc(alphaFunc, static_cast<float>(ref) / 255.0f);
    }

    // Blending.
    cache.Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        const GLenum src = lookup(TABLE_BLEND_FACTOR, D3DRS_SRCBLEND, GL_ONE);
        const GLenum dst = lookup(TABLE_BLEND_FACTOR, D3DRS_DESTBLEND, GL_ZERO);
        if (cache.Changed(Func(GL_BLEND_SRC), src, dst))
            glBlendFunc(src, dst);
        const GLenum op = lookup(TABLE_BLEND_EQUATION, D3DRS_BLENDOP, GL_FUNC_ADD);
        if (cache.Changed(Func(GL_BLEND_EQUATION), op))
            glBlendEquation(op);
    }

    // Culling: front faces are clockwise on screen; D3DCULL_CCW removes the counter-clockwise ones.
    const DWORD cull = rs[D3DRS_CULLMODE];
    if (cull < D3DCULL_NONE || cull > D3DCULL_CCW)
        Backend_Unsupported("render state CULLMODE = " + std::to_string(cull));
    cache.Enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
        const GLenum face = cull == D3DCULL_CCW ? GL_BACK : GL_FRONT;
        if (cache.Changed(Func(GL_CULL_FACE_MODE), face))
            glCullFace(face);
    }

    const GLenum polygonMode = lookup(TABLE_POLYGON_MODE, D3DRS_FILLMODE, GL_FILL);
    if (cache.Changed(Func(GL_POLYGON_MODE), polygonMode))
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    const GLenum shade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH;
    if (cache.Changed(Func(GL_SHADE_MODEL), shade))
        glShadeModel(shade);

    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    if (cache.Changed(Func(GL_COLOR_WRITEMASK), mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1))
        glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);

    cache.Enable(GL_DITHER, rs[D3DRS_DITHERENABLE] != 0);
    cache.Enable(GL_MULTISAMPLE, rs[D3DRS_MULTISAMPLEANTIALIAS] != 0);
    // Stencil: ZENABLE FALSE counts as a passed depth test, in both APIs. The write mask also guards
    // Clear, which sets its own (Direct3D clears ignore it).
    cache.Enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0);
    if (rs[D3DRS_STENCILENABLE]) {
        const GLenum func = lookup(TABLE_COMPARE, D3DRS_STENCILFUNC, GL_ALWAYS);
        const GLint ref = static_cast<GLint>(std::min<DWORD>(rs[D3DRS_STENCILREF], 255));
        if (cache.Changed(Func(GL_STENCIL_FUNC), func, static_cast<uint32_t>(ref), rs[D3DRS_STENCILMASK]))
            glStencilFunc(func, ref, rs[D3DRS_STENCILMASK]);
        const GLenum fail = lookup(TABLE_STENCIL_OP, D3DRS_STENCILFAIL, GL_KEEP);
        const GLenum zfail = lookup(TABLE_STENCIL_OP, D3DRS_STENCILZFAIL, GL_KEEP);
        const GLenum pass = lookup(TABLE_STENCIL_OP, D3DRS_STENCILPASS, GL_KEEP);
        if (cache.Changed(Func(GL_STENCIL_FAIL), fail, zfail, pass))
            glStencilOp(fail, zfail, pass);
        if (cache.Changed(Func(GL_STENCIL_WRITEMASK), rs[D3DRS_STENCILWRITEMASK]))
            glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    }
    if (rs[D3DRS_SCISSORTESTENABLE])
        Backend_Unsupported("scissor test");
    if (!rs[D3DRS_CLIPPING])
        Backend_Unsupported("turning clipping off");

    // The specular colour is added after the texture stages when SPECULARENABLE is on, lit or not; the
    // vertex programs write the point size.
    cache.Enable(GL_COLOR_SUM, rs[D3DRS_SPECULARENABLE] != 0);
    cache.Enable(GL_VERTEX_PROGRAM_POINT_SIZE, true);
}
