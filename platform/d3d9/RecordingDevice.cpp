// The recording device: state, in-memory resources and the call log.
#include "d3d9/RecordingDevice.h"

#include <algorithm>

namespace {
// Widens through uintptr_t so that 32- and 64-bit builds both log a pointer as one uint64_t; null
// becomes 0. The number identifies an object but keeps no reference to it, so an address may turn
// up again for a new object once the old one is freed.
uint64_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Copies count vertices of stride bytes from base, at most available bytes (the last vertex may end
// before its full stride).
void Vertices_Copy(T_DeviceCall* call, const BYTE* base, size_t available, size_t count, UINT stride, DWORD fvf)
{
    // Three vertices of stride 32 with a 24-byte format give available = 2 * 32 + 24 = 88, less
    // than 3 * 32 = 96, so 88 bytes are copied and nothing past the last vertex is read.
    // VertexCount rounds up to get 3 back from those 88 bytes.
    call->Data.assign(base, base + std::min(available, count * stride));
    call->Stride = stride;
    call->FVF = fvf;
}

void Indices_Copy(T_DeviceCall* call, const void* indices, UINT indexSize, size_t count)
{
    // The caller must have checked the range first, since count * indexSize bytes are read without
    // a limit here.
    const auto* bytes = static_cast<const BYTE*>(indices);
    call->IndexData.assign(bytes, bytes + count * indexSize);
    call->IndexSize = indexSize;
}

// Stride stays 0 in records of other calls and in draws that were refused, so both fail here and
// the typed readers answer with zeros.
bool Layout_Of(const T_DeviceCall& call, T_VertexLayout* layout)
{
    return call.Stride > 0 && VertexLayout_FromFVF(call.FVF, layout);
}

// Reads a T at a byte offset inside a vertex, or a zeroed T when it would run past Data. The test
// is on the bytes really copied and not on VertexCount, because the last vertex may be cut short
// after its described elements.
template <class T>
T Vertex_Read(const T_DeviceCall& call, size_t vertex, size_t offset)
{
    T value{};
    const size_t at = vertex * call.Stride + offset;
    if (call.Stride > 0 && at + sizeof(T) <= call.Data.size())
        std::memcpy(&value, call.Data.data() + at, sizeof(T));
    return value;
}
} // namespace

// ---- T_DeviceCall ------------------------------------------------------------------------------------

size_t T_DeviceCall::VertexCount() const { return Stride > 0 ? (Data.size() + Stride - 1) / Stride : 0; }

// Needs no layout: XYZ and XYZRHW both start with x, y, z at offset 0. The fourth float of a
// transformed vertex is not returned.
D3DVECTOR T_DeviceCall::Position(size_t vertex) const { return Vertex_Read<D3DVECTOR>(*this, vertex, 0); }

D3DCOLOR T_DeviceCall::Diffuse(size_t vertex) const
{
    T_VertexLayout layout;
    // An offset of -1 means the format has no diffuse element, so it must be caught before the
    // cast to size_t. The 0 returned then looks the same as a stored colour of 0.
    if (!Layout_Of(*this, &layout) || layout.Diffuse < 0)
        return 0;
    return Vertex_Read<D3DCOLOR>(*this, vertex, static_cast<size_t>(layout.Diffuse));
}

float T_DeviceCall::TexCoord(size_t vertex, unsigned set, unsigned component) const
{
    T_VertexLayout layout;
    // The set is tested against TexCount before it indexes TexSize. For XYZ, diffuse and one
    // two-float set, the set starts at 12 + 4 = 16, so component 1 is read at byte 20 and
    // component 2 gives 0.
    if (!Layout_Of(*this, &layout) || set >= layout.TexCount || component >= layout.TexSize[set])
        return 0.0f;
    return Vertex_Read<float>(*this, vertex, layout.TexOffset[set] + 4 * component);
}

size_t T_DeviceCall::IndexCount() const { return IndexSize > 0 ? IndexData.size() / IndexSize : 0; }

UINT T_DeviceCall::Index(size_t i) const
{
    // Also covers records without indices, where IndexSize is 0 and IndexCount therefore 0.
    if (i >= IndexCount())
        return 0;
    if (IndexSize == 4) {
        // Copied with memcpy because IndexData is a plain byte array; 16-bit indices are widened
        // to UINT on return.
        uint32_t v;
        std::memcpy(&v, IndexData.data() + 4 * i, 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, IndexData.data() + 2 * i, 2);
    return v;
}

// ---- log ---------------------------------------------------------------------------------------------

CRecordingDevice::CRecordingDevice(unsigned width, unsigned height) : CDeviceBase(width, height) {}

// Appends one record and returns it so that the caller can add data or state. The reference, like
// the pointers from Last, Find and Draws, holds only until the next logged call, which may move
// the vector's storage, or until ClearLog.
T_DeviceCall& CRecordingDevice::Call_Log(const char* name, std::initializer_list<uint64_t> args, HRESULT result)
{
    m_Calls.emplace_back();
    T_DeviceCall& call = m_Calls.back();
    call.Name = name;
    call.Args = args;
    call.Result = result;
    return call;
}

// Logs a call together with a copy of the structure its pointer argument refers to, so the record
// survives when the caller reuses or frees its own. The copy is made whatever the result, so a
// refused call still shows what was passed.
template <class T>
T_DeviceCall& CRecordingDevice::Call_LogRecord(const char* name, std::initializer_list<uint64_t> args,
                                               HRESULT result, const T* record)
{
    T_DeviceCall& call = Call_Log(name, args, result);
    // A null record leaves Data empty, which DataAs turns into a zeroed value.
    if (record) {
        const auto* bytes = reinterpret_cast<const BYTE*>(record);
        call.Data.assign(bytes, bytes + sizeof(T));
    }
    return call;
}

// Gives a record the current state without copying it for each draw. The copy is shared until
// StateChanges() moves on: ten draws in a row with no change between them point to one snapshot.
// This depends on every change to m_State also changing that counter; otherwise a draw would be
// logged with old state.
void CRecordingDevice::Call_AttachState(T_DeviceCall* call)
{
    if (!m_Snapshot || m_SnapshotChanges != StateChanges()) {
        // Builds a new object and leaves the old snapshot untouched, since earlier records may
        // still share it.
        m_Snapshot = std::make_shared<const T_DeviceState>(m_State);
        m_SnapshotChanges = StateChanges();
    }
    call->State = m_Snapshot;
}

size_t CRecordingDevice::Count(const char* name) const
{
    size_t n = 0;
    // The name is compared as text, exactly and with case, and each match adds 1.
    for (const T_DeviceCall& call : m_Calls)
        n += call.Name == name;
    return n;
}

const T_DeviceCall* CRecordingDevice::Last(const char* name) const
{
    // Walks backwards so that the first match is the newest call.
    for (auto it = m_Calls.rbegin(); it != m_Calls.rend(); ++it)
        if (it->Name == name)
            return &*it;
    return nullptr;
}

std::vector<const T_DeviceCall*> CRecordingDevice::Find(const char* name) const
{
    std::vector<const T_DeviceCall*> found;
    for (const T_DeviceCall& call : m_Calls)
        if (call.Name == name)
            found.push_back(&call);
    return found;
}

std::vector<const T_DeviceCall*> CRecordingDevice::Draws() const
{
    std::vector<const T_DeviceCall*> found;
    // Matches by prefix, which takes in the four draw methods and would take in any later one
    // logged under a name starting with "Draw".
    for (const T_DeviceCall& call : m_Calls)
        if (call.Name.compare(0, 4, "Draw") == 0)
            found.push_back(&call);
    return found;
}

// ---- state accessors ---------------------------------------------------------------------------------

DWORD CRecordingDevice::RenderState(D3DRENDERSTATETYPE state) const
{
    // Reads m_State directly and logs nothing, unlike GetRenderState, so a test can look at the
    // state without changing the call counts it checks. The other accessors in this section work
    // the same way.
    return state < D3DRS_STATE_COUNT ? m_State.RenderState[state] : 0;
}

DWORD CRecordingDevice::StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
{
    return stage < D3DMAXTEXTURESTAGES && type < D3DTSS_STATE_COUNT ? m_State.StageState[stage][type] : 0;
}

DWORD CRecordingDevice::SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
{
    return sampler < D3DMAXTEXTURESTAGES && type < D3DSAMP_STATE_COUNT ? m_State.SamplerState[sampler][type] : 0;
}

D3DMATRIX CRecordingDevice::Transform(D3DTRANSFORMSTATETYPE type) const
{
    // Transform types are sparse values, so they are mapped to an array slot first; a negative
    // slot means the type is not kept.
    const int slot = Transform_Slot(type);
    return slot >= 0 ? m_State.Transform[slot] : Matrix_Identity();
}

IDirect3DBaseTexture9* CRecordingDevice::BoundTexture(DWORD stage) const
{
    // Adds no reference, so the caller must not release the result.
    return stage < D3DMAXTEXTURESTAGES ? m_State.Texture[stage] : nullptr;
}

D3DLIGHT9 CRecordingDevice::Light(DWORD index) const
{
    // Uses find because lights are kept by index and may have gaps; an index not in the container
    // gives a zeroed light and adds no entry.
    auto found = m_State.Light.find(index);
    return found != m_State.Light.end() ? found->second : D3DLIGHT9{};
}

bool CRecordingDevice::LightEnabled(DWORD index) const
{
    return m_State.LightEnabled[index];
}

const float* CRecordingDevice::ClipPlane(DWORD index) const
{
    // Points into the live state, so a later change of this plane shows through the pointer. Copy
    // the floats to compare before and after.
    return index < D3DMAXUSERCLIPPLANES ? m_State.ClipPlane[index] : nullptr;
}

// ---- state calls -------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // The base class does the work and is evaluated as an argument, so the state has already
    // changed when the record is added. The record takes the base result, and that same result
    // goes back to the engine. The other state calls follow this pattern.
    return Call_Log("SetRenderState", {state, value}, CDeviceBase::SetRenderState(state, value)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    // Only the inputs are logged; the value handed back through the pointer is not part of the
    // record.
    return Call_Log("GetRenderState", {state}, CDeviceBase::GetRenderState(state, value)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return Call_Log("SetTextureStageState", {stage, type, value},
                    CDeviceBase::SetTextureStageState(stage, type, value))
        .Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    return Call_Log("GetTextureStageState", {stage, type}, CDeviceBase::GetTextureStageState(stage, type, value))
        .Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    return Call_Log("SetSamplerState", {sampler, type, value}, CDeviceBase::SetSamplerState(sampler, type, value))
        .Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    return Call_Log("GetSamplerState", {sampler, type}, CDeviceBase::GetSamplerState(sampler, type, value)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    return Call_LogRecord("SetTransform", {state}, CDeviceBase::SetTransform(state, matrix), matrix).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    return Call_Log("GetTransform", {state}, CDeviceBase::GetTransform(state, matrix)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    return Call_LogRecord("SetLight", {index}, CDeviceBase::SetLight(index, light), light).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetLight(DWORD index, D3DLIGHT9* light)
{
    return Call_Log("GetLight", {index}, CDeviceBase::GetLight(index, light)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::LightEnable(DWORD index, BOOL enable)
{
    // The cast is explicit because BOOL is a signed int, and a braced list does not accept the
    // narrowing to uint64_t.
    return Call_Log("LightEnable", {index, static_cast<uint64_t>(enable)}, CDeviceBase::LightEnable(index, enable))
        .Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetLightEnable(DWORD index, BOOL* enable)
{
    return Call_Log("GetLightEnable", {index}, CDeviceBase::GetLightEnable(index, enable)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetMaterial(const D3DMATERIAL9* material)
{
    return Call_LogRecord("SetMaterial", {}, CDeviceBase::SetMaterial(material), material).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetMaterial(D3DMATERIAL9* material)
{
    return Call_Log("GetMaterial", {}, CDeviceBase::GetMaterial(material)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetClipPlane(DWORD index, const float* plane)
{
    // Gives the bare float pointer a type of 16 bytes, so that Call_LogRecord copies all four
    // plane values; with a float its sizeof would copy just the first.
    struct T_Plane4 {
        float v[4];
    };
    return Call_LogRecord("SetClipPlane", {index}, CDeviceBase::SetClipPlane(index, plane),
                          reinterpret_cast<const T_Plane4*>(plane))
        .Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetClipPlane(DWORD index, float* plane)
{
    return Call_Log("GetClipPlane", {index}, CDeviceBase::GetClipPlane(index, plane)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    return Call_LogRecord("SetViewport", {}, CDeviceBase::SetViewport(viewport), viewport).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    return Call_Log("GetViewport", {}, CDeviceBase::GetViewport(viewport)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    // The record holds the address alone, so compare it with a texture that is still alive.
    // Unbinding with null is logged as 0.
    return Call_Log("SetTexture", {stage, Address(texture)}, CDeviceBase::SetTexture(stage, texture)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    return Call_Log("GetTexture", {stage}, CDeviceBase::GetTexture(stage, texture)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetFVF(DWORD fvf)
{
    return Call_Log("SetFVF", {fvf}, CDeviceBase::SetFVF(fvf)).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::GetFVF(DWORD* fvf) { return Call_Log("GetFVF", {}, CDeviceBase::GetFVF(fvf)).Result; }

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    return Call_Log("SetStreamSource", {stream, Address(buffer), offset, stride},
                    CDeviceBase::SetStreamSource(stream, buffer, offset, stride))
        .Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    return Call_Log("SetIndices", {Address(buffer)}, CDeviceBase::SetIndices(buffer)).Result;
}

// ---- resources ---------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CRecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, HANDLE* shared)
{
    // Must be a statement of its own before the logging: the log reads *buffer, and the order in
    // which function arguments are evaluated is not fixed, so within one call the address could be
    // read before it is written.
    const HRESULT hr = CDeviceBase::CreateVertexBuffer(length, usage, fvf, pool, buffer, shared);
    // The outer pointer may itself be null, in which case the address is logged as 0. The shared
    // handle is not logged.
    return Call_Log("CreateVertexBuffer", {length, usage, fvf, pool, Address(buffer ? *buffer : nullptr)}, hr).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, HANDLE* shared)
{
    const HRESULT hr = CDeviceBase::CreateIndexBuffer(length, usage, format, pool, buffer, shared);
    return Call_Log("CreateIndexBuffer", {length, usage, format, pool, Address(buffer ? *buffer : nullptr)}, hr)
        .Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared)
{
    // Runs before the logging for the same reason as in CreateVertexBuffer: the new texture's
    // address is one of the logged arguments.
    const HRESULT hr = CDeviceBase::CreateTexture(width, height, levels, usage, format, pool, texture, shared);
    return Call_Log("CreateTexture",
                    {width, height, levels, usage, format, pool, Address(texture ? *texture : nullptr)}, hr)
        .Result;
}

// ---- draws -------------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CRecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const UINT vertexCount = Primitive_VertexCount(type, primitiveCount);
    // A count of 0 means no primitives or an unknown type and is refused without looking at the
    // stream.
    const HRESULT hr = vertexCount == 0 ? D3DERR_INVALIDCALL : Draw_CheckStream(startVertex, vertexCount);
    T_DeviceCall& call = Call_Log("DrawPrimitive", {type, startVertex, primitiveCount}, hr);
    // Done for refused draws too, so a test can see the state that led to the failure; only the
    // vertices are left out.
    Call_AttachState(&call);
    if (SUCCEEDED(hr)) {
        // The cast requires the bound stream to be one of the in-memory buffers. It is reached
        // only after Draw_CheckStream has succeeded.
        const auto& data = static_cast<const CMemoryVertexBuffer*>(m_State.Stream)->Data;
        // With a stream offset of 64, startVertex 10 and stride 24 the copy starts at byte 64 +
        // 240 = 304. Widening before the multiplication keeps it from wrapping at 32 bits in a
        // 64-bit build. The range check above must hold, or data.size() - first would wrap.
        const size_t first = m_State.StreamOffset + static_cast<size_t>(startVertex) * m_State.StreamStride;
        Vertices_Copy(&call, data.data() + first, data.size() - first, vertexCount, m_State.StreamStride, m_State.FVF);
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                               UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    const UINT indexCount = Primitive_VertexCount(type, primitiveCount);
    const HRESULT hr = indexCount == 0 ? D3DERR_INVALIDCALL : Draw_CheckIndexed(baseVertexIndex, startIndex, indexCount);
    // baseVertexIndex is signed and is sign-extended, so -1 is logged as all 64 bits set; cast it
    // back to int64_t to compare. minVertexIndex and numVertices are logged but do not decide what
    // is copied.
    T_DeviceCall& call = Call_Log("DrawIndexedPrimitive",
                                  {type, static_cast<uint64_t>(static_cast<int64_t>(baseVertexIndex)), minVertexIndex,
                                   numVertices, startIndex, primitiveCount},
                                  hr);
    Call_AttachState(&call);
    if (SUCCEEDED(hr)) {
        auto* indices = static_cast<CMemoryIndexBuffer*>(m_State.Indices);
        const BYTE* first = indices->Data.data() + static_cast<size_t>(startIndex) * indices->IndexSize();
        Indices_Copy(&call, first, indices->IndexSize(), indexCount);
        // The copy runs from index 0 up to the largest index used, not just over the vertices
        // referenced: indices 4, 7, 5 copy 8 vertices. That keeps the logged indices valid for
        // Data without renumbering.
        const UINT vertexCount = Indices_Max(first, indices->IndexSize(), indexCount) + 1;
        const auto& data = static_cast<const CMemoryVertexBuffer*>(m_State.Stream)->Data;
        // A negative base wraps in the cast, and the unsigned sum wraps back: offset 100, base -2
        // and stride 20 give byte 60.
        const size_t base = m_State.StreamOffset + static_cast<size_t>(baseVertexIndex) * m_State.StreamStride;
        Vertices_Copy(&call, data.data() + base, data.size() - base, vertexCount, m_State.StreamStride, m_State.FVF);
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                          UINT vertexStride)
{
    const UINT vertexCount = Primitive_VertexCount(type, primitiveCount);
    T_VertexLayout layout;
    // The stride may exceed the format's size, as with padded vertices, but must not be smaller,
    // or elements would reach into the next vertex. The layout is filled only once
    // VertexLayout_FromFVF has succeeded, so it has to be tested before its Stride is read.
    const bool valid = vertexCount > 0 && vertexData && VertexLayout_FromFVF(m_State.FVF, &layout) &&
                       vertexStride >= layout.Stride;
    T_DeviceCall& call = Call_Log("DrawPrimitiveUP", {type, primitiveCount, Address(vertexData), vertexStride},
                                  valid ? D3D_OK : D3DERR_INVALIDCALL);
    Call_AttachState(&call);
    if (valid) {
        // The last vertex counts only with the bytes its format describes, as the caller's array
        // may end there. vertexCount is at least 1 here, so the subtraction cannot wrap.
        const size_t bytes = static_cast<size_t>(vertexCount - 1) * vertexStride + layout.Stride;
        Vertices_Copy(&call, static_cast<const BYTE*>(vertexData), bytes, vertexCount, vertexStride, m_State.FVF);
    }
    return call.Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                                 UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                                 const void* vertexData, UINT vertexStride)
{
    const UINT indexCount = Primitive_VertexCount(type, primitiveCount);
    const UINT indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    // The vertex pointer refers to vertex 0, not to minVertexIndex, so the range to copy ends at
    // the sum: a minimum of 4 with 4 vertices makes 8, and indices up to 7 are accepted.
    const UINT vertexCount = minVertexIndex + numVertices;
    T_VertexLayout layout;
    // The order matters: Indices_Max reads the index array, so it comes last, after the pointer
    // and the index format have been checked. An unknown format has taken the 2-byte size above
    // but is refused before any index is read.
    const bool valid = indexCount > 0 && indexData && vertexData && numVertices > 0 &&
                       (indexFormat == D3DFMT_INDEX16 || indexFormat == D3DFMT_INDEX32) &&
                       VertexLayout_FromFVF(m_State.FVF, &layout) && vertexStride >= layout.Stride &&
                       Indices_Max(indexData, indexSize, indexCount) < vertexCount;
    T_DeviceCall& call = Call_Log("DrawIndexedPrimitiveUP",
                                  {type, minVertexIndex, numVertices, primitiveCount, Address(indexData), indexFormat,
                                   Address(vertexData), vertexStride},
                                  valid ? D3D_OK : D3DERR_INVALIDCALL);
    Call_AttachState(&call);
    if (valid) {
        Indices_Copy(&call, indexData, indexSize, indexCount);
        const size_t bytes = static_cast<size_t>(vertexCount - 1) * vertexStride + layout.Stride;
        Vertices_Copy(&call, static_cast<const BYTE*>(vertexData), bytes, vertexCount, vertexStride, m_State.FVF);
    }
    return call.Result;
}

// ---- frame -------------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CRecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                DWORD stencil)
{
    // A rectangle count needs an array to go with it, and at least one of target, depth or stencil
    // must be named. A count of 0 stands for the whole viewport.
    const bool valid = (count == 0 || rects) && (flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL));
    T_DeviceCall& call = Call_Log("Clear", {count, Address(rects), flags, color, D3D_FloatBits(z), stencil},
                                  valid ? D3D_OK : D3DERR_INVALIDCALL);
    // A refused Clear keeps Data empty; its count and address are still found in Args.
    if (valid && rects) {
        const auto* bytes = reinterpret_cast<const BYTE*>(rects);
        call.Data.assign(bytes, bytes + sizeof(D3DRECT) * count);
    }
    Call_AttachState(&call);
    return call.Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::BeginScene()
{
    // The result is taken from the flag before the flag is set. A second BeginScene fails but
    // leaves the scene open, so one EndScene still closes it.
    const HRESULT hr = m_InScene ? D3DERR_INVALIDCALL : D3D_OK;
    m_InScene = true;
    return Call_Log("BeginScene", {}, hr).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::EndScene()
{
    // Fails when no scene is open; the flag ends up false either way.
    const HRESULT hr = m_InScene ? D3D_OK : D3DERR_INVALIDCALL;
    m_InScene = false;
    return Call_Log("EndScene", {}, hr).Result;
}

HRESULT STDMETHODCALLTYPE CRecordingDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                                                       const RGNDATA* dirtyRegion)
{
    // Counted apart from the log, so the total goes on across ClearLog while Count("Present")
    // starts again.
    ++m_Presents;
    return Call_Log("Present", {Address(sourceRect), Address(destRect), Address(destWindow), Address(dirtyRegion)},
                    D3D_OK)
        .Result;
}
