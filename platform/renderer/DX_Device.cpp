// CDX: device set-up on SDL2 and OpenGL (or the recording device), adapters, frames, screenshots.
#include "core/Renderer.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "core/Logfile.h"
#include "core/Math3D.h"
#include "d3d9/GLDevice.h"
#include "d3d9/RecordingDevice.h"
#include "renderer/DXInternal.h"
#include "win32/sdl/Win32Sdl.h"

namespace {

constexpr unsigned kMaxFrameSide = 16384;

// Offered where the display reports no modes of its own (the off-screen video driver).
const D3DDISPLAYMODE kStandardModes[] = {
    {640, 480, 60, D3DFMT_X8R8G8B8},   {800, 600, 60, D3DFMT_X8R8G8B8},   {1024, 768, 60, D3DFMT_X8R8G8B8},
    {1280, 720, 60, D3DFMT_X8R8G8B8},  {1280, 800, 60, D3DFMT_X8R8G8B8},  {1280, 1024, 60, D3DFMT_X8R8G8B8},
    {1366, 768, 60, D3DFMT_X8R8G8B8},  {1440, 900, 60, D3DFMT_X8R8G8B8},  {1600, 900, 60, D3DFMT_X8R8G8B8},
    {1680, 1050, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_X8R8G8B8},
};

void Text_Copy(char* out, const std::string& text)
{
    const size_t length = std::min(text.size(), size_t(255));
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// The device draws into its own framebuffer object, so the window needs no depth or samples.
void GL_SetAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

// Takes a reference on SDL's video subsystem and its GL library once, for the rest of the
// process: Mesa's drivers do not free all they hold when unloaded, and loading them again costs
// tens of milliseconds for every device. SDL counts these references, so other users keep
// theirs. Without a display server the off-screen driver is chosen, unless the user named one.
bool Video_Acquire(CLogfile* log)
{
    static bool held = false;
    if (held)
        return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (log)
            log->Print("Video: SDL cannot start its video subsystem: %s\n", SDL_GetError());
        return false;
    }
    GL_SetAttributes();
    if (SDL_GL_LoadLibrary(nullptr) != 0 && log)
        log->Print("Video: no OpenGL library: %s\n", SDL_GetError());
    held = true;
    return true;
}

// The strings and sample limit of the current GL context.
void Adapter_ReadGL(CDX_Impl* impl)
{
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return std::string(s ? reinterpret_cast<const char*>(s) : "");
    };
    impl->GLRenderer = text(GL_RENDERER);
    impl->GLVendor = text(GL_VENDOR);
    impl->GLVersion = text(GL_VERSION);
    GLint samples = 0;
    if (epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object") ||
        epoxy_has_gl_extension("GL_EXT_framebuffer_multisample"))
        glGetIntegerv(GL_MAX_SAMPLES, &samples);
    impl->MaxSamples = samples;
    impl->AdapterQueried = true;
}

// Fills the adapter answers once: from the device's context, or from a short-lived hidden one.
void Adapter_Query(CDX_Impl* impl, CLogfile* log)
{
    if (impl->AdapterQueried)
        return;
    if (impl->UseRecording) {
        impl->GLRenderer = "Recording device";
        impl->GLVendor = "Quenta3D";
        impl->GLVersion = "recording";
        impl->MaxSamples = 16;
        impl->AdapterQueried = true;
        return;
    }
    if (impl->Context) {
        SDL_GL_MakeCurrent(impl->Window, impl->Context);
        Adapter_ReadGL(impl);
        return;
    }
    if (!Video_Acquire(log))
        return;
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    GL_SetAttributes();
    SDL_Window* window = SDL_CreateWindow("Quenta3D adapter", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context && SDL_GL_MakeCurrent(window, context) == 0)
        Adapter_ReadGL(impl);
    else if (log)
        log->Print("Adapter: no OpenGL context to ask: %s\n", SDL_GetError());
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    if (previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
}

// Empties out (when given) and says whether adapter is one of the renderer's.
bool Adapter_Valid(CDX* dx, int adapter, char* out)
{
    if (!out)
        return false;
    out[0] = '\0';
    return adapter >= 0 && adapter < dx->Adapter_GetCount();
}

// One of the GL context's strings as the answer for adapter; false for an adapter out of range
// or a context that could not be asked.
bool Adapter_Text(CDX* dx, CDX_Impl* impl, int adapter, char* out, std::string CDX_Impl::*text)
{
    if (!Adapter_Valid(dx, adapter, out))
        return false;
    Adapter_Query(impl, dx->Logfile);
    Text_Copy(out, impl->*text);
    return impl->AdapterQueried;
}

void Present_Swap(void* user)
{
    const CDX_Impl* impl = static_cast<const CDX_Impl*>(user);
    SDL_GL_SwapWindow(impl->Window);
}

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

CDX::CDX() : Impl(new CDX_Impl)
{
    Matrix_SetIdentity(&Impl->View);
    Matrix_SetIdentity(&Impl->Projection);
    Matrix_SetIdentity(&WorldMatrix);
}

CDX::~CDX()
{
    Device_Release();
    delete Impl;
}

void CDX::Device_UseRecording(bool on) { Impl->UseRecording = on; }

int CDX::Adapter_GetCount()
{
    if (Impl->UseRecording)
        return 1;
    if (!Video_Acquire(Logfile))
        return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 1; // an off-screen device needs no display
}

bool CDX::Adapter_GetName(int adapter, char* out)
{
    return Adapter_Text(this, Impl, adapter, out, &CDX_Impl::GLRenderer);
}

bool CDX::Adapter_GetDriver(int adapter, char* out)
{
    return Adapter_Text(this, Impl, adapter, out, &CDX_Impl::GLVendor);
}

bool CDX::Adapter_GetVersion(int adapter, char* out)
{
    return Adapter_Text(this, Impl, adapter, out, &CDX_Impl::GLVersion);
}

// The SDL version and video driver, and the display's name.
bool CDX::Adapter_GetBuild(int adapter, char* out)
{
    if (!Adapter_Valid(this, adapter, out))
        return false;
    if (Impl->UseRecording) {
        Text_Copy(out, "recording");
        return true;
    }
    SDL_version version;
    SDL_GetVersion(&version);
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* display = SDL_GetDisplayName(adapter);
    char text[256];
    std::snprintf(text, sizeof(text), "SDL %u.%u.%u, %s video, display %s", version.major, version.minor,
                  version.patch, driver ? driver : "no", display ? display : "none");
    Text_Copy(out, text);
    return true;
}

uint8_t CDX::DisplayModes_Enum(int adapter)
{
    std::memset(DisplayModes, 0, sizeof(DisplayModes));
    std::vector<D3DDISPLAYMODE> modes;
    if (!Impl->UseRecording && adapter >= 0 && Video_Acquire(Logfile)) {
        const int count = SDL_GetNumDisplayModes(adapter);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(adapter, i, &m) != 0 || m.w <= 0 || m.h <= 0)
                continue;
            const int bits = SDL_BITSPERPIXEL(m.format);
            if (bits != 24 && bits != 32 && bits != 16)
                continue;
            modes.push_back(D3DDISPLAYMODE{UINT(m.w), UINT(m.h), UINT(m.refresh_rate > 0 ? m.refresh_rate : 60),
                                           bits == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8});
        }
    }
    if (modes.empty() && adapter >= 0 && adapter < Adapter_GetCount())
        modes.assign(std::begin(kStandardModes), std::end(kStandardModes));
    auto key = [](const D3DDISPLAYMODE& m) {
        return std::make_tuple(m.Format, m.Width, m.Height, m.RefreshRate);
    };
    std::sort(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        return key(a) < key(b);
    });
    modes.erase(std::unique(modes.begin(), modes.end(),
                            [&](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return key(a) == key(b); }),
                modes.end());
    const size_t count = std::min(modes.size(), size_t(RENDERER_MAX_DISPLAYMODES));
    std::copy(modes.begin(), modes.begin() + long(count), DisplayModes);
    return uint8_t(count);
}

// What the device can really create: its framebuffer takes up to GL_MAX_SAMPLES samples.
bool CDX::Multisample_IsSupported(int adapter, uint32_t, int samples)
{
    if (samples == 0)
        return true;
    if (samples < 2 || adapter < 0 || adapter >= Adapter_GetCount())
        return false;
    Adapter_Query(Impl, Logfile);
    return samples <= Impl->MaxSamples;
}

bool CDX::Device_Init(HWND window, int adapter, D3DDISPLAYMODE mode, bool fullscreen, bool vsync, uint8_t samples)
{
    Device_Release();
    const unsigned width = std::min(mode.Width ? mode.Width : unsigned(ScreenWidth), kMaxFrameSide);
    const unsigned height = std::min(mode.Height ? mode.Height : unsigned(ScreenHeight), kMaxFrameSide);
    if (width == 0 || height == 0) {
        if (Logfile)
            Logfile->Print("Device_Init: display mode of zero size\n");
        return false;
    }
    ScreenWidth = uint16_t(width);
    ScreenHeight = uint16_t(height);
    Impl->Width = width;
    Impl->Height = height;

    if (Impl->UseRecording) {
        D3DDevice = new CRecordingDevice(width, height);
        if (Logfile)
            Logfile->Print("Device: recording device, %ux%u\n", width, height);
        return true;
    }

    if (!Video_Acquire(Logfile))
        return false;
    SDL_Window* sdlWindow = Shim_SdlWindow(window);
    if (window && !sdlWindow) {
        if (Logfile)
            Logfile->Print("Device_Init: the window has no SDL window\n");
        return false;
    }
    GL_SetAttributes();
    if (!sdlWindow) {
        sdlWindow = SDL_CreateWindow("Quenta3D", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(width),
                                     int(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!sdlWindow) {
            if (Logfile)
                Logfile->Print("Device_Init: no window for the off-screen device: %s\n", SDL_GetError());
            return false;
        }
        Impl->OwnsWindow = true;
    } else if (fullscreen) {
        SDL_DisplayMode displayMode{SDL_PIXELFORMAT_RGB888, int(width), int(height), int(mode.RefreshRate), nullptr};
        if (SDL_SetWindowDisplayMode(sdlWindow, &displayMode) != 0 ||
            SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) != 0) {
            if (Logfile)
                Logfile->Print("Device_Init: full screen %ux%u refused (%s); staying in a window\n", width, height,
                               SDL_GetError());
        }
    }
    Impl->Window = sdlWindow;
    Impl->Context = SDL_GL_CreateContext(sdlWindow);
    if (!Impl->Context || SDL_GL_MakeCurrent(sdlWindow, Impl->Context) != 0) {
        if (Logfile)
            Logfile->Print("Device_Init: no OpenGL 2.1 context: %s\n", SDL_GetError());
        Device_Release();
        return false;
    }
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync && Logfile)
        Logfile->Print("Device_Init: vertical sync not available: %s\n", SDL_GetError());
    Impl->AdapterQueried = false; // ask this context, the one that draws
    Adapter_Query(Impl, Logfile);
    if (samples > 0 && !Multisample_IsSupported(adapter, D3DFMT_X8R8G8B8, samples)) {
        if (Logfile)
            Logfile->Print("Device_Init: %u samples not supported (at most %d); drawing without\n", samples,
                           Impl->MaxSamples);
        samples = 0;
    }
    Impl->GL = new CGLDevice(width, height, samples);
    D3DDevice = Impl->GL;
    if (!Impl->GL->IsValid()) {
        if (Logfile)
            Logfile->Print("Device_Init: the OpenGL device cannot make its %ux%u framebuffer\n", width, height);
        Device_Release();
        return false;
    }
    if (!Impl->OwnsWindow) // an off-screen frame is only read back, never shown
        Impl->GL->SetPresentCallback(&Present_Swap, Impl);
    if (Logfile)
        Logfile->Print("Device: %s, %s, %ux%u, %u samples%s\n", Impl->GLRenderer.c_str(), Impl->GLVersion.c_str(),
                       width, height, Impl->GL->Samples(), Impl->OwnsWindow ? ", off-screen" : "");
    return true;
}

void CDX::Device_Release()
{
    if (Impl->Context)
        SDL_GL_MakeCurrent(Impl->Window, Impl->Context);
    TextureList_Release();
    Impl->FontSpacing.clear();
    if (D3DDevice)
        D3DDevice->Release();
    D3DDevice = nullptr;
    Impl->GL = nullptr;
    if (Impl->Context) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(Impl->Context);
    }
    Impl->Context = nullptr;
    if (Impl->OwnsWindow && Impl->Window)
        SDL_DestroyWindow(Impl->Window);
    Impl->Window = nullptr;
    Impl->OwnsWindow = false;
    Impl->LightCount = 0;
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
    D3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

bool CDX::Screenshot_Read(uint32_t* argb)
{
    return argb && Impl->GL && Impl->GL->ReadPixels(argb);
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
                           Impl->GL    ? "the device cannot read its frame"
                           : D3DDevice ? "the recording device keeps no frame"
                                       : "no device");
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
        FAILED(D3DDevice->CreateTexture(width, height, mipmaps ? 0 : 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                        nullptr)) ||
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
