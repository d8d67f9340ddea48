// CDX: what both backends share of the device: frames, screenshots, textures, the filtering it asks for.
// Device set-up, present and read-back are the backend's (DX_DeviceGL.cpp, or the Windows DX_DeviceD3D9.cpp).
#include "core/Renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "core/Logfile.h"
#include "core/Math3D.h"
#include "d3d9/RecordingDevice.h"
#include "renderer/DXInternal.h"

void Device_SetFiltering(IDirect3DDevice9* device)
{
    for (DWORD stage = 0; stage < D3DMAXTEXTURESTAGES; ++stage) {
        device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
}

void Text_Copy(char* out, const std::string& text)
{
    const size_t length = std::min(text.size(), size_t(255));
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

bool Mode_FrameSize(CRenderer* renderer, const D3DDISPLAYMODE& mode, unsigned* width, unsigned* height)
{
    *width = std::min(mode.Width ? mode.Width : unsigned(renderer->ScreenWidth), DX_MAX_FRAME_SIDE);
    *height = std::min(mode.Height ? mode.Height : unsigned(renderer->ScreenHeight), DX_MAX_FRAME_SIDE);
    if (*width == 0 || *height == 0) {
        if (renderer->Logfile)
            renderer->Logfile->Print("Device_Init: display mode of zero size\n");
        return false;
    }
    return true;
}

bool Adapter_Valid(CDX* dx, int adapter, char* out)
{
    if (!out)
        return false;
    out[0] = '\0';
    return adapter >= 0 && adapter < dx->Adapter_GetCount();
}

uint8_t DisplayModes_Store(CRenderer* renderer, std::vector<D3DDISPLAYMODE>* modes)
{
    auto key = [](const D3DDISPLAYMODE& m) { return std::make_tuple(m.Format, m.Width, m.Height, m.RefreshRate); };
    std::sort(modes->begin(), modes->end(),
        [&](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return key(a) < key(b); });
    modes->erase(std::unique(modes->begin(), modes->end(),
                     [&](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return key(a) == key(b); }),
        modes->end());
    std::memset(renderer->DisplayModes, 0, sizeof(renderer->DisplayModes));
    const size_t count = std::min(modes->size(), size_t(RENDERER_MAX_DISPLAYMODES));
    std::copy(modes->begin(), modes->begin() + long(count), renderer->DisplayModes);
    return uint8_t(count);
}

namespace {

// One mip level from the one above it: each texel the mean of up to 2x2 texels.
std::vector<uint32_t> Mip_Halve(const std::vector<uint32_t>& from, unsigned width, unsigned height)
{
    const unsigned w = std::max(width / 2, 1u), h = std::max(height / 2, 1u);
    std::vector<uint32_t> to(size_t(w) * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const unsigned x0 = std::min(x * 2, width - 1), x1 = std::min(x * 2 + 1, width - 1);
            const unsigned y0 = std::min(y * 2, height - 1), y1 = std::min(y * 2 + 1, height - 1);
            const uint32_t p[4] = {from[size_t(y0) * width + x0], from[size_t(y0) * width + x1],
                from[size_t(y1) * width + x0], from[size_t(y1) * width + x1]};
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                unsigned sum = 2; // rounds to nearest
                for (uint32_t texel : p)
                    sum += (texel >> shift) & 0xffu;
                out |= uint32_t(sum / 4) << shift;
            }
            to[size_t(y) * w + x] = out;
        }
    return to;
}

} // namespace

CDX::CDX()
    : Impl(new CDX_Impl)
{
    Impl->Backend = Backend_Create();
    Matrix_SetIdentity(&Impl->View);
    Matrix_SetIdentity(&Impl->Projection);
    Matrix_SetIdentity(&WorldMatrix);
}

CDX::~CDX()
{
    Device_Release();
    Backend_Destroy(Impl->Backend);
    delete Impl;
}

void CDX::Device_UseRecording(bool on) { Impl->UseRecording = on; }

void Device_InitRecording(CDX* dx, CDX_Impl* impl, unsigned width, unsigned height)
{
    dx->ScreenWidth = uint16_t(width);
    dx->ScreenHeight = uint16_t(height);
    impl->Width = width;
    impl->Height = height;
    dx->D3DDevice = new CRecordingDevice(width, height);
    dx->StencilBits = 8; // it keeps every state, as a D24S8 device would
    Device_SetFiltering(dx->D3DDevice);
    if (dx->Logfile)
        dx->Logfile->Print("Device: recording device, %ux%u\n", width, height);
}

void CDX::Render_Begin()
{
    if (!D3DDevice)
        return;
    PolyCount = 0; // the count is per frame: the overlay shows this frame's triangles
    D3DDevice->BeginScene();
    const DWORD flags = (Impl->ClearTarget ? D3DCLEAR_TARGET : 0) | (Impl->ClearDepth ? D3DCLEAR_ZBUFFER : 0);
    if (flags)
        D3DDevice->Clear(0, nullptr, flags, Impl->ClearColor, 1.0f, 0);
}

void CDX::Render_End()
{
    if (!D3DDevice)
        return;
    D3DDevice->EndScene();
    Backend_Present(this, Impl);
}

bool CDX::Screenshot_Read(uint32_t* argb)
{
    return argb && D3DDevice && Backend_ReadFrame(this, Impl, argb);
}

bool CDX::Screenshot_Save(const char* pngPath)
{
    if (!pngPath || !*pngPath)
        return false;
    const size_t texels = size_t(Impl->Width) * Impl->Height;
    std::vector<uint32_t> argb(texels);
    if (!Screenshot_Read(argb.data())) {
        if (Logfile)
            Logfile->Print("Screenshot %s: %s\n", pngPath,
                !D3DDevice               ? "no device"
                    : Impl->UseRecording ? "the recording device keeps no frame"
                                         : "the device cannot read its frame");
        return false;
    }
    std::vector<uint8_t> rgb(texels * 3);
    for (size_t i = 0; i < texels; ++i) {
        rgb[i * 3 + 0] = uint8_t(argb[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(argb[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(argb[i]);
    }
    if (!stbi_write_png(pngPath, int(Impl->Width), int(Impl->Height), 3, rgb.data(), int(Impl->Width) * 3)) {
        if (Logfile)
            Logfile->Print("Screenshot %s: the file cannot be written\n", pngPath);
        return false;
    }
    return true;
}

IDirect3DTexture9* CDX::Texture_Create(const uint32_t* pixels, unsigned width, unsigned height, bool mipmaps)
{
    IDirect3DTexture9* texture = nullptr;
    if (!D3DDevice || !pixels || width == 0 || height == 0 ||
        FAILED(D3DDevice->CreateTexture(
            width, height, mipmaps ? 0 : 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)) ||
        !texture)
        return nullptr;
    std::vector<uint32_t> level(pixels, pixels + size_t(width) * height);
    const DWORD levels = std::max<DWORD>(texture->GetLevelCount(), 1);
    for (DWORD l = 0; l < levels; ++l) {
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(l, &locked, nullptr, 0)) || !locked.pBits) {
            texture->Release();
            return nullptr;
        }
        for (unsigned y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch),
                level.data() + size_t(y) * width, size_t(width) * 4);
        texture->UnlockRect(l);
        if (l + 1 < levels) {
            level = Mip_Halve(level, width, height);
            width = std::max(width / 2, 1u);
            height = std::max(height / 2, 1u);
        }
    }
    return texture;
}
