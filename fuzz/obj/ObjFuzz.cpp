// Fuzz target: OBJ text through the Skins library's manager on the recording device. Input up to a
// line "#mtl" is the OBJ (preceded by "mtllib fuzz.mtl"), the rest is fuzz.mtl.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"
#include "skins/Skin.h"
#include "skins/SkinManager.h"

namespace {

bool File_Put(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0;
}

CDX* Renderer_Get()
{
    static CDX* dx = [] {
        CDX* r = new CDX();
        r->Device_UseRecording(true);
        D3DDISPLAYMODE mode{64, 64, 60, D3DFMT_X8R8G8B8};
        r->Device_Init(nullptr, 0, mode, false, false, 0);
        return r;
    }();
    return dx;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A scratch folder for this input only: libFuzzer may end the process without running static
    // destructors, so nothing is left for exit time to remove.
    static const std::string folder = "objfuzz-" + std::to_string(getpid()) + "/";
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    struct T_Cleanup {
        ~T_Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t split = text.find("\n#mtl\n");
    std::string obj = "mtllib fuzz.mtl\n" + text.substr(0, split);
    std::string mtl = split == std::string::npos ? std::string() : text.substr(split + 6);
    if (!File_Put(folder + "fuzz.obj", obj) || !File_Put(folder + "fuzz.mtl", mtl))
        return 0;

    CDX* dx = Renderer_Get();
    static_cast<CRecordingDevice*>(dx->D3DDevice)->ClearLog(); // the log would grow with every input
    CSkinManager skins;
    std::snprintf(skins.LocalObjPath, sizeof(skins.LocalObjPath), "%s", folder.c_str());
    skins.Link_Renderer(dx);
    char name[] = "fuzz.obj";
    if (CSkin* skin = skins.AddSkinToList(name)) {
        const T_BoundingData& b = skin->BoundingData;
        // A loaded skin has a real box and draws within its buffers (the recording device checks).
        if (!(b.Min.x <= b.Max.x && b.Min.y <= b.Max.y && b.Min.z <= b.Max.z && b.Radius >= 0.0f))
            __builtin_trap();
        skin->Render_Model();
        skin->Render_Model_Again();
    }
    return 0;
}
