// The OpenGL device: framebuffers, frame begin/end, clear, present and read-back, resource creation.
#include "d3d9/GLDevice.h"
#include "d3d9/GLDeviceInternal.h"

#include <algorithm>
#include <cstdio>

namespace {
GLuint Renderbuffer_Make(GLenum format, unsigned width, unsigned height, unsigned samples)
{
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), format,
                                         static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    return name;
}

bool Framebuffer_Make(GLuint* fbo, GLuint color, GLuint depth)
{
    glGenFramebuffers(1, fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (depth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool GL_Has(int version, const char* extension) { return epoxy_gl_version() >= version || epoxy_has_gl_extension(extension); }
} // namespace

CGLDevice::CGLDevice(unsigned width, unsigned height, unsigned samples)
    : CDeviceBase(width, height), m_GL(std::make_unique<T_GLDeviceData>())
{
    T_GLDeviceData& gl = *m_GL;
    if (width == 0 || height == 0 || !GL_Has(30, "GL_ARB_framebuffer_object")) {
        std::fprintf(stderr, "d3d9: OpenGL device needs a current context with framebuffer objects\n");
        return;
    }
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    gl.Samples = std::max(1u, std::min(samples, static_cast<unsigned>(std::max(1, maxSamples))));
    gl.DrawColor = Renderbuffer_Make(GL_RGBA8, width, height, gl.Samples);
    gl.DrawDepth = Renderbuffer_Make(GL_DEPTH24_STENCIL8, width, height, gl.Samples);
    gl.ShownColor = Renderbuffer_Make(GL_RGBA8, width, height, 1);
    gl.Valid = Framebuffer_Make(&gl.ShownFbo, gl.ShownColor, 0) && Framebuffer_Make(&gl.DrawFbo, gl.DrawColor, gl.DrawDepth);
    if (!gl.Valid)
        std::fprintf(stderr, "d3d9: frame buffer of %ux%u with %u samples is incomplete\n", width, height, gl.Samples);
    GLint stencilBits = 0;
    if (gl.Valid)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    gl.StencilBits = static_cast<unsigned>(std::max(0, stencilBits));

    gl.ClipControl = GL_Has(45, "GL_ARB_clip_control");
    if (gl.ClipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    gl.BaseVertex = GL_Has(32, "GL_ARB_draw_elements_base_vertex");
    if (GL_Has(32, "GL_EXT_provoking_vertex"))
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION); // flat shading takes the first vertex, as Direct3D does
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    gl.Units = std::min<unsigned>(GL_DEVICE_UNITS, static_cast<unsigned>(std::max(1, units)));
    GLfloat pointRange[2] = {1.0f, 64.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointRange);
    gl.MaxPointSize = pointRange[1];
    // Direct3D 9 runtimes start POINTSIZE_MAX at the device's largest point, not at the documented 64:
    // a sprite asked for at 160 pixels is drawn at 160 there.
    CDeviceBase::SetRenderState(D3DRS_POINTSIZE_MAX, D3D_FloatBits(gl.MaxPointSize));

    glGenBuffers(1, &gl.StreamVertices);
    gl.Cache->BindArrayBuffer(gl.StreamVertices);
    glBufferData(GL_ARRAY_BUFFER, GL_STREAM_VERTEX_BYTES, nullptr, GL_STREAM_DRAW);
    glGenBuffers(1, &gl.StreamIndices);
    gl.Cache->BindElementBuffer(gl.StreamIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GL_STREAM_INDEX_BYTES, nullptr, GL_STREAM_DRAW);

    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &gl.WhiteTexture);
    gl.Cache->BindTexture(0, gl.WhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Fixed settings: Direct3D's conventions that no render state changes. The frame is drawn with its top
    // row first (row 0 at GL's y = 0), so GL breaks ties of pixel centres on edges by Direct3D's top-left
    // rule; clockwise on screen is then counter-clockwise in GL's window coordinates.
    glFrontFace(GL_CCW);
    glHint(GL_FOG_HINT, GL_NICEST);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT); // the sprite's top row is its low GL y
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.DrawFbo);
    Flush_Viewport();
}

CGLDevice::~CGLDevice()
{
    // Unbind everything first: bound resources are released by the base destructor after this body.
    for (DWORD stage = 0; stage < D3DMAXTEXTURESTAGES; ++stage)
        CDeviceBase::SetTexture(stage, nullptr);
    CDeviceBase::SetStreamSource(0, nullptr, 0, 0);
    CDeviceBase::SetIndices(nullptr);
    T_GLDeviceData& gl = *m_GL;
    const GLuint buffers[2] = {gl.StreamVertices, gl.StreamIndices};
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &gl.WhiteTexture);
    const GLuint fbos[2] = {gl.DrawFbo, gl.ShownFbo};
    glDeleteFramebuffers(2, fbos);
    const GLuint rbs[3] = {gl.DrawColor, gl.DrawDepth, gl.ShownColor};
    glDeleteRenderbuffers(3, rbs);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool CGLDevice::IsValid() const { return m_GL->Valid; }
unsigned CGLDevice::StencilBits() const { return m_GL->StencilBits; }
unsigned CGLDevice::Samples() const { return m_GL->Samples; }
unsigned CGLDevice::GLCallCount() const { return m_GL->Cache->Calls; }

void CGLDevice::InvalidateCache()
{
    m_GL->Cache->Invalidate();
    m_GL->PointersValid = false;
    m_Dirty = DIRTY_ALL;
    glBindFramebuffer(GL_FRAMEBUFFER, m_GL->DrawFbo);
}

void CGLDevice::SetPresentCallback(void (*fn)(void* user), void* user)
{
    m_GL->PresentFn = fn;
    m_GL->PresentUser = user;
}

CMemoryVertexBuffer* CGLDevice::VertexBuffer_New(UINT length, DWORD usage, DWORD fvf)
{
    return new CGLVertexBuffer(m_GL->Cache, length, usage, fvf);
}

CMemoryIndexBuffer* CGLDevice::IndexBuffer_New(UINT length, DWORD usage, D3DFORMAT format)
{
    return new CGLIndexBuffer(m_GL->Cache, length, usage, format);
}

CMemoryTexture* CGLDevice::Texture_New(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format)
{
    return new CGLTexture(m_GL->Cache, width, height, levels, usage, format);
}

HRESULT CGLDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if ((count > 0 && !rects) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    if (!m_GL->Valid)
        return D3D_OK;
    CGLStateCache& cache = *m_GL->Cache;
    if (m_Dirty & DIRTY_VIEWPORT) {
        Flush_Viewport();
        m_Dirty &= ~DIRTY_VIEWPORT;
    }
    // Direct3D clears ignore the write masks and stay inside the viewport.
    if (cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_COLOR_WRITEMASK), 1, 1, 1, 1))
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_DEPTH_WRITEMASK), 1))
        glDepthMask(GL_TRUE);
    m_Dirty |= DIRTY_RENDERSTATE;
    cache.Enable(GL_SCISSOR_TEST, true);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                     (color >> 24) / 255.0f);
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        mask |= GL_DEPTH_BUFFER_BIT;
        glClearDepth(std::min(1.0f, std::max(0.0f, z)));
    }
    if (flags & D3DCLEAR_STENCIL) {
        mask |= GL_STENCIL_BUFFER_BIT;
        if (cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_STENCIL_WRITEMASK), 0xFFFFFFFFu))
            glStencilMask(0xFFFFFFFFu);
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    const D3DVIEWPORT9& vp = m_State.Viewport;
    const D3DRECT whole = {static_cast<int32_t>(vp.X), static_cast<int32_t>(vp.Y),
                           static_cast<int32_t>(vp.X + vp.Width), static_cast<int32_t>(vp.Y + vp.Height)};
    for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
        const D3DRECT r = count ? rects[i] : whole;
        const int32_t x1 = std::max(r.x1, whole.x1), y1 = std::max(r.y1, whole.y1);
        const int32_t x2 = std::min(r.x2, whole.x2), y2 = std::min(r.y2, whole.y2);
        if (x1 >= x2 || y1 >= y2)
            continue;
        glScissor(x1, y1, x2 - x1, y2 - y1);
        glClear(mask);
    }
    cache.Enable(GL_SCISSOR_TEST, false);
    return D3D_OK;
}

HRESULT CGLDevice::BeginScene() { return D3D_OK; }
HRESULT CGLDevice::EndScene() { return D3D_OK; }

void CGLDevice::Frame_Resolve()
{
    T_GLDeviceData& gl = *m_GL;
    const GLint w = static_cast<GLint>(Width()), h = static_cast<GLint>(Height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.DrawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.ShownFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

HRESULT CGLDevice::Present(const RECT*, const RECT*, HWND, const RGNDATA*)
{
    T_GLDeviceData& gl = *m_GL;
    if (!gl.Valid)
        return D3D_OK;
    // Scissoring would clip the blits.
    gl.Cache->Enable(GL_SCISSOR_TEST, false);
    Frame_Resolve();
    gl.Presented = true;
    if (gl.PresentFn) {
        const GLint w = static_cast<GLint>(Width()), h = static_cast<GLint>(Height());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.ShownFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST); // top row first -> GL's top
        gl.PresentFn(gl.PresentUser);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, gl.DrawFbo);
    return D3D_OK;
}

bool CGLDevice::ReadPixels(uint32_t* argb)
{
    T_GLDeviceData& gl = *m_GL;
    if (!gl.Valid || !argb)
        return false;
    gl.Cache->Enable(GL_SCISSOR_TEST, false);
    if (!gl.Presented)
        Frame_Resolve();
    const unsigned w = Width(), h = Height();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.ShownFbo);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.DrawFbo); // rows come top row first, as drawn
    return true;
}
