// The OpenGL device: applying state before a draw, vertex arrays, the streaming buffers and the draws.
#include "d3d9/GLDevice.h"
#include "d3d9/GLDeviceInternal.h"
#include "d3d9/VertexFormat.h"

#include <algorithm>
#include <cstdio>

namespace {
const GLenum TABLE_PRIMITIVE[] = {GL_ENUM_NONE, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

const void* Offset_Pointer(size_t offset) { return reinterpret_cast<const void*>(offset); }

GLenum Index_Type(UINT size) { return size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT; }

// Direct3D ignores D3DRS_POINTSPRITEENABLE for lines and triangles, but Mesa's fixed-function path replaces
// the texture coordinates of every primitive while GL_POINT_SPRITE is on with coordinate replacement: a
// textured strip drawn after a sprite pass would sample one texel. Sprites are on for point draws only.
void Sprites_ForPrimitive(CGLStateCache& cache, D3DPRIMITIVETYPE type, DWORD spriteState)
{
    cache.Enable(GL_POINT_SPRITE, type == D3DPT_POINTLIST && spriteState != 0);
}

// The layout of the current vertex format. One the device cannot lay out refuses the draw with a line
// on stderr, written once while the same format keeps being refused (a draw every frame would flood it).
bool Layout_ForDraw(DWORD fvf, T_VertexLayout* layout)
{
    static bool refused = false;
    static DWORD lastRefused = 0;
    if (VertexLayout_FromFVF(fvf, layout))
        return true;
    if (!refused || fvf != lastRefused)
        std::fprintf(stderr, "d3d9: draw refused, vertex format 0x%X has no OpenGL layout\n",
                     static_cast<unsigned>(fvf));
    refused = true;
    lastRefused = fvf;
    return false;
}
} // namespace

// Sprites only for point lists: Mesa replaces the coordinates of other primitives too while GL_POINT_SPRITE
// is on, where Direct3D leaves them alone.
bool CGLDevice::Draw_Prepare(T_VertexLayout* layout, D3DPRIMITIVETYPE type)
{
    T_GLDeviceData& gl = *m_GL;
    if (!gl.Valid || !VertexLayout_FromFVF(m_State.FVF, layout))
        return false;
    uint32_t dirty = m_Dirty;
    m_Dirty = 0;
    if (layout->Transformed != gl.LastTransformed) {
        gl.LastTransformed = layout->Transformed;
        dirty |= DIRTY_WORLD | DIRTY_VIEW | DIRTY_PROJECTION | DIRTY_RENDERSTATE;
    }
    if (dirty & DIRTY_VIEWPORT)
        Flush_Viewport();
    if (dirty & (DIRTY_RENDERSTATE | DIRTY_VIEWPORT))
        Flush_RenderStates();
    if (dirty & (DIRTY_RENDERSTATE | DIRTY_MATERIAL | DIRTY_VERTEXFORMAT | DIRTY_LIGHTS))
        Flush_Lighting(*layout);
    if (dirty & (DIRTY_WORLD | DIRTY_VIEW | DIRTY_PROJECTION | DIRTY_LIGHTS | DIRTY_CLIPPLANES | DIRTY_RENDERSTATE |
                 DIRTY_VIEWPORT))
        Flush_Transforms(dirty, layout->Transformed);
    if (dirty & (DIRTY_STAGES | DIRTY_TEXTURES | DIRTY_SAMPLERS | DIRTY_TEXTURE_TRANSFORM | DIRTY_RENDERSTATE |
                 DIRTY_VERTEXFORMAT))
        Flush_Stages(*layout);
    if (dirty & (DIRTY_STAGES | DIRTY_VERTEXFORMAT))
        gl.PointersValid = false; // the coordinate set a stage reads may have changed
    gl.Cache->Enable(GL_POINT_SPRITE, type == D3DPT_POINTLIST && m_State.RenderState[D3DRS_POINTSPRITEENABLE]);
    return true;
}

void CGLDevice::Draw_Pointers(const T_VertexLayout& layout, unsigned buffer, size_t offset, UINT stride)
{
    T_GLDeviceData& gl = *m_GL;
    if (gl.PointersValid && gl.PointerBuffer == buffer && gl.PointerOffset == offset && gl.PointerStride == stride &&
        gl.PointerFVF == m_State.FVF)
        return;
    gl.PointersValid = true;
    gl.PointerBuffer = buffer;
    gl.PointerOffset = offset;
    gl.PointerStride = stride;
    gl.PointerFVF = m_State.FVF;
    CGLStateCache& cache = *gl.Cache;
    const GLsizei s = static_cast<GLsizei>(stride);
    cache.BindArrayBuffer(buffer);
    cache.ClientState(GL_VERTEX_ARRAY, true);
    glVertexPointer(3, GL_FLOAT, s, Offset_Pointer(offset));
    ++cache.Calls;
    cache.ClientState(GL_NORMAL_ARRAY, layout.Normal >= 0);
    if (layout.Normal >= 0) {
        glNormalPointer(GL_FLOAT, s, Offset_Pointer(offset + static_cast<size_t>(layout.Normal)));
        ++cache.Calls;
    }
    cache.ClientState(GL_COLOR_ARRAY, layout.Diffuse >= 0);
    if (layout.Diffuse >= 0) {
        // 0xAARRGGBB in memory is B, G, R, A.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, s, Offset_Pointer(offset + static_cast<size_t>(layout.Diffuse)));
        ++cache.Calls;
    } else if (cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_CURRENT_COLOR), 1)) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f); // no vertex colour: white
    }
    // GL's current colour is undefined after a colour array was used: mark it so white is set again.
    if (layout.Diffuse >= 0)
        cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, 0, GL_CURRENT_COLOR), 0);
    for (unsigned unit = 0; unit < gl.Units; ++unit) {
        const DWORD set = m_State.StageState[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        const bool has = set < layout.TexCount;
        cache.ClientTexCoord(unit, has);
        if (has) {
            cache.ClientActiveTexture(unit);
            glTexCoordPointer(static_cast<GLint>(layout.TexSize[set]), GL_FLOAT, s,
                              Offset_Pointer(offset + layout.TexOffset[set]));
            ++cache.Calls;
        } else if (cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, unit, GL_CURRENT_TEXTURE_COORDS), 1)) {
            glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.0f, 0.0f, 0.0f, 1.0f);
        }
        if (has)
            cache.Changed(CGLStateCache::Key(CGLStateCache::KEY_FUNC, unit, GL_CURRENT_TEXTURE_COORDS), 0);
    }
}

// Appends to a streaming buffer at a multiple of align; orphans the storage when it is full (the driver
// keeps the old storage for draws still in flight). Returns the byte offset written.
size_t CGLDevice::Stream_Write(unsigned* buffer, bool element, const void* data, size_t bytes, size_t align)
{
    T_GLDeviceData& gl = *m_GL;
    const GLenum target = element ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    size_t& used = element ? gl.StreamIndexUsed : gl.StreamVertexUsed;
    const size_t capacity = std::max(element ? GL_STREAM_INDEX_BYTES : GL_STREAM_VERTEX_BYTES, bytes);
    if (element)
        gl.Cache->BindElementBuffer(*buffer);
    else
        gl.Cache->BindArrayBuffer(*buffer);
    size_t offset = (used + align - 1) / align * align;
    if (offset + bytes > capacity || bytes > (element ? GL_STREAM_INDEX_BYTES : GL_STREAM_VERTEX_BYTES)) {
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        offset = 0;
    }
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    used = offset + bytes;
    if (bytes > (element ? GL_STREAM_INDEX_BYTES : GL_STREAM_VERTEX_BYTES))
        used = capacity; // an oversized draw: start over next time with the normal size
    return offset;
}

HRESULT CGLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const UINT count = Primitive_VertexCount(type, primitiveCount);
    if (count == 0 || FAILED(Draw_CheckStream(startVertex, count)))
        return D3DERR_INVALIDCALL;
    T_VertexLayout layout;
    if (!Layout_ForDraw(m_State.FVF, &layout))
        return D3DERR_INVALIDCALL;
    if (!Draw_Prepare(&layout, type))
        return D3D_OK;
    Sprites_ForPrimitive(*m_GL->Cache, type, m_State.RenderState[D3DRS_POINTSPRITEENABLE]);
    auto* vb = static_cast<CGLVertexBuffer*>(static_cast<CMemoryVertexBuffer*>(m_State.Stream));
    Draw_Pointers(layout, vb->Name, m_State.StreamOffset, m_State.StreamStride);
    glDrawArrays(Table_Lookup(TABLE_PRIMITIVE, type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    return D3D_OK;
}

HRESULT CGLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT /*minVertexIndex*/,
                                        UINT /*numVertices*/, UINT startIndex, UINT primitiveCount)
{
    const UINT count = Primitive_VertexCount(type, primitiveCount);
    if (count == 0 || FAILED(Draw_CheckIndexed(baseVertexIndex, startIndex, count)))
        return D3DERR_INVALIDCALL;
    T_VertexLayout layout;
    if (!Layout_ForDraw(m_State.FVF, &layout))
        return D3DERR_INVALIDCALL;
    if (!Draw_Prepare(&layout, type))
        return D3D_OK;
    Sprites_ForPrimitive(*m_GL->Cache, type, m_State.RenderState[D3DRS_POINTSPRITEENABLE]);
    auto* vb = static_cast<CGLVertexBuffer*>(static_cast<CMemoryVertexBuffer*>(m_State.Stream));
    auto* ib = static_cast<CGLIndexBuffer*>(static_cast<CMemoryIndexBuffer*>(m_State.Indices));
    const UINT size = ib->IndexSize();
    const bool shift = baseVertexIndex != 0 && !m_GL->BaseVertex;
    Draw_Pointers(layout, vb->Name,
                  m_State.StreamOffset + (shift ? static_cast<size_t>(baseVertexIndex) * m_State.StreamStride : 0),
                  m_State.StreamStride);
    m_GL->Cache->BindElementBuffer(ib->Name);
    const void* indices = Offset_Pointer(static_cast<size_t>(startIndex) * size);
    if (baseVertexIndex != 0 && !shift)
        glDrawElementsBaseVertex(Table_Lookup(TABLE_PRIMITIVE, type), static_cast<GLsizei>(count), Index_Type(size),
                                 indices, baseVertexIndex);
    else
        glDrawElements(Table_Lookup(TABLE_PRIMITIVE, type), static_cast<GLsizei>(count), Index_Type(size), indices);
    return D3D_OK;
}

HRESULT CGLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                   UINT vertexStride)
{
    const UINT count = Primitive_VertexCount(type, primitiveCount);
    T_VertexLayout layout;
    if (count == 0 || !vertexData || !Layout_ForDraw(m_State.FVF, &layout) || vertexStride < layout.Stride)
        return D3DERR_INVALIDCALL;
    if (!Draw_Prepare(&layout, type))
        return D3D_OK;
    Sprites_ForPrimitive(*m_GL->Cache, type, m_State.RenderState[D3DRS_POINTSPRITEENABLE]);
    const size_t bytes = static_cast<size_t>(count - 1) * vertexStride + layout.Stride;
    const size_t offset = Stream_Write(&m_GL->StreamVertices, false, vertexData, bytes, vertexStride);
    Draw_Pointers(layout, m_GL->StreamVertices, 0, vertexStride);
    glDrawArrays(Table_Lookup(TABLE_PRIMITIVE, type), static_cast<GLint>(offset / vertexStride),
                 static_cast<GLsizei>(count));
    return D3D_OK;
}

HRESULT CGLDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                          UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                          const void* vertexData, UINT vertexStride)
{
    const UINT count = Primitive_VertexCount(type, primitiveCount);
    const UINT size = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    const UINT vertices = minVertexIndex + numVertices;
    T_VertexLayout layout;
    if (count == 0 || !indexData || !vertexData || numVertices == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) ||
        !Layout_ForDraw(m_State.FVF, &layout) || vertexStride < layout.Stride ||
        Indices_Max(indexData, size, count) >= vertices)
        return D3DERR_INVALIDCALL;
    if (!Draw_Prepare(&layout, type))
        return D3D_OK;
    Sprites_ForPrimitive(*m_GL->Cache, type, m_State.RenderState[D3DRS_POINTSPRITEENABLE]);
    const size_t bytes = static_cast<size_t>(vertices - 1) * vertexStride + layout.Stride;
    const size_t offset = Stream_Write(&m_GL->StreamVertices, false, vertexData, bytes, vertexStride);
    const size_t indexOffset =
        Stream_Write(&m_GL->StreamIndices, true, indexData, static_cast<size_t>(count) * size, size);
    const GLenum mode = Table_Lookup(TABLE_PRIMITIVE, type);
    if (m_GL->BaseVertex) {
        Draw_Pointers(layout, m_GL->StreamVertices, 0, vertexStride);
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), Index_Type(size), Offset_Pointer(indexOffset),
                                 static_cast<GLint>(offset / vertexStride));
    } else {
        Draw_Pointers(layout, m_GL->StreamVertices, offset, vertexStride);
        glDrawElements(mode, static_cast<GLsizei>(count), Index_Type(size), Offset_Pointer(indexOffset));
    }
    return D3D_OK;
}
