// State keeping shared by the recording and the OpenGL device.
#include "d3d9/DeviceBase.h"
#include "d3d9/VertexFormat.h"

#include <cstdio>
#include <cstring>

namespace {
template <class T>
void Binding_Replace(T** slot, T* resource)
{
    if (*slot == resource)
        return;
    if (resource)
        resource->AddRef();
    if (*slot)
        (*slot)->Release();
    *slot = resource;
}

template <class T>
bool Record_Store(T* slot, const T& value)
{
    if (std::memcmp(slot, &value, sizeof(T)) == 0)
        return false;
    std::memcpy(slot, &value, sizeof(T));
    return true;
}
} // namespace

UINT CMemoryIndexBuffer::MaxIndex()
{
    if (m_MaxVersion != Version()) {
        m_MaxIndex = Indices_Max(Data.data(), IndexSize(), static_cast<UINT>(Data.size()) / IndexSize());
        m_MaxVersion = Version();
    }
    return m_MaxIndex;
}

CDeviceBase::CDeviceBase(unsigned width, unsigned height) : m_Width(width), m_Height(height)
{
    DeviceState_Reset(&m_State, width, height);
}

CDeviceBase::~CDeviceBase()
{
    for (IDirect3DBaseTexture9*& texture : m_State.Texture)
        Binding_Replace<IDirect3DBaseTexture9>(&texture, nullptr);
    Binding_Replace<IDirect3DVertexBuffer9>(&m_State.Stream, nullptr);
    Binding_Replace<IDirect3DIndexBuffer9>(&m_State.Indices, nullptr);
}

ULONG STDMETHODCALLTYPE CDeviceBase::AddRef() { return ++m_RefCount; }

ULONG STDMETHODCALLTYPE CDeviceBase::Release()
{
    const DWORD count = --m_RefCount;
    if (count == 0)
        delete this;
    return count;
}

bool CDeviceBase::State_Store(DWORD* slot, DWORD value, uint32_t dirty)
{
    if (*slot == value)
        return false;
    *slot = value;
    m_Dirty |= dirty;
    ++m_StateChanges;
    return true;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= D3DRS_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    State_Store(&m_State.RenderState[state], value, DIRTY_RENDERSTATE);
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state >= D3DRS_STATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_State.RenderState[state];
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= D3DMAXTEXTURESTAGES || type >= D3DTSS_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    State_Store(&m_State.StageState[stage][type], value,
                type == D3DTSS_TEXTURETRANSFORMFLAGS ? DIRTY_STAGES | DIRTY_TEXTURE_TRANSFORM : DIRTY_STAGES);
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (stage >= D3DMAXTEXTURESTAGES || type >= D3DTSS_STATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_State.StageState[stage][type];
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= D3DMAXTEXTURESTAGES || type >= D3DSAMP_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    State_Store(&m_State.SamplerState[sampler][type], value, DIRTY_SAMPLERS);
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (sampler >= D3DMAXTEXTURESTAGES || type >= D3DSAMP_STATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_State.SamplerState[sampler][type];
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    const int slot = Transform_Slot(state);
    if (slot < 0 || !matrix)
        return D3DERR_INVALIDCALL;
    if (Record_Store(&m_State.Transform[slot], *matrix)) {
        static const uint32_t DIRTY_OF_SLOT[3] = {DIRTY_WORLD, DIRTY_VIEW, DIRTY_PROJECTION};
        m_Dirty |= slot < 3 ? DIRTY_OF_SLOT[slot] : DIRTY_TEXTURE_TRANSFORM;
        ++m_StateChanges;
    }
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    const int slot = Transform_Slot(state);
    if (slot < 0 || !matrix)
        return D3DERR_INVALIDCALL;
    *matrix = m_State.Transform[slot];
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    auto found = m_State.Light.find(index);
    if (found == m_State.Light.end())
        m_State.Light.emplace(index, *light);
    else if (!Record_Store(&found->second, *light))
        return D3D_OK;
    m_Dirty |= DIRTY_LIGHTS;
    ++m_StateChanges;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetLight(DWORD index, D3DLIGHT9* light)
{
    auto found = m_State.Light.find(index);
    if (found == m_State.Light.end() || !light)
        return D3DERR_INVALIDCALL;
    *light = found->second;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::LightEnable(DWORD index, BOOL enable)
{
    if (m_State.LightEnabled[index] == (enable != FALSE))
        return D3D_OK;
    if (!m_State.LightEnabled.Set(index, enable != FALSE))
        return D3DERR_INVALIDCALL; // already as many enabled as the device lights at once
    m_State.Light.emplace(index, Light_Default());
    m_Dirty |= DIRTY_LIGHTS;
    ++m_StateChanges;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetLightEnable(DWORD index, BOOL* enable)
{
    if (!enable || m_State.Light.find(index) == m_State.Light.end())
        return D3DERR_INVALIDCALL;
    *enable = m_State.LightEnabled[index] ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    if (Record_Store(&m_State.Material, *material)) {
        m_Dirty |= DIRTY_MATERIAL;
        ++m_StateChanges;
    }
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetMaterial(D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = m_State.Material;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetClipPlane(DWORD index, const float* plane)
{
    if (index >= D3DMAXUSERCLIPPLANES || !plane)
        return D3DERR_INVALIDCALL;
    if (std::memcmp(m_State.ClipPlane[index], plane, sizeof(m_State.ClipPlane[index])) != 0) {
        std::memcpy(m_State.ClipPlane[index], plane, sizeof(m_State.ClipPlane[index]));
        m_Dirty |= DIRTY_CLIPPLANES;
        ++m_StateChanges;
    }
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetClipPlane(DWORD index, float* plane)
{
    if (index >= D3DMAXUSERCLIPPLANES || !plane)
        return D3DERR_INVALIDCALL;
    std::memcpy(plane, m_State.ClipPlane[index], sizeof(m_State.ClipPlane[index]));
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 || viewport->X >= m_Width ||
        viewport->Y >= m_Height || viewport->Width > m_Width - viewport->X ||
        viewport->Height > m_Height - viewport->Y)
        return D3DERR_INVALIDCALL;
    if (Record_Store(&m_State.Viewport, *viewport)) {
        m_Dirty |= DIRTY_VIEWPORT;
        ++m_StateChanges;
    }
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_State.Viewport;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= D3DMAXTEXTURESTAGES || (texture && !dynamic_cast<CMemoryTexture*>(texture)))
        return D3DERR_INVALIDCALL;
    if (m_State.Texture[stage] != texture) {
        Binding_Replace(&m_State.Texture[stage], texture);
        m_Dirty |= DIRTY_TEXTURES;
        ++m_StateChanges;
    }
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (stage >= D3DMAXTEXTURESTAGES || !texture)
        return D3DERR_INVALIDCALL;
    *texture = m_State.Texture[stage];
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetFVF(DWORD fvf)
{
    T_VertexLayout layout;
    if (fvf != 0 && !VertexLayout_FromFVF(fvf, &layout))
        return D3DERR_INVALIDCALL;
    State_Store(&m_State.FVF, fvf, DIRTY_VERTEXFORMAT);
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::GetFVF(DWORD* fvf)
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = m_State.FVF;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream != 0 || (buffer && !dynamic_cast<CMemoryVertexBuffer*>(buffer)))
        return D3DERR_INVALIDCALL;
    if (m_State.Stream != buffer || m_State.StreamOffset != offset || m_State.StreamStride != stride) {
        Binding_Replace(&m_State.Stream, buffer);
        m_State.StreamOffset = offset;
        m_State.StreamStride = stride;
        m_Dirty |= DIRTY_STREAM;
        ++m_StateChanges;
    }
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    if (buffer && !dynamic_cast<CMemoryIndexBuffer*>(buffer))
        return D3DERR_INVALIDCALL;
    if (m_State.Indices != buffer) {
        Binding_Replace(&m_State.Indices, buffer);
        m_Dirty |= DIRTY_INDICES;
        ++m_StateChanges;
    }
    return D3D_OK;
}

CMemoryVertexBuffer* CDeviceBase::VertexBuffer_New(UINT length, DWORD usage, DWORD fvf)
{
    return new CMemoryVertexBuffer(length, usage, fvf);
}

CMemoryIndexBuffer* CDeviceBase::IndexBuffer_New(UINT length, DWORD usage, D3DFORMAT format)
{
    return new CMemoryIndexBuffer(length, usage, format);
}

CMemoryTexture* CDeviceBase::Texture_New(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format)
{
    return new CMemoryTexture(width, height, levels, usage, format);
}

HRESULT STDMETHODCALLTYPE CDeviceBase::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL /*pool*/,
                                        IDirect3DVertexBuffer9** buffer, HANDLE* /*shared*/)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0)
        return D3DERR_INVALIDCALL;
    *buffer = VertexBuffer_New(length, usage, fvf);
    return *buffer ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL /*pool*/,
                                       IDirect3DIndexBuffer9** buffer, HANDLE* /*shared*/)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *buffer = IndexBuffer_New(length, usage, format);
    return *buffer ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT STDMETHODCALLTYPE CDeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                   D3DPOOL /*pool*/, IDirect3DTexture9** texture, HANDLE* /*shared*/)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!CMemoryTexture::Texture_IsValid(width, height, format))
        return D3DERR_INVALIDCALL;
    *texture = Texture_New(width, height, levels, usage, format);
    return *texture ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT CDeviceBase::Draw_CheckStream(UINT firstVertex, UINT vertexCount) const
{
    const IDirect3DVertexBuffer9* stream = m_State.Stream;
    T_VertexLayout layout;
    if (!stream || m_State.StreamStride == 0 || !VertexLayout_FromFVF(m_State.FVF, &layout) ||
        layout.Stride > m_State.StreamStride)
        return D3DERR_INVALIDCALL;
    const uint64_t size = static_cast<const CMemoryVertexBuffer*>(stream)->Data.size();
    const uint64_t end = m_State.StreamOffset +
                         (static_cast<uint64_t>(firstVertex) + vertexCount - 1) * m_State.StreamStride + layout.Stride;
    return vertexCount == 0 || end <= size ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT CDeviceBase::Draw_CheckIndexed(INT baseVertex, UINT startIndex, UINT indexCount) const
{
    auto* indices = static_cast<CMemoryIndexBuffer*>(m_State.Indices);
    if (!indices || !m_State.Stream || m_State.StreamStride == 0 || baseVertex < 0)
        return D3DERR_INVALIDCALL;
    const UINT size = indices->IndexSize();
    if (static_cast<uint64_t>(startIndex) + indexCount > indices->Data.size() / size)
        return D3DERR_INVALIDCALL;
    const uint64_t streamBytes = static_cast<const CMemoryVertexBuffer*>(m_State.Stream)->Data.size();
    const uint64_t streamVertices =
        streamBytes > m_State.StreamOffset ? (streamBytes - m_State.StreamOffset) / m_State.StreamStride : 0;
    const UINT firstVertex = static_cast<UINT>(baseVertex);
    if (firstVertex + static_cast<uint64_t>(indices->MaxIndex()) < streamVertices)
        return Draw_CheckStream(firstVertex, 1);
    // The buffer holds indices beyond the stream: check only the range this draw reads.
    const UINT max = Indices_Max(indices->Data.data() + static_cast<size_t>(startIndex) * size, size, indexCount);
    return Draw_CheckStream(firstVertex, max + 1);
}

void CDeviceBase::Backend_Unsupported(const std::string& what)
{
    if (m_Reported.insert(what).second)
        std::fprintf(stderr, "d3d9: not supported, drawn without it: %s\n", what.c_str());
}
