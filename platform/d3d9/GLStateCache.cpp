// The OpenGL device's state cache and its GL-backed buffers and textures.
#include "d3d9/GLDeviceInternal.h"

#include <cstring>

// ---- state cache -------------------------------------------------------------------------------------

bool CGLStateCache::Changed(uint32_t key, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const std::array<uint32_t, 4> value = {a, b, c, d};
    auto found = m_Values.find(key);
    if (found != m_Values.end() && found->second == value)
        return false;
    m_Values[key] = value;
    ++Calls;
    return true;
}

bool CGLStateCache::ChangedFloats(uint32_t key, const float* v, unsigned count)
{
    uint32_t bits[4] = {};
    std::memcpy(bits, v, 4 * (count < 4 ? count : 4));
    return Changed(key, bits[0], bits[1], bits[2], bits[3]);
}

void CGLStateCache::Enable(GLenum cap, bool on)
{
    if (Changed(Key(KEY_ENABLE, 0xFF, cap), on)) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
}

void CGLStateCache::EnableUnit(unsigned unit, GLenum cap, bool on)
{
    if (Changed(Key(KEY_ENABLE, unit, cap), on)) {
        ActiveTexture(unit);
        if (cap == GL_COORD_REPLACE)
            glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, on ? GL_TRUE : GL_FALSE);
        else if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
}

void CGLStateCache::ClientState(GLenum array, bool on)
{
    if (Changed(Key(KEY_ENABLE, 0xFE, array), on)) {
        if (on)
            glEnableClientState(array);
        else
            glDisableClientState(array);
    }
}

void CGLStateCache::ClientTexCoord(unsigned unit, bool on)
{
    if (Changed(Key(KEY_ENABLE, unit, GL_TEXTURE_COORD_ARRAY), on)) {
        ClientActiveTexture(unit);
        if (on)
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        else
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void CGLStateCache::AttribArray(unsigned index, bool on)
{
    if (Changed(Key(KEY_ENABLE, 0xFD, index), on)) {
        if (on)
            glEnableVertexAttribArray(index);
        else
            glDisableVertexAttribArray(index);
    }
}

void CGLStateCache::UseProgram(GLuint name)
{
    if (m_Program != name) {
        m_Program = name;
        glUseProgram(name);
        ++Calls;
    }
}

void CGLStateCache::ActiveTexture(unsigned unit)
{
    if (m_ActiveUnit != unit) {
        m_ActiveUnit = unit;
        glActiveTexture(GL_TEXTURE0 + unit);
        ++Calls;
    }
}

void CGLStateCache::ClientActiveTexture(unsigned unit)
{
    if (m_ClientUnit != unit) {
        m_ClientUnit = unit;
        glClientActiveTexture(GL_TEXTURE0 + unit);
        ++Calls;
    }
}

void CGLStateCache::BindTexture(unsigned unit, GLuint name)
{
    if (!m_TexturesValid) {
        for (GLuint& t : m_Texture)
            t = ~0u;
        m_TexturesValid = true;
    }
    if (unit < GL_DEVICE_UNITS && m_Texture[unit] != name) {
        m_Texture[unit] = name;
        ActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, name);
        ++Calls;
    }
}

void CGLStateCache::BindArrayBuffer(GLuint name)
{
    if (m_ArrayBuffer != name) {
        m_ArrayBuffer = name;
        glBindBuffer(GL_ARRAY_BUFFER, name);
        ++Calls;
    }
}

void CGLStateCache::BindElementBuffer(GLuint name)
{
    if (m_ElementBuffer != name) {
        m_ElementBuffer = name;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
        ++Calls;
    }
}

void CGLStateCache::MatrixMode(GLenum mode)
{
    if (m_MatrixMode != mode) {
        m_MatrixMode = mode;
        glMatrixMode(mode);
        ++Calls;
    }
}

void CGLStateCache::LoadMatrix(GLenum mode, unsigned unit, const float* m)
{
    const unsigned slot = mode == GL_MODELVIEW ? 0 : mode == GL_PROJECTION ? 1 : 3 + (unit % GL_DEVICE_UNITS);
    if (m_MatrixValid[slot] && std::memcmp(m_Matrix[slot].data(), m, 16 * sizeof(float)) == 0)
        return;
    std::memcpy(m_Matrix[slot].data(), m, 16 * sizeof(float));
    m_MatrixValid[slot] = true;
    if (mode == GL_TEXTURE)
        ActiveTexture(unit);
    MatrixMode(mode);
    glLoadMatrixf(m);
    ++Calls;
}

void CGLStateCache::Forget_Texture(GLuint name)
{
    for (GLuint& t : m_Texture)
        if (t == name)
            t = ~0u;
}

void CGLStateCache::Forget_Buffer(GLuint name)
{
    if (m_ArrayBuffer == name)
        m_ArrayBuffer = ~0u;
    if (m_ElementBuffer == name)
        m_ElementBuffer = ~0u;
}

void CGLStateCache::Invalidate()
{
    m_Values.clear();
    m_TexturesValid = false;
    m_ArrayBuffer = m_ElementBuffer = ~0u;
    m_ActiveUnit = m_ClientUnit = ~0u;
    m_MatrixMode = 0;
    m_Program = ~0u;
    for (bool& valid : m_MatrixValid)
        valid = false;
}

// ---- buffers -----------------------------------------------------------------------------------------

namespace {
GLuint Buffer_Create(CGLStateCache& cache, bool element, UINT length, DWORD usage)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    if (element)
        cache.BindElementBuffer(name);
    else
        cache.BindArrayBuffer(name);
    glBufferData(element ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, length, nullptr,
                 (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    return name;
}

// A lock of the whole buffer replaces the GL storage (the driver need not wait for draws still using it).
void Buffer_Upload(bool element, const std::vector<BYTE>& data, UINT offset, UINT size, DWORD usage)
{
    const GLenum target = element ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    if (offset == 0 && size == data.size())
        glBufferData(target, size, data.data(), (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    else
        glBufferSubData(target, offset, size, data.data() + offset);
}
} // namespace

CGLVertexBuffer::CGLVertexBuffer(std::shared_ptr<CGLStateCache> cache, UINT length, DWORD usage, DWORD fvf)
    : CMemoryVertexBuffer(length, usage, fvf), m_Cache(std::move(cache))
{
    Name = Buffer_Create(*m_Cache, false, length, usage);
}

CGLVertexBuffer::~CGLVertexBuffer()
{
    m_Cache->Forget_Buffer(Name);
    glDeleteBuffers(1, &Name);
}

void CGLVertexBuffer::Buffer_Unlocked(UINT offset, UINT size)
{
    m_Cache->BindArrayBuffer(Name);
    Buffer_Upload(false, Data, offset, size, Usage);
}

CGLIndexBuffer::CGLIndexBuffer(std::shared_ptr<CGLStateCache> cache, UINT length, DWORD usage, D3DFORMAT format)
    : CMemoryIndexBuffer(length, usage, format), m_Cache(std::move(cache))
{
    Name = Buffer_Create(*m_Cache, true, length, usage);
}

CGLIndexBuffer::~CGLIndexBuffer()
{
    m_Cache->Forget_Buffer(Name);
    glDeleteBuffers(1, &Name);
}

void CGLIndexBuffer::Buffer_Unlocked(UINT offset, UINT size)
{
    m_Cache->BindElementBuffer(Name);
    Buffer_Upload(true, Data, offset, size, Usage);
}

// ---- textures ----------------------------------------------------------------------------------------

CGLTexture::CGLTexture(std::shared_ptr<CGLStateCache> cache, UINT width, UINT height, UINT levels, DWORD usage,
                       D3DFORMAT format)
    : CMemoryTexture(width, height, levels, usage, format), m_Cache(std::move(cache))
{
    glGenTextures(1, &Name);
    m_Cache->BindTexture(0, Name);
    const GLint internal = format == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;
    for (UINT level = 0; level < Levels.size(); ++level)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), internal, static_cast<GLsizei>(LevelWidth(level)),
                     static_cast<GLsizei>(LevelHeight(level)), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     Levels[level].data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(Levels.size()) - 1);
}

CGLTexture::~CGLTexture()
{
    m_Cache->Forget_Texture(Name);
    glDeleteTextures(1, &Name);
}

void CGLTexture::Texture_Unlocked(UINT level)
{
    m_Cache->BindTexture(0, Name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(LevelWidth(level)),
                    static_cast<GLsizei>(LevelHeight(level)), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    Levels[level].data());
    // The chain below level 0 follows level 0 unless the caller fills it itself afterwards.
    if (level == 0 && Levels.size() > 1)
        glGenerateMipmap(GL_TEXTURE_2D);
}
