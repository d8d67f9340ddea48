// Private to the OpenGL device: the GL state cache and the GL-backed buffers and textures.
#pragma once

#include "d3d9/GLProgramCache.h"
#include "d3d9/MemoryBuffer.h"
#include "d3d9/MemoryTexture.h"

#include <epoxy/gl.h>

#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>

constexpr unsigned GL_DEVICE_UNITS = D3DMAXTEXTURESTAGES;

// One cache in front of every GL state call the device makes: a call is issued only when its arguments
// differ from the last ones issued, and each issued call is counted. Bindings are kept apart so that a
// deleted GL object can be forgotten (its name may be handed out again).
class CGLStateCache {
public:
    // Keys: category in the top byte, then a texture unit or light, then a GL enum (all below 0x10000).
    enum T_Category : uint32_t { KEY_ENABLE = 1, KEY_FUNC, KEY_TEXENV, KEY_LIGHT, KEY_MATERIAL, KEY_POINT, KEY_FOG };
    static uint32_t Key(T_Category category, unsigned index, GLenum name)
    {
        return (uint32_t(category) << 24) | ((index & 0xFF) << 16) | (name & 0xFFFF);
    }
    // True (and counted) when the arguments differ from the last ones stored under key.
    bool Changed(uint32_t key, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
    bool ChangedFloats(uint32_t key, const float* v, unsigned count); // count 1..4

    void Enable(GLenum cap, bool on);
    void EnableUnit(unsigned unit, GLenum cap, bool on); // texture-unit capability (GL_TEXTURE_2D, coord replace)
    void ClientState(GLenum array, bool on);
    void ClientTexCoord(unsigned unit, bool on);
    void AttribArray(unsigned index, bool on); // generic vertex attribute array
    void UseProgram(GLuint name);
    void ActiveTexture(unsigned unit);
    void ClientActiveTexture(unsigned unit);
    void BindTexture(unsigned unit, GLuint name);
    void BindArrayBuffer(GLuint name);
    void BindElementBuffer(GLuint name);
    void MatrixMode(GLenum mode);
    void LoadMatrix(GLenum mode, unsigned unit, const float* m); // unit: texture matrices only
    void Forget_Texture(GLuint name);
    void Forget_Buffer(GLuint name);
    void Invalidate(); // forget everything (after foreign GL calls)

    unsigned Calls = 0; // GL state calls issued

private:
    std::unordered_map<uint32_t, std::array<uint32_t, 4>> m_Values;
    GLuint m_Texture[GL_DEVICE_UNITS] = {};
    GLuint m_ArrayBuffer = ~0u;
    GLuint m_ElementBuffer = ~0u;
    unsigned m_ActiveUnit = ~0u;
    unsigned m_ClientUnit = ~0u;
    GLenum m_MatrixMode = 0;
    GLuint m_Program = ~0u;
    std::array<float, 16> m_Matrix[3 + GL_DEVICE_UNITS];
    bool m_MatrixValid[3 + GL_DEVICE_UNITS] = {};
    bool m_TexturesValid = false;
};

class CGLVertexBuffer : public CMemoryVertexBuffer {
public:
    CGLVertexBuffer(std::shared_ptr<CGLStateCache> cache, UINT length, DWORD usage, DWORD fvf);
    GLuint Name = 0;

protected:
    ~CGLVertexBuffer() override;
    void Buffer_Unlocked(UINT offset, UINT size) override;

private:
    std::shared_ptr<CGLStateCache> m_Cache;
};

class CGLIndexBuffer : public CMemoryIndexBuffer {
public:
    CGLIndexBuffer(std::shared_ptr<CGLStateCache> cache, UINT length, DWORD usage, D3DFORMAT format);
    GLuint Name = 0;

protected:
    ~CGLIndexBuffer() override;
    void Buffer_Unlocked(UINT offset, UINT size) override;

private:
    std::shared_ptr<CGLStateCache> m_Cache;
};

// Texture parameters live in the GL texture object, sampler states in the Direct3D stage: the device
// applies a stage's sampler states to the texture bound there whenever they differ from Applied.
class CGLTexture : public CMemoryTexture {
public:
    CGLTexture(std::shared_ptr<CGLStateCache> cache, UINT width, UINT height, UINT levels, DWORD usage,
               D3DFORMAT format);
    GLuint Name = 0;
    std::array<GLint, 4> Applied = {0, 0, 0, 0}; // min filter, mag filter, wrap s, wrap t

protected:
    ~CGLTexture() override;
    void Texture_Unlocked(UINT level) override;

private:
    std::shared_ptr<CGLStateCache> m_Cache;
};

// Direct3D enum value -> GL enum; GL_ENUM_NONE for values the table does not hold (GL_ZERO is 0, so
// 0 cannot mean "none").
constexpr GLenum GL_ENUM_NONE = 0xFFFFFFFFu;
template <size_t N>
GLenum Table_Lookup(const GLenum (&table)[N], DWORD value)
{
    return value < N ? table[value] : GL_ENUM_NONE;
}

// Everything the OpenGL device keeps in GL terms.
struct T_GLDeviceData {
    std::shared_ptr<CGLStateCache> Cache = std::make_shared<CGLStateCache>();
    unsigned Samples = 1;
    bool Valid = false;
    GLuint DrawFbo = 0, DrawColor = 0, DrawDepth = 0; // the frame being drawn; DrawDepth is depth 24, stencil 8
    unsigned StencilBits = 0;                         // of DrawDepth, as GL reports them
    GLuint ShownFbo = 0, ShownColor = 0;              // the last presented frame
    bool Presented = false;
    void (*PresentFn)(void*) = nullptr;
    void* PresentUser = nullptr;

    bool ClipControl = false;     // depth 0..1 by glClipControl; otherwise the vertex programs map z
    bool BaseVertex = false;      // glDrawElementsBaseVertex
    unsigned Units = 1;           // fixed-function texture units used (at most 8)
    float MaxPointSize = 64.0f;   // pixels, GL's limit
    GLuint WhiteTexture = 0;      // bound on active stages without a texture: reads (1, 1, 1, 1)

    // Streaming buffers for the user-pointer draws, refilled front to back and orphaned when full.
    GLuint StreamVertices = 0, StreamIndices = 0;
    size_t StreamVertexUsed = 0, StreamIndexUsed = 0;

    // Vertex pointers as last set.
    GLuint PointerBuffer = ~0u;
    size_t PointerOffset = 0;
    UINT PointerStride = 0;
    DWORD PointerFVF = 0;
    bool PointersValid = false;
    bool LastTransformed = false;

    // The vertex stage: the program for the current key and the uniform values, versioned by group.
    CGLProgramCache Programs;
    T_VertexProgramKey Key;
    T_GLProgram* Program = nullptr;
    bool KeyValid = false;
    bool LastPoints = false;
    T_VertexUniforms Uniforms = {};
    uint32_t Versions[GROUP_COUNT] = {1, 1, 1, 1, 1, 1};
    uint32_t Changes = 1; // moves on with every version: a program that saw it needs no upload
};

// Stores a uniform group's new values; the group's version moves on only when they differ.
template <class T>
void Group_Store(T_GLDeviceData& gl, T_UniformGroup group, T* slot, const T& value)
{
    if (std::memcmp(slot, &value, sizeof(T)) != 0) {
        std::memcpy(slot, &value, sizeof(T));
        ++gl.Versions[group];
        ++gl.Changes;
    }
}

constexpr size_t GL_STREAM_VERTEX_BYTES = 4u << 20;
constexpr size_t GL_STREAM_INDEX_BYTES = 1u << 20;
