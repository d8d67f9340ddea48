// The OpenGL device: texture stages as GL texture-environment combiners, samplers, texture matrices.
#include "d3d9/GLDevice.h"
#include "d3d9/GLDeviceInternal.h"

#include <cstring>
#include <string>

namespace {
const GLenum TABLE_WRAP[] = {GL_ENUM_NONE, GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER};

uint32_t EnvKey(unsigned unit, GLenum name) { return CGLStateCache::Key(CGLStateCache::KEY_TEXENV, unit, name); }

void Env_Set(CGLStateCache& cache, unsigned unit, GLenum name, GLint value)
{
    if (cache.Changed(EnvKey(unit, name), static_cast<uint32_t>(value))) {
        cache.ActiveTexture(unit);
        glTexEnvi(GL_TEXTURE_ENV, name, value);
    }
}

} // namespace

void CGLDevice::Flush_Stages()
{
    CGLStateCache& cache = *m_GL->Cache;
    const bool sprites = m_State.RenderState[D3DRS_POINTSPRITEENABLE] != 0;
    float factor[4];
    const D3DCOLOR tf = m_State.RenderState[D3DRS_TEXTUREFACTOR];
    factor[0] = ((tf >> 16) & 0xFF) / 255.0f;
    factor[1] = ((tf >> 8) & 0xFF) / 255.0f;
    factor[2] = (tf & 0xFF) / 255.0f;
    factor[3] = (tf >> 24) / 255.0f;

    decltype(T_VertexUniforms::Texture) matrices;
    std::memcpy(matrices.Matrix, &m_State.Transform[3], sizeof(matrices.Matrix));
    Group_Store(*m_GL, GROUP_TEXTURE, &m_GL->Uniforms.Texture, matrices);

    bool ended = false;
    for (unsigned unit = 0; unit < GL_DEVICE_UNITS; ++unit) {
        const DWORD* stage = m_State.StageState[unit];
        ended = ended || stage[D3DTSS_COLOROP] == D3DTOP_DISABLE;
        if (!ended && unit >= m_GL->Units) {
            Backend_Unsupported("texture stage " + std::to_string(unit) + " (GL has " + std::to_string(m_GL->Units) +
                                " units)");
            ended = true;
        }
        if (ended) {
            if (unit < m_GL->Units)
                cache.EnableUnit(unit, GL_TEXTURE_2D, false);
            continue;
        }
        // A stage without a texture reads opaque white.
        auto* texture = static_cast<CGLTexture*>(static_cast<CMemoryTexture*>(m_State.Texture[unit]));
        cache.EnableUnit(unit, GL_TEXTURE_2D, true);
        cache.BindTexture(unit, texture ? texture->Name : m_GL->WhiteTexture);
        if (texture) {
            const DWORD* samp = m_State.SamplerState[unit];
            const bool linearMin = samp[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
            GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
            if (texture->Levels.size() > 1 && samp[D3DSAMP_MIPFILTER] != D3DTEXF_NONE) {
                const bool linearMip = samp[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR;
                minFilter = linearMin ? (linearMip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                      : (linearMip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
            }
            const GLint magFilter = samp[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
            GLint wrap[2];
            for (int axis = 0; axis < 2; ++axis) {
                const DWORD address = samp[axis == 0 ? D3DSAMP_ADDRESSU : D3DSAMP_ADDRESSV];
                const GLenum mode = Table_Lookup(TABLE_WRAP, address);
                wrap[axis] = static_cast<GLint>(mode);
                if (mode == GL_ENUM_NONE) {
                    Backend_Unsupported("texture address mode " + std::to_string(address));
                    wrap[axis] = GL_REPEAT;
                }
            }
            const std::array<GLint, 4> want = {minFilter, magFilter, wrap[0], wrap[1]};
            if (texture->Applied != want) {
                cache.ActiveTexture(unit);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap[0]);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap[1]);
                cache.Calls += 4;
                texture->Applied = want;
            }
        }

        Env_Set(cache, unit, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        for (int alpha = 0; alpha < 2; ++alpha) {
            DWORD op = stage[alpha ? D3DTSS_ALPHAOP : D3DTSS_COLOROP];
            DWORD arg[3] = {stage[alpha ? D3DTSS_ALPHAARG1 : D3DTSS_COLORARG1],
                            stage[alpha ? D3DTSS_ALPHAARG2 : D3DTSS_COLORARG2], D3DTA_CURRENT};
            // An alpha DISABLE on an enabled stage passes the current alpha on. A stage without a texture
            // passes the current colour (alpha) on where its operation reads the texture: its texture
            // reads as opaque white for MODULATE, and vertex alpha survives SELECTARG1(TEXTURE).
            const bool arg1Texture = (arg[0] & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
            const bool arg2Texture = (arg[1] & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
            const bool readsTexture = op == D3DTOP_SELECTARG1   ? arg1Texture
                                      : op == D3DTOP_SELECTARG2 ? arg2Texture
                                                                : arg1Texture || arg2Texture || op == D3DTOP_BLENDTEXTUREALPHA;
            if (op == D3DTOP_DISABLE || (!texture && readsTexture)) {
                op = D3DTOP_SELECTARG1;
                arg[0] = D3DTA_CURRENT;
            }
            GLenum mode = GL_MODULATE;
            GLint scale = 1;
            switch (op) {
            case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
            case D3DTOP_SELECTARG2:
                mode = GL_REPLACE;
                arg[0] = arg[1];
                break;
            case D3DTOP_MODULATE: break;
            case D3DTOP_MODULATE2X: scale = 2; break;
            case D3DTOP_MODULATE4X: scale = 4; break;
            case D3DTOP_ADD: mode = GL_ADD; break;
            case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
            case D3DTOP_ADDSIGNED2X:
                mode = GL_ADD_SIGNED;
                scale = 2;
                break;
            case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
            case D3DTOP_BLENDDIFFUSEALPHA:
            case D3DTOP_BLENDTEXTUREALPHA:
            case D3DTOP_BLENDFACTORALPHA:
            case D3DTOP_BLENDCURRENTALPHA: {
                static const DWORD WEIGHT[] = {D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0, D3DTA_CURRENT};
                mode = GL_INTERPOLATE;
                arg[2] = WEIGHT[op - D3DTOP_BLENDDIFFUSEALPHA] | D3DTA_ALPHAREPLICATE;
                break;
            }
            default:
                Backend_Unsupported("texture operation " + std::to_string(op) + ", drawn as MODULATE");
                break;
            }
            Env_Set(cache, unit, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, static_cast<GLint>(mode));
            Env_Set(cache, unit, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
            const int sources = mode == GL_REPLACE ? 1 : mode == GL_INTERPOLATE ? 3 : 2;
            for (int i = 0; i < sources; ++i) {
                GLenum source = GL_PREVIOUS;
                switch (arg[i] & D3DTA_SELECTMASK) {
                case D3DTA_DIFFUSE: source = GL_PRIMARY_COLOR; break;
                case D3DTA_CURRENT: source = GL_PREVIOUS; break;
                case D3DTA_TEXTURE: source = GL_TEXTURE; break;
                case D3DTA_TFACTOR: source = GL_CONSTANT; break;
                default:
                    Backend_Unsupported("texture argument " + std::to_string(arg[i] & D3DTA_SELECTMASK) +
                                        ", read as the current colour");
                    break;
                }
                const bool complement = (arg[i] & D3DTA_COMPLEMENT) != 0;
                const bool replicate = alpha || (arg[i] & D3DTA_ALPHAREPLICATE);
                const GLenum operand = replicate ? (complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA)
                                                 : (complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR);
                Env_Set(cache, unit, (alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB) + i, static_cast<GLint>(source));
                Env_Set(cache, unit, (alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB) + i, static_cast<GLint>(operand));
            }
        }
        if (cache.ChangedFloats(EnvKey(unit, GL_TEXTURE_ENV_COLOR), factor, 4)) {
            cache.ActiveTexture(unit);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        }
        cache.EnableUnit(unit, GL_COORD_REPLACE, sprites);
        if (stage[D3DTSS_TEXCOORDINDEX] >> 16)
            Backend_Unsupported("generated texture coordinates (TEXCOORDINDEX " +
                                std::to_string(stage[D3DTSS_TEXCOORDINDEX]) + ")");
    }
}
