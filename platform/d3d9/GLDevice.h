// The OpenGL device: Direct3D 9 fixed-function rendering on an OpenGL 2.1 compatibility context.
#pragma once

#include "d3d9/DeviceBase.h"

#include <memory>

struct T_GLDeviceData;
struct T_VertexLayout;

// Renders into its own framebuffer object of width x height pixels (multisampled when samples > 1), so
// drawing and read-back behave the same on and off screen. Needs a current GL context (2.1 compatibility
// or later with framebuffer objects) from construction until destruction, and for every resource it
// creates until that is released. Check IsValid after construction: false when the framebuffer could not
// be made (the device then draws nothing and ReadPixels fails). One device per context at a time: the
// device assumes it alone sets the GL state (see InvalidateCache).
//
// Present copies the frame to the "presented" image that ReadPixels returns; with a present callback set it
// also blits the frame to the default framebuffer and calls the callback (where the caller swaps buffers).
class CGLDevice : public CDeviceBase {
public:
    CGLDevice(unsigned width, unsigned height, unsigned samples);
    ~CGLDevice() override;

    bool IsValid() const;
    unsigned Samples() const; // as created, 1 for none
    unsigned StencilBits() const; // of the depth-stencil buffer (D24S8: 8); 0 when the device is not valid
    void SetPresentCallback(void (*fn)(void* user), void* user);
    // width * height pixels 0xAARRGGBB, top row first: the last presented frame, or before any Present the
    // frame being drawn. False when the device is not valid or argb is null.
    bool ReadPixels(uint32_t* argb);
    unsigned GLCallCount() const; // GL state calls issued so far (draws and uploads not counted)
    // Forget what the GL state cache knows, after GL calls made by others on this context.
    void InvalidateCache();

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices, UINT primitiveCount,
                                   const void* indexData, D3DFORMAT indexFormat, const void* vertexData,
                                   UINT vertexStride) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const RGNDATA* dirtyRegion) override;

protected:
    CMemoryVertexBuffer* VertexBuffer_New(UINT length, DWORD usage, DWORD fvf) override;
    CMemoryIndexBuffer* IndexBuffer_New(UINT length, DWORD usage, D3DFORMAT format) override;
    CMemoryTexture* Texture_New(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format) override;

private:
    // GLDevice_State.cpp: render states that map onto GL state one by one.
    void Flush_RenderStates();
    // GLDevice_FixedFunction.cpp: the vertex program's key and uniforms, viewport, clip planes, fog.
    void Flush_VertexKey(const T_VertexLayout& layout, bool points);
    void Flush_Material();
    void Flush_Transforms(uint32_t dirty, bool transformed);
    void Flush_Viewport();
    // GLDevice_Stages.cpp: texture stages, samplers and texture matrices.
    void Flush_Stages();
    // GLDevice_Draw.cpp: state and vertex arrays before a draw.
    bool Draw_Prepare(T_VertexLayout* layout, D3DPRIMITIVETYPE type);
    void Draw_Pointers(const T_VertexLayout& layout, unsigned buffer, size_t offset, UINT stride);
    size_t Stream_Write(unsigned* buffer, bool element, const void* data, size_t bytes, size_t align);
    void Frame_Resolve();

    std::unique_ptr<T_GLDeviceData> m_GL;
};
