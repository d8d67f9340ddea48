// CDX on Windows: device set-up on the system's Direct3D 9 (adapters, modes and multisampling from
// IDirect3D9), present with lost-device recovery, read-back through GetRenderTargetData.
#include "core/Renderer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/Logfile.h"
#include "renderer/DXInternal.h"

struct CDX_Backend {
    IDirect3D9* D3D = nullptr;      // made on first use
    bool D3DTried = false;          // Direct3DCreate9 was called (and logged if it failed)
    HWND HiddenWindow = nullptr;    // the window of an off-screen device, ours
    D3DPRESENT_PARAMETERS Params = {}; // the device's, kept for Reset
    // A multisampled back buffer is undefined after Present (DISCARD): each frame is resolved into
    // this render target first, and read back from there.
    IDirect3DSurface9* Resolved = nullptr;
    // The read-back's copy in system memory, kept from frame to frame (the frame's size and format).
    IDirect3DSurface9* ReadBack = nullptr;
    // Signalled when the device has drawn everything before the read-back (null: not supported).
    IDirect3DQuery9* Drawn = nullptr;
    bool DrawnTried = false;
    bool Presented = false;         // a frame was presented since Device_Init
    bool LostLogged = false;        // one line per loss, not one per frame
    bool PresentFailLogged = false;
};

namespace {

const char kHiddenClass[] = "Quenta3D off-screen";

IDirect3D9* D3D_Get(CDX_Backend* backend, CLogfile* log)
{
    if (!backend->D3DTried) {
        backend->D3DTried = true;
        backend->D3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (!backend->D3D && log)
            log->Print("Direct3D: Direct3DCreate9 failed; no Direct3D 9 runtime\n");
    }
    return backend->D3D;
}

void Log_Failure(CLogfile* log, const char* what, HRESULT hr)
{
    if (log)
        log->Print("%s failed (0x%08lx)\n", what, static_cast<unsigned long>(hr));
}

// A window that is never shown, for a device that only draws off-screen.
HWND HiddenWindow_Create(unsigned width, unsigned height)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHiddenClass;
    RegisterClassExA(&windowClass); // a second registration fails harmlessly
    return CreateWindowExA(0, kHiddenClass, "Quenta3D", WS_POPUP, 0, 0, int(width), int(height), nullptr, nullptr,
        instance, nullptr);
}

// The depth format for the back buffer: 24-bit depth with stencil where the adapter has it.
D3DFORMAT DepthFormat_Choose(IDirect3D9* d3d, int adapter, D3DFORMAT backBuffer)
{
    for (D3DFORMAT depth : {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16})
        if (SUCCEEDED(d3d->CheckDeviceFormat(UINT(adapter), D3DDEVTYPE_HAL, backBuffer, D3DUSAGE_DEPTHSTENCIL,
                D3DRTYPE_SURFACE, depth))
            && SUCCEEDED(d3d->CheckDepthStencilMatch(UINT(adapter), D3DDEVTYPE_HAL, backBuffer, backBuffer, depth)))
            return depth;
    return D3DFMT_D16;
}

bool Resolved_Create(CDX_Backend* backend, IDirect3DDevice9* device, CLogfile* log)
{
    if (backend->Params.MultiSampleType == D3DMULTISAMPLE_NONE)
        return true;
    const HRESULT hr = device->CreateRenderTarget(backend->Params.BackBufferWidth, backend->Params.BackBufferHeight,
        backend->Params.BackBufferFormat, D3DMULTISAMPLE_NONE, 0, FALSE, &backend->Resolved, nullptr);
    if (FAILED(hr)) {
        Log_Failure(log, "Device_Init: the render target for resolved frames", hr);
        backend->Resolved = nullptr;
    }
    return SUCCEEDED(hr);
}

void Resolved_Release(CDX_Backend* backend)
{
    if (backend->Resolved)
        backend->Resolved->Release();
    backend->Resolved = nullptr;
}

// Copies the multisampled back buffer into the resolved target.
HRESULT Resolved_Update(CDX_Backend* backend, IDirect3DDevice9* device)
{
    IDirect3DSurface9* back = nullptr;
    HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    if (SUCCEEDED(hr)) {
        hr = device->StretchRect(back, nullptr, backend->Resolved, nullptr, D3DTEXF_NONE);
        back->Release();
    }
    return hr;
}

// Waits, sleeping, until the device has drawn what it was given. Direct3D 9 does not say how
// LockRect waits for a surface the device is still writing; Wine's waits by spinning, which takes
// a core from the rasteriser it waits for.
void Drawn_Wait(CDX_Backend* backend, IDirect3DDevice9* device)
{
    if (!backend->DrawnTried) {
        backend->DrawnTried = true;
        if (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &backend->Drawn)))
            backend->Drawn = nullptr;
    }
    if (!backend->Drawn || FAILED(backend->Drawn->Issue(D3DISSUE_END)))
        return;
    // Bounded: a device that never signals leaves the wait to LockRect after about two seconds.
    for (int i = 0; i < 2000 && backend->Drawn->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE; ++i)
        Sleep(1);
}

void ReadBack_Release(CDX_Backend* backend)
{
    if (backend->ReadBack)
        backend->ReadBack->Release();
    backend->ReadBack = nullptr;
    if (backend->Drawn)
        backend->Drawn->Release();
    backend->Drawn = nullptr;
    backend->DrawnTried = false;
}

bool Identifier_Get(CDX* dx, CDX_Backend* backend, int adapter, char* out, D3DADAPTER_IDENTIFIER9* id)
{
    if (!Adapter_Valid(dx, adapter, out))
        return false;
    IDirect3D9* d3d = D3D_Get(backend, dx->Logfile);
    return d3d && SUCCEEDED(d3d->GetAdapterIdentifier(UINT(adapter), 0, id));
}

} // namespace

CDX_Backend* Backend_Create() { return new CDX_Backend; }

void Backend_Destroy(CDX_Backend* backend)
{
    if (backend && backend->D3D)
        backend->D3D->Release();
    delete backend;
}

void Backend_Present(CDX* dx, CDX_Impl* impl)
{
    CDX_Backend* backend = impl->Backend;
    if (backend->Resolved) {
        const HRESULT resolved = Resolved_Update(backend, dx->D3DDevice);
        if (FAILED(resolved) && !backend->PresentFailLogged)
            Log_Failure(dx->Logfile, "Present: resolving the multisampled frame", resolved);
    }
    const HRESULT hr = dx->D3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
    if (SUCCEEDED(hr)) {
        backend->LostLogged = false;
        backend->Presented = true;
        return;
    }
    if (hr != D3DERR_DEVICELOST) {
        if (!backend->PresentFailLogged)
            Log_Failure(dx->Logfile, "Present", hr);
        backend->PresentFailLogged = true;
        return;
    }
    if (!backend->LostLogged && dx->Logfile)
        dx->Logfile->Print("Present: the device is lost; frames are dropped until it can be reset\n");
    backend->LostLogged = true;
    if (dx->D3DDevice->TestCooperativeLevel() != D3DERR_DEVICENOTRESET)
        return;
    Resolved_Release(backend); // render targets of the default pool must go before Reset
    ReadBack_Release(backend);
    const HRESULT reset = dx->D3DDevice->Reset(&backend->Params);
    if (FAILED(reset))
        Log_Failure(dx->Logfile, "Present: Reset of the lost device", reset);
    else {
        Resolved_Create(backend, dx->D3DDevice, dx->Logfile);
        Device_SetFiltering(dx->D3DDevice);
        if (dx->Logfile)
            dx->Logfile->Print("Present: the lost device is reset\n");
    }
}

// The presented frame, copied to system memory: the back buffer, which the COPY swap effect keeps
// after Present, or for a multisampled device the frame resolved before Present (before the first
// Present, the back buffer resolved now).
bool Backend_ReadFrame(CDX* dx, CDX_Impl* impl, uint32_t* argb)
{
    IDirect3DDevice9* device = dx->D3DDevice;
    CDX_Backend* backend = impl->Backend;
    if (backend->Params.MultiSampleType != D3DMULTISAMPLE_NONE && !backend->Resolved)
        return false;
    if (backend->Resolved && !backend->Presented) {
        const HRESULT hr = Resolved_Update(backend, device);
        if (FAILED(hr)) {
            Log_Failure(dx->Logfile, "Read-back: resolving the multisampled frame", hr);
            return false;
        }
    }
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    bool done = false;
    D3DSURFACE_DESC desc;
    HRESULT hr = S_OK;
    IDirect3DSurface9* source = backend->Resolved;
    if (!source) {
        hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        source = back;
    }
    if (SUCCEEDED(hr))
        hr = source->GetDesc(&desc);
    if (SUCCEEDED(hr) && (desc.Width != impl->Width || desc.Height != impl->Height))
        hr = E_FAIL;
    if (SUCCEEDED(hr) && backend->ReadBack) {
        D3DSURFACE_DESC kept;
        if (FAILED(backend->ReadBack->GetDesc(&kept)) || kept.Width != desc.Width || kept.Height != desc.Height ||
            kept.Format != desc.Format)
            ReadBack_Release(backend);
    }
    if (SUCCEEDED(hr) && !backend->ReadBack)
        hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
            &backend->ReadBack, nullptr);
    copy = SUCCEEDED(hr) ? backend->ReadBack : nullptr;
    if (SUCCEEDED(hr))
        hr = device->GetRenderTargetData(source, copy);
    if (SUCCEEDED(hr))
        Drawn_Wait(backend, device);
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(hr))
        hr = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (SUCCEEDED(hr)) {
        const bool opaque = desc.Format == D3DFMT_X8R8G8B8;
        if (opaque || desc.Format == D3DFMT_A8R8G8B8) {
            for (unsigned y = 0; y < impl->Height; ++y) {
                const uint32_t* row
                    = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
                for (unsigned x = 0; x < impl->Width; ++x)
                    argb[size_t(y) * impl->Width + x] = opaque ? row[x] | 0xff000000u : row[x];
            }
            done = true;
        } else if (dx->Logfile)
            dx->Logfile->Print("Read-back: back buffer format %u is not 32-bit RGB\n", unsigned(desc.Format));
        copy->UnlockRect();
    } else
        Log_Failure(dx->Logfile, "Read-back of the back buffer", hr);
    if (back)
        back->Release();
    return done;
}

int CDX::Adapter_GetCount()
{
    IDirect3D9* d3d = D3D_Get(Impl->Backend, Logfile);
    return d3d ? int(d3d->GetAdapterCount()) : 0;
}

bool CDX::Adapter_GetName(int adapter, char* out)
{
    D3DADAPTER_IDENTIFIER9 id;
    if (!Identifier_Get(this, Impl->Backend, adapter, out, &id))
        return false;
    Text_Copy(out, id.Description);
    return true;
}

bool CDX::Adapter_GetDriver(int adapter, char* out)
{
    D3DADAPTER_IDENTIFIER9 id;
    if (!Identifier_Get(this, Impl->Backend, adapter, out, &id))
        return false;
    Text_Copy(out, id.Driver);
    return true;
}

// The driver's version as product.version.subversion.build.
bool CDX::Adapter_GetVersion(int adapter, char* out)
{
    D3DADAPTER_IDENTIFIER9 id;
    if (!Identifier_Get(this, Impl->Backend, adapter, out, &id))
        return false;
    char text[64];
    std::snprintf(text, sizeof(text), "%lu.%lu.%lu.%lu", (id.DriverVersion.HighPart >> 16) & 0xffffUL,
        id.DriverVersion.HighPart & 0xffffUL, (id.DriverVersion.LowPart >> 16) & 0xffffUL,
        id.DriverVersion.LowPart & 0xffffUL);
    Text_Copy(out, text);
    return true;
}

// The runtime and the display device the adapter drives.
bool CDX::Adapter_GetBuild(int adapter, char* out)
{
    D3DADAPTER_IDENTIFIER9 id;
    if (!Identifier_Get(this, Impl->Backend, adapter, out, &id))
        return false;
    char text[256];
    std::snprintf(text, sizeof(text), "Direct3D 9, display %s", id.DeviceName);
    Text_Copy(out, text);
    return true;
}

uint8_t CDX::DisplayModes_Enum(int adapter)
{
    std::vector<D3DDISPLAYMODE> modes;
    IDirect3D9* d3d = adapter >= 0 && adapter < Adapter_GetCount() ? D3D_Get(Impl->Backend, Logfile) : nullptr;
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        const UINT count = d3d ? d3d->GetAdapterModeCount(UINT(adapter), format) : 0;
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE m;
            if (SUCCEEDED(d3d->EnumAdapterModes(UINT(adapter), format, i, &m)) && m.Width > 0 && m.Height > 0)
                modes.push_back(m);
        }
    }
    return DisplayModes_Store(this, &modes);
}

bool CDX::Multisample_IsSupported(int adapter, uint32_t format, int samples)
{
    if (samples == 0)
        return true;
    if (samples < 2 || samples > 16 || adapter < 0 || adapter >= Adapter_GetCount())
        return false;
    IDirect3D9* d3d = D3D_Get(Impl->Backend, Logfile);
    const D3DFORMAT surface = format ? D3DFORMAT(format) : D3DFMT_X8R8G8B8;
    return d3d
        && SUCCEEDED(d3d->CheckDeviceMultiSampleType(UINT(adapter), D3DDEVTYPE_HAL, surface, TRUE,
            D3DMULTISAMPLE_TYPE(samples), nullptr));
}

bool CDX::Device_Init(HWND window, int adapter, D3DDISPLAYMODE mode, bool fullscreen, bool vsync, uint8_t samples)
{
    Device_Release();
    CDX_Backend* backend = Impl->Backend;
    unsigned width = 0, height = 0;
    if (!Mode_FrameSize(this, mode, &width, &height))
        return false;
    if (Impl->UseRecording) {
        Device_InitRecording(this, Impl, width, height);
        return true;
    }
    IDirect3D9* d3d = D3D_Get(backend, Logfile);
    if (!d3d)
        return false;
    if (adapter < 0 || adapter >= int(d3d->GetAdapterCount())) {
        if (Logfile)
            Logfile->Print("Device_Init: no adapter %d\n", adapter);
        return false;
    }
    ScreenWidth = uint16_t(width);
    ScreenHeight = uint16_t(height);
    Impl->Width = width;
    Impl->Height = height;

    if (!window) {
        backend->HiddenWindow = HiddenWindow_Create(width, height);
        if (!backend->HiddenWindow) {
            if (Logfile)
                Logfile->Print("Device_Init: no window for the off-screen device (error %lu)\n", GetLastError());
            return false;
        }
        window = backend->HiddenWindow;
        fullscreen = false;
    }
    if (samples > 0 && !Multisample_IsSupported(adapter, D3DFMT_X8R8G8B8, samples)) {
        if (Logfile)
            Logfile->Print("Device_Init: %u samples not supported; drawing without\n", samples);
        samples = 0;
    }

    D3DPRESENT_PARAMETERS& params = backend->Params;
    params = {};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.MultiSampleType = D3DMULTISAMPLE_TYPE(samples);
    // COPY keeps the presented frame in the back buffer for Screenshot_Save; multisampling needs DISCARD.
    params.SwapEffect = samples ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_COPY;
    params.hDeviceWindow = window;
    params.Windowed = fullscreen ? FALSE : TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = DepthFormat_Choose(d3d, adapter, D3DFMT_X8R8G8B8);
    if (params.AutoDepthStencilFormat != D3DFMT_D24S8 && Logfile)
        Logfile->Print("Device_Init: no D24S8 depth-stencil buffer; passes that need a stencil draw without\n");
    params.FullScreen_RefreshRateInHz = fullscreen ? mode.RefreshRate : 0;
    params.PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

    IDirect3DDevice9* device = nullptr;
    HRESULT hr = d3d->CreateDevice(UINT(adapter), D3DDEVTYPE_HAL, window,
        D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &params, &device);
    if (FAILED(hr)) // adapters without hardware transform and lighting
        hr = d3d->CreateDevice(UINT(adapter), D3DDEVTYPE_HAL, window,
            D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &params, &device);
    if (FAILED(hr) || !device) {
        Log_Failure(Logfile, "Device_Init: CreateDevice", hr);
        Device_Release();
        return false;
    }
    D3DDevice = device;
    StencilBits = params.AutoDepthStencilFormat == D3DFMT_D24S8 ? 8 : 0;
    if (!Resolved_Create(backend, device, Logfile)) {
        Device_Release();
        return false;
    }
    Device_SetFiltering(D3DDevice);
    backend->Presented = false;
    backend->LostLogged = false;
    backend->PresentFailLogged = false;
    if (Logfile) {
        char name[256];
        Adapter_GetName(adapter, name);
        Logfile->Print("Device: %s, Direct3D 9, %ux%u, %u samples%s\n", name, width, height, unsigned(samples),
            backend->HiddenWindow ? ", off-screen" : "");
    }
    return true;
}

void CDX::Device_Release()
{
    TextureList_Release();
    Impl->FontSpacing.clear();
    Resolved_Release(Impl->Backend);
    ReadBack_Release(Impl->Backend);
    if (D3DDevice)
        D3DDevice->Release();
    D3DDevice = nullptr;
    StencilBits = 0;
    if (Impl->Backend->HiddenWindow)
        DestroyWindow(Impl->Backend->HiddenWindow);
    Impl->Backend->HiddenWindow = nullptr;
    Impl->LightCount = 0;
}
