// The Windows build's COM part of the in-memory device and its textures.
#include "d3d9/DeviceInterface.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

HRESULT Interface_Unsupported(const char* method)
{
    static std::mutex guard;
    static std::set<std::string> reported;
    const std::lock_guard<std::mutex> lock(guard);
    if (reported.insert(method).second)
        std::fprintf(stderr, "in-memory device: %s is not supported\n", method);
    return D3DERR_INVALIDCALL;
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::QueryInterface(REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(id, __uuidof(IUnknown)) && !IsEqualGUID(id, __uuidof(IDirect3DDevice9)))
        return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::TestCooperativeLevel()
{
    return Unsupported("TestCooperativeLevel");
}

UINT STDMETHODCALLTYPE CDeviceInterface::GetAvailableTextureMem()
{
    Unsupported("GetAvailableTextureMem");
    return 0;
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::EvictManagedResources()
{
    return Unsupported("EvictManagedResources");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetDirect3D(IDirect3D9**)
{
    return Unsupported("GetDirect3D");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetDeviceCaps(D3DCAPS9*)
{
    return Unsupported("GetDeviceCaps");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetDisplayMode(UINT, D3DDISPLAYMODE*)
{
    return Unsupported("GetDisplayMode");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*)
{
    return Unsupported("GetCreationParameters");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetCursorProperties(UINT, UINT, IDirect3DSurface9*)
{
    return Unsupported("SetCursorProperties");
}

void STDMETHODCALLTYPE CDeviceInterface::SetCursorPosition(int, int, DWORD)
{
    Unsupported("SetCursorPosition");
}

WINBOOL STDMETHODCALLTYPE CDeviceInterface::ShowCursor(WINBOOL)
{
    Unsupported("ShowCursor");
    return 0;
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9**)
{
    return Unsupported("CreateAdditionalSwapChain");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetSwapChain(UINT, IDirect3DSwapChain9**)
{
    return Unsupported("GetSwapChain");
}

UINT STDMETHODCALLTYPE CDeviceInterface::GetNumberOfSwapChains()
{
    Unsupported("GetNumberOfSwapChains");
    return 0;
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::Reset(D3DPRESENT_PARAMETERS*)
{
    return Unsupported("Reset");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**)
{
    return Unsupported("GetBackBuffer");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetRasterStatus(UINT, D3DRASTER_STATUS*)
{
    return Unsupported("GetRasterStatus");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetDialogBoxMode(WINBOOL)
{
    return Unsupported("SetDialogBoxMode");
}

void STDMETHODCALLTYPE CDeviceInterface::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*)
{
    Unsupported("SetGammaRamp");
}

void STDMETHODCALLTYPE CDeviceInterface::GetGammaRamp(UINT, D3DGAMMARAMP*)
{
    Unsupported("GetGammaRamp");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture9**, HANDLE*)
{
    return Unsupported("CreateVolumeTexture");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*)
{
    return Unsupported("CreateCubeTexture");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, WINBOOL, IDirect3DSurface9**, HANDLE*)
{
    return Unsupported("CreateRenderTarget");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, WINBOOL, IDirect3DSurface9**, HANDLE*)
{
    return Unsupported("CreateDepthStencilSurface");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*)
{
    return Unsupported("UpdateSurface");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::UpdateTexture(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*)
{
    return Unsupported("UpdateTexture");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*)
{
    return Unsupported("GetRenderTargetData");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetFrontBufferData(UINT, IDirect3DSurface9*)
{
    return Unsupported("GetFrontBufferData");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*, D3DTEXTUREFILTERTYPE)
{
    return Unsupported("StretchRect");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::ColorFill(IDirect3DSurface9*, const RECT*, D3DCOLOR)
{
    return Unsupported("ColorFill");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**, HANDLE*)
{
    return Unsupported("CreateOffscreenPlainSurface");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetRenderTarget(DWORD, IDirect3DSurface9*)
{
    return Unsupported("SetRenderTarget");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetRenderTarget(DWORD, IDirect3DSurface9**)
{
    return Unsupported("GetRenderTarget");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetDepthStencilSurface(IDirect3DSurface9*)
{
    return Unsupported("SetDepthStencilSurface");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetDepthStencilSurface(IDirect3DSurface9**)
{
    return Unsupported("GetDepthStencilSurface");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*)
{
    return Unsupported("MultiplyTransform");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9**)
{
    return Unsupported("CreateStateBlock");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::BeginStateBlock()
{
    return Unsupported("BeginStateBlock");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::EndStateBlock(IDirect3DStateBlock9**)
{
    return Unsupported("EndStateBlock");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetClipStatus(const D3DCLIPSTATUS9*)
{
    return Unsupported("SetClipStatus");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetClipStatus(D3DCLIPSTATUS9*)
{
    return Unsupported("GetClipStatus");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::ValidateDevice(DWORD*)
{
    return Unsupported("ValidateDevice");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetPaletteEntries(UINT, const PALETTEENTRY*)
{
    return Unsupported("SetPaletteEntries");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetPaletteEntries(UINT, PALETTEENTRY*)
{
    return Unsupported("GetPaletteEntries");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetCurrentTexturePalette(UINT)
{
    return Unsupported("SetCurrentTexturePalette");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetCurrentTexturePalette(UINT*)
{
    return Unsupported("GetCurrentTexturePalette");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetScissorRect(const RECT*)
{
    return Unsupported("SetScissorRect");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetScissorRect(RECT*)
{
    return Unsupported("GetScissorRect");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetSoftwareVertexProcessing(WINBOOL)
{
    return Unsupported("SetSoftwareVertexProcessing");
}

WINBOOL STDMETHODCALLTYPE CDeviceInterface::GetSoftwareVertexProcessing()
{
    Unsupported("GetSoftwareVertexProcessing");
    return 0;
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetNPatchMode(float)
{
    return Unsupported("SetNPatchMode");
}

float STDMETHODCALLTYPE CDeviceInterface::GetNPatchMode()
{
    Unsupported("GetNPatchMode");
    return 0.0f;
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD)
{
    return Unsupported("ProcessVertices");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9 **)
{
    return Unsupported("CreateVertexDeclaration");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetVertexDeclaration(IDirect3DVertexDeclaration9*)
{
    return Unsupported("SetVertexDeclaration");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetVertexDeclaration(IDirect3DVertexDeclaration9**)
{
    return Unsupported("GetVertexDeclaration");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreateVertexShader(const DWORD*, IDirect3DVertexShader9 **)
{
    return Unsupported("CreateVertexShader");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetVertexShader(IDirect3DVertexShader9*)
{
    return Unsupported("SetVertexShader");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetVertexShader(IDirect3DVertexShader9**)
{
    return Unsupported("GetVertexShader");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetVertexShaderConstantF(UINT, const float*, UINT)
{
    return Unsupported("SetVertexShaderConstantF");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetVertexShaderConstantF(UINT, float*, UINT)
{
    return Unsupported("GetVertexShaderConstantF");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetVertexShaderConstantI(UINT, const int*, UINT)
{
    return Unsupported("SetVertexShaderConstantI");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetVertexShaderConstantI(UINT, int*, UINT)
{
    return Unsupported("GetVertexShaderConstantI");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetVertexShaderConstantB(UINT, const WINBOOL*, UINT)
{
    return Unsupported("SetVertexShaderConstantB");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetVertexShaderConstantB(UINT, WINBOOL*, UINT)
{
    return Unsupported("GetVertexShaderConstantB");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*)
{
    return Unsupported("GetStreamSource");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetStreamSourceFreq(UINT, UINT)
{
    return Unsupported("SetStreamSourceFreq");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetStreamSourceFreq(UINT, UINT*)
{
    return Unsupported("GetStreamSourceFreq");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetIndices(IDirect3DIndexBuffer9**)
{
    return Unsupported("GetIndices");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreatePixelShader(const DWORD*, IDirect3DPixelShader9 **)
{
    return Unsupported("CreatePixelShader");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetPixelShader(IDirect3DPixelShader9*)
{
    return Unsupported("SetPixelShader");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetPixelShader(IDirect3DPixelShader9**)
{
    return Unsupported("GetPixelShader");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetPixelShaderConstantF(UINT, const float*, UINT)
{
    return Unsupported("SetPixelShaderConstantF");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetPixelShaderConstantF(UINT, float*, UINT)
{
    return Unsupported("GetPixelShaderConstantF");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetPixelShaderConstantI(UINT, const int*, UINT)
{
    return Unsupported("SetPixelShaderConstantI");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetPixelShaderConstantI(UINT, int*, UINT)
{
    return Unsupported("GetPixelShaderConstantI");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::SetPixelShaderConstantB(UINT, const WINBOOL*, UINT)
{
    return Unsupported("SetPixelShaderConstantB");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::GetPixelShaderConstantB(UINT, WINBOOL*, UINT)
{
    return Unsupported("GetPixelShaderConstantB");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*)
{
    return Unsupported("DrawRectPatch");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*)
{
    return Unsupported("DrawTriPatch");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::DeletePatch(UINT)
{
    return Unsupported("DeletePatch");
}

HRESULT STDMETHODCALLTYPE CDeviceInterface::CreateQuery(D3DQUERYTYPE, IDirect3DQuery9**)
{
    return Unsupported("CreateQuery");
}

DWORD STDMETHODCALLTYPE CTextureInterface::SetLOD(DWORD lod)
{
    const DWORD old = m_Lod;
    m_Lod = lod;
    return old;
}

HRESULT STDMETHODCALLTYPE CTextureInterface::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter)
{
    if (filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR)
        return D3DERR_INVALIDCALL;
    m_AutoGenFilter = filter;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CTextureInterface::GetSurfaceLevel(UINT, IDirect3DSurface9** surface)
{
    if (surface)
        *surface = nullptr;
    return Interface_Unsupported("GetSurfaceLevel");
}

bool CTextureInterface::Interface_Is(REFIID id) const
{
    return CResourceInterface::Interface_Is(id) || IsEqualGUID(id, __uuidof(IDirect3DBaseTexture9));
}
