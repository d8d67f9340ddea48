// State keeping shared by the recording and the OpenGL device: every Set/Get call, bindings, resource creation.
#pragma once

#include "d3d9/DeviceInterface.h"
#include "d3d9/DeviceState.h"
#include "d3d9/MemoryBuffer.h"
#include "d3d9/MemoryTexture.h"

#include <cstddef>
#include <set>
#include <string>

// Holds the Direct3D 9 state with its initial values and answers every Get from it. Out-of-range states,
// stages, indices and null pointers are refused with D3DERR_INVALIDCALL and change nothing. Bound textures
// and buffers are referenced (AddRef) while bound, as Direct3D 9 does, and released by the destructor.
// Created with a reference count of 1; Release deletes the device when it reaches 0.
class CDeviceBase : public CDeviceInterface {
public:
    CDeviceBase(unsigned width, unsigned height);
    ~CDeviceBase() override;
    CDeviceBase(const CDeviceBase&) = delete;
    CDeviceBase& operator=(const CDeviceBase&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, BOOL enable) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* material) override;
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD index, float* plane) override;
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* viewport) override;

    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override;
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* fvf) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* buffer) override;

    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* shared) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;

    const T_DeviceState& State() const { return m_State; }
    size_t StateChanges() const { return m_StateChanges; } // Set calls that changed a stored value
    unsigned Width() const { return m_Width; }             // back buffer, pixels
    unsigned Height() const { return m_Height; }

protected:
    // Resource factories: the OpenGL device returns its GL-backed kinds. Arguments are already checked.
    virtual CMemoryVertexBuffer* VertexBuffer_New(UINT length, DWORD usage, DWORD fvf);
    virtual CMemoryIndexBuffer* IndexBuffer_New(UINT length, DWORD usage, D3DFORMAT format);
    virtual CMemoryTexture* Texture_New(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format);

    // Checks a draw from the bound stream (and index buffer): buffers bound, stride non-zero, every vertex
    // read lies inside the stream, the index range inside the index buffer and every index it holds, plus
    // baseVertex, inside the stream. D3DERR_INVALIDCALL otherwise.
    HRESULT Draw_CheckStream(UINT firstVertex, UINT vertexCount) const;
    HRESULT Draw_CheckIndexed(INT baseVertex, UINT startIndex, UINT indexCount) const;

    // Reports what this backend cannot do, once per distinct message, on stderr.
    void Backend_Unsupported(const std::string& what);

    T_DeviceState m_State;
    uint32_t m_Dirty = DIRTY_ALL; // T_DirtyBits changed since the backend last applied them

private:
    bool State_Store(DWORD* slot, DWORD value, uint32_t dirty);

    unsigned m_Width;
    unsigned m_Height;
    DWORD m_RefCount = 1;
    size_t m_StateChanges = 0;
    std::set<std::string> m_Reported;
};
