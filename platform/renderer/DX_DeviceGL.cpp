// CDX on Linux: device set-up on SDL2 and OpenGL (or the recording device), adapters, present, read-back.
#include "core/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Logfile.h"
#include "d3d9/GLDevice.h"
#include "d3d9/RecordingDevice.h"
#include "renderer/DXInternal.h"
#include "win32/sdl/Win32Sdl.h"

struct CDX_Backend {
    SDL_Window* Window = nullptr; // the window drawn into (the caller's, or our hidden one)
    bool OwnsWindow = false; // Window is the hidden window of an off-screen device
    SDL_GLContext Context = nullptr;
    CGLDevice* GL = nullptr; // the device when it draws with OpenGL; owned through D3DDevice

    // Adapter answers, filled once from a GL context.
    bool AdapterQueried = false;
    std::string GLRenderer, GLVendor, GLVersion;
    int MaxSamples = 0;
};

namespace {

// Offered where the display reports no modes of its own (the off-screen video driver).
const D3DDISPLAYMODE kStandardModes[] = {
    {640, 480, 60, D3DFMT_X8R8G8B8},
    {800, 600, 60, D3DFMT_X8R8G8B8},
    {1024, 768, 60, D3DFMT_X8R8G8B8},
    {1280, 720, 60, D3DFMT_X8R8G8B8},
    {1280, 800, 60, D3DFMT_X8R8G8B8},
    {1280, 1024, 60, D3DFMT_X8R8G8B8},
    {1366, 768, 60, D3DFMT_X8R8G8B8},
    {1440, 900, 60, D3DFMT_X8R8G8B8},
    {1600, 900, 60, D3DFMT_X8R8G8B8},
    {1680, 1050, 60, D3DFMT_X8R8G8B8},
    {1920, 1080, 60, D3DFMT_X8R8G8B8},
};

// The device draws into its own framebuffer object (depth 24, stencil 8), so the window needs no depth,
// stencil or samples: only colour is blitted to it.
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

// Takes a reference on SDL's video subsystem and its GL library once, for the rest of the process: Mesa's
// drivers do not free all they hold when unloaded, and loading them again costs tens of milliseconds for
// every device. SDL counts these references, so other users keep theirs. Without a display server the
// off-screen driver is chosen, unless the user named one.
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
    impl->Backend->GLRenderer = text(GL_RENDERER);
    impl->Backend->GLVendor = text(GL_VENDOR);
    impl->Backend->GLVersion = text(GL_VERSION);
    GLint samples = 0;
    if (epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object") ||
        epoxy_has_gl_extension("GL_EXT_framebuffer_multisample"))
        glGetIntegerv(GL_MAX_SAMPLES, &samples);
    impl->Backend->MaxSamples = samples;
    impl->Backend->AdapterQueried = true;
}

// Fills the adapter answers once: from the device's context, or from a short-lived hidden one.
void Adapter_Query(CDX_Impl* impl, CLogfile* log)
{
    if (impl->Backend->AdapterQueried)
        return;
    if (impl->UseRecording) {
        impl->Backend->GLRenderer = "Recording device";
        impl->Backend->GLVendor = "Quenta3D";
        impl->Backend->GLVersion = "recording";
        impl->Backend->MaxSamples = 16;
        impl->Backend->AdapterQueried = true;
        return;
    }
    if (impl->Backend->Context) {
        SDL_GL_MakeCurrent(impl->Backend->Window, impl->Backend->Context);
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

// One of the GL context's strings as the answer for adapter; false for an adapter out of range or a context
// that could not be asked.
bool Adapter_Text(CDX* dx, CDX_Impl* impl, int adapter, char* out, std::string CDX_Backend::*text)
{
    if (!Adapter_Valid(dx, adapter, out))
        return false;
    Adapter_Query(impl, dx->Logfile);
    Text_Copy(out, impl->Backend->*text);
    return impl->Backend->AdapterQueried;
}

void Present_Swap(void* user)
{
    const CDX_Impl* impl = static_cast<const CDX_Impl*>(user);
    SDL_GL_SwapWindow(impl->Backend->Window);
}

} // namespace

CDX_Backend* Backend_Create() { return new CDX_Backend; }

void Backend_Destroy(CDX_Backend* backend) { delete backend; }

void Backend_Present(CDX* dx, CDX_Impl*) { dx->D3DDevice->Present(nullptr, nullptr, nullptr, nullptr); }

bool Backend_ReadFrame(CDX*, CDX_Impl* impl, uint32_t* argb)
{
    return impl->Backend->GL && impl->Backend->GL->ReadPixels(argb);
}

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
    return Adapter_Text(this, Impl, adapter, out, &CDX_Backend::GLRenderer);
}

bool CDX::Adapter_GetDriver(int adapter, char* out)
{
    return Adapter_Text(this, Impl, adapter, out, &CDX_Backend::GLVendor);
}

bool CDX::Adapter_GetVersion(int adapter, char* out)
{
    return Adapter_Text(this, Impl, adapter, out, &CDX_Backend::GLVersion);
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
    std::snprintf(text, sizeof(text), "SDL %u.%u.%u, %s video, display %s", version.major, version.minor, version.patch,
        driver ? driver : "no", display ? display : "none");
    Text_Copy(out, text);
    return true;
}

uint8_t CDX::DisplayModes_Enum(int adapter)
{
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
    return DisplayModes_Store(this, &modes);
}

// What the device can really create: its framebuffer takes up to GL_MAX_SAMPLES samples.
bool CDX::Multisample_IsSupported(int adapter, uint32_t, int samples)
{
    if (samples == 0)
        return true;
    if (samples < 2 || adapter < 0 || adapter >= Adapter_GetCount())
        return false;
    Adapter_Query(Impl, Logfile);
    return samples <= Impl->Backend->MaxSamples;
}

bool CDX::Device_Init(HWND window, int adapter, D3DDISPLAYMODE mode, bool fullscreen, bool vsync, uint8_t samples)
{
    Device_Release();
    unsigned width = 0, height = 0;
    if (!Mode_FrameSize(this, mode, &width, &height))
        return false;
    ScreenWidth = uint16_t(width);
    ScreenHeight = uint16_t(height);
    Impl->Width = width;
    Impl->Height = height;

    if (Impl->UseRecording) {
        Device_InitRecording(this, Impl, width, height);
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
        Impl->Backend->OwnsWindow = true;
    } else if (fullscreen) {
        SDL_DisplayMode displayMode{SDL_PIXELFORMAT_RGB888, int(width), int(height), int(mode.RefreshRate), nullptr};
        if (SDL_SetWindowDisplayMode(sdlWindow, &displayMode) != 0 ||
            SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) != 0) {
            if (Logfile)
                Logfile->Print("Device_Init: full screen %ux%u refused (%s); staying "
                               "in a window\n",
                    width, height, SDL_GetError());
        }
    }
    Impl->Backend->Window = sdlWindow;
    Impl->Backend->Context = SDL_GL_CreateContext(sdlWindow);
    if (!Impl->Backend->Context || SDL_GL_MakeCurrent(sdlWindow, Impl->Backend->Context) != 0) {
        if (Logfile)
            Logfile->Print("Device_Init: no OpenGL 2.1 context: %s\n", SDL_GetError());
        Device_Release();
        return false;
    }
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync && Logfile)
        Logfile->Print("Device_Init: vertical sync not available: %s\n", SDL_GetError());
    Impl->Backend->AdapterQueried = false; // ask this context, the one that draws
    Adapter_Query(Impl, Logfile);
    if (samples > 0 && !Multisample_IsSupported(adapter, D3DFMT_X8R8G8B8, samples)) {
        if (Logfile)
            Logfile->Print("Device_Init: %u samples not supported (at most %d); "
                           "drawing without\n",
                samples, Impl->Backend->MaxSamples);
        samples = 0;
    }
    Impl->Backend->GL = new CGLDevice(width, height, samples);
    D3DDevice = Impl->Backend->GL;
    if (!Impl->Backend->GL->IsValid()) {
        if (Logfile)
            Logfile->Print("Device_Init: the OpenGL device cannot make its %ux%u framebuffer\n", width, height);
        Device_Release();
        return false;
    }
    Device_SetFiltering(D3DDevice);
    StencilBits = uint8_t(std::min(255u, Impl->Backend->GL->StencilBits()));
    if (StencilBits == 0 && Logfile)
        Logfile->Print("Device_Init: the depth buffer has no stencil; passes that need one draw without\n");
    if (!Impl->Backend->OwnsWindow) // an off-screen frame is only read back, never shown
        Impl->Backend->GL->SetPresentCallback(&Present_Swap, Impl);
    if (Logfile)
        Logfile->Print("Device: %s, %s, %ux%u, %u samples%s\n", Impl->Backend->GLRenderer.c_str(),
            Impl->Backend->GLVersion.c_str(), width, height, Impl->Backend->GL->Samples(),
            Impl->Backend->OwnsWindow ? ", off-screen" : "");
    return true;
}

void CDX::Device_Release()
{
    if (Impl->Backend->Context)
        SDL_GL_MakeCurrent(Impl->Backend->Window, Impl->Backend->Context);
    TextureList_Release();
    Impl->FontSpacing.clear();
    if (D3DDevice)
        D3DDevice->Release();
    D3DDevice = nullptr;
    StencilBits = 0;
    Impl->Backend->GL = nullptr;
    if (Impl->Backend->Context) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(Impl->Backend->Context);
    }
    Impl->Backend->Context = nullptr;
    if (Impl->Backend->OwnsWindow && Impl->Backend->Window)
        SDL_DestroyWindow(Impl->Backend->Window);
    Impl->Backend->Window = nullptr;
    Impl->Backend->OwnsWindow = false;
    Impl->LightCount = 0;
}
