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

// Point lists are drawn as GL point sprites whatever D3DRS_POINTSPRITEENABLE says: a sprite is the exact
// square of the point's size that Direct3D draws (GL rounds the size of other wide points); the coordinate
// replacement on the units follows the state. Mesa replaces the texture coordinates of every primitive
// while GL_POINT_SPRITE is on with replacement, so it is on for point draws only.
void Sprites_ForPrimitive(CGLStateCache& cache, D3DPRIMITIVETYPE type)
{
    cache.Enable(GL_POINT_SPRITE, type == D3DPT_POINTLIST);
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

bool CGLDevice::Draw_Prepare(T_VertexLayout* layout, D3DPRIMITIVETYPE type)
{
    T_GLDeviceData& gl = *m_GL;
    if (!gl.Valid || !VertexLayout_FromFVF(m_State.FVF, layout))
        return false;
    uint32_t dirty = m_Dirty;
    m_Dirty = 0;
    if (layout->Transformed != gl.LastTransformed) {
        gl.LastTransformed = layout->Transformed;
        dirty |= DIRTY_WORLD | DIRTY_VIEW | DIRTY_PROJECTION | DIRTY_LIGHTS | DIRTY_RENDERSTATE;
    }
    const bool points = type == D3DPT_POINTLIST;
    if (points != gl.LastPoints) {
        gl.LastPoints = points;
        dirty |= DIRTY_VERTEXFORMAT;
    }
    if (dirty & DIRTY_VIEWPORT)
        Flush_Viewport();
    if (dirty & (DIRTY_RENDERSTATE | DIRTY_VIEWPORT))
        Flush_RenderStates();
    if (dirty & (DIRTY_RENDERSTATE | DIRTY_MATERIAL | DIRTY_VIEWPORT))
        Flush_Material();
    if (dirty & (DIRTY_WORLD | DIRTY_VIEW | DIRTY_PROJECTION | DIRTY_LIGHTS | DIRTY_CLIPPLANES | DIRTY_RENDERSTATE |
                 DIRTY_VIEWPORT))
        Flush_Transforms(dirty, layout->Transformed);
    if (dirty & (DIRTY_STAGES | DIRTY_TEXTURES | DIRTY_SAMPLERS | DIRTY_TEXTURE_TRANSFORM | DIRTY_RENDERSTATE))
        Flush_Stages();
    if (dirty & (DIRTY_RENDERSTATE | DIRTY_LIGHTS | DIRTY_VERTEXFORMAT | DIRTY_STAGES | DIRTY_TEXTURE_TRANSFORM |
                 DIRTY_PROJECTION))
        Flush_VertexKey(*layout, points);
    if (dirty & DIRTY_VERTEXFORMAT)
        gl.PointersValid = false;
    if (!gl.Program)
        return false; // reported when it failed to build
    gl.Programs.Uniforms_Upload(gl.Program, gl.Uniforms, gl.Versions, gl.Changes, gl.Cache.get());
    return true;
}

// Conventional arrays for position, normal, diffuse colour and coordinate set n on texture unit n; the
// specular colour and the point size go to generic attributes.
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
    // XYZRHW: four floats, the fourth 1/w.
    glVertexPointer(layout.Transformed ? 4 : 3, GL_FLOAT, s, Offset_Pointer(offset));
    ++cache.Calls;
    cache.ClientState(GL_NORMAL_ARRAY, layout.Normal >= 0);
    if (layout.Normal >= 0) {
        glNormalPointer(GL_FLOAT, s, Offset_Pointer(offset + static_cast<size_t>(layout.Normal)));
        ++cache.Calls;
    }
    // 0xAARRGGBB in memory is B, G, R, A.
    cache.ClientState(GL_COLOR_ARRAY, layout.Diffuse >= 0);
    if (layout.Diffuse >= 0) {
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, s, Offset_Pointer(offset + static_cast<size_t>(layout.Diffuse)));
        ++cache.Calls;
    }
    cache.AttribArray(GL_ATTRIBUTE_SPECULAR, layout.Specular >= 0);
    if (layout.Specular >= 0) {
        glVertexAttribPointer(GL_ATTRIBUTE_SPECULAR, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s,
                              Offset_Pointer(offset + static_cast<size_t>(layout.Specular)));
        ++cache.Calls;
    }
    cache.AttribArray(GL_ATTRIBUTE_POINTSIZE, layout.PointSize >= 0);
    if (layout.PointSize >= 0) {
        glVertexAttribPointer(GL_ATTRIBUTE_POINTSIZE, 1, GL_FLOAT, GL_FALSE, s,
                              Offset_Pointer(offset + static_cast<size_t>(layout.PointSize)));
        ++cache.Calls;
    }
    for (unsigned set = 0; set < gl.Units; ++set) {
        const bool has = set < layout.TexCount;
        cache.ClientTexCoord(set, has);
        if (has) {
            cache.ClientActiveTexture(set);
            glTexCoordPointer(static_cast<GLint>(layout.TexSize[set]), GL_FLOAT, s,
                              Offset_Pointer(offset + layout.TexOffset[set]));
            ++cache.Calls;
        }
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
    Sprites_ForPrimitive(*m_GL->Cache, type);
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
    Sprites_ForPrimitive(*m_GL->Cache, type);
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
    Sprites_ForPrimitive(*m_GL->Cache, type);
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
    Sprites_ForPrimitive(*m_GL->Cache, type);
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
