// The recording device: a complete Direct3D 9 device without any drawing, for engine unit tests.
#pragma once

#include "d3d9/DeviceBase.h"
#include "d3d9/VertexFormat.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// One device call as the engine made it.
struct T_DeviceCall {
    std::string Name;               // the method, e.g. "SetRenderState"
    std::vector<uint64_t> Args;     // integer arguments in order; pointers as addresses, floats as their bits
    HRESULT Result = D3D_OK;        // what the device returned
    std::vector<BYTE> Data;         // the record a pointer argument points to (matrix, light, material, plane,
                                    // viewport, clear rectangles); for draws the vertices the draw read
    std::vector<BYTE> IndexData;    // indexed draws: the indices the draw read
    DWORD FVF = 0;                  // draws: vertex format of Data
    UINT Stride = 0;                // draws: bytes from one vertex in Data to the next
    UINT IndexSize = 0;             // indexed draws: 2 or 4 bytes
    std::shared_ptr<const T_DeviceState> State; // draws and Clear: the device state at the call

    // Data as a record (zeroed when Data is shorter than T).
    template <class T>
    T DataAs() const
    {
        T value{};
        if (Data.size() >= sizeof(T))
            std::memcpy(&value, Data.data(), sizeof(T));
        return value;
    }
    // Draws. Vertex 0 of Data is the draw's first vertex (DrawPrimitive: startVertex; indexed draws: the
    // vertex index 0 refers to), so Index(i) addresses Data directly. Out-of-range requests give zeros.
    size_t VertexCount() const;
    D3DVECTOR Position(size_t vertex) const;
    D3DCOLOR Diffuse(size_t vertex) const;
    float TexCoord(size_t vertex, unsigned set, unsigned component) const;
    size_t IndexCount() const;
    UINT Index(size_t i) const;
};

// Keeps the full state (answering every Get), holds buffers and textures in memory (Lock gives the real
// bytes) and logs every device call, redundant ones included. Draws check their buffers and ranges as the
// OpenGL device does and copy the vertices and indices they read into the call record.
class CRecordingDevice : public CDeviceBase {
public:
    explicit CRecordingDevice(unsigned width = 800, unsigned height = 600);

    // ---- the log
    const std::vector<T_DeviceCall>& Calls() const { return m_Calls; }
    size_t Count(const char* name) const;                          // calls of that method
    const T_DeviceCall* Last(const char* name) const;              // newest call of that method, or null
    std::vector<const T_DeviceCall*> Find(const char* name) const; // all calls of that method, oldest first
    std::vector<const T_DeviceCall*> Draws() const;                // every Draw*Primitive* call
    void ClearLog() { m_Calls.clear(); }
    unsigned Presents() const { return m_Presents; }
    bool InScene() const { return m_InScene; }

    // ---- current state (out-of-range arguments give 0, null or the identity)
    DWORD RenderState(D3DRENDERSTATETYPE state) const;
    float RenderStateFloat(D3DRENDERSTATETYPE state) const { return D3D_BitsFloat(RenderState(state)); }
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;
    D3DMATRIX Transform(D3DTRANSFORMSTATETYPE type) const;
    IDirect3DBaseTexture9* BoundTexture(DWORD stage) const;
    IDirect3DVertexBuffer9* Stream() const { return m_State.Stream; }
    UINT StreamOffset() const { return m_State.StreamOffset; }
    UINT StreamStride() const { return m_State.StreamStride; }
    IDirect3DIndexBuffer9* BoundIndices() const { return m_State.Indices; }
    DWORD FVF() const { return m_State.FVF; }
    D3DLIGHT9 Light(DWORD index) const;
    bool LightEnabled(DWORD index) const;
    const D3DMATERIAL9& Material() const { return m_State.Material; }
    const float* ClipPlane(DWORD index) const; // 4 floats; null out of range
    const D3DVIEWPORT9& Viewport() const { return m_State.Viewport; }

    // ---- IDirect3DDevice9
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
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices, UINT primitiveCount,
                                   const void* indexData, D3DFORMAT indexFormat, const void* vertexData,
                                   UINT vertexStride) override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const RGNDATA* dirtyRegion) override;

private:
    T_DeviceCall& Call_Log(const char* name, std::initializer_list<uint64_t> args, HRESULT result);
    template <class T>
    T_DeviceCall& Call_LogRecord(const char* name, std::initializer_list<uint64_t> args, HRESULT result,
                                 const T* record);
    void Call_AttachState(T_DeviceCall* call);

    std::vector<T_DeviceCall> m_Calls;
    std::shared_ptr<const T_DeviceState> m_Snapshot;
    size_t m_SnapshotChanges = ~size_t(0);
    unsigned m_Presents = 0;
    bool m_InScene = false;
};
