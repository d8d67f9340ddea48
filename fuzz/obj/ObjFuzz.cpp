// Fuzz target: OBJ text through the Skins library's manager on the recording device. Input up to a
// line "#mtl" is the OBJ (preceded by "mtllib fuzz.mtl"), the rest is fuzz.mtl.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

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
    // One scratch folder per process, removed at exit.
    static const struct T_Scratch {
        std::string Path = "objfuzz-" + std::to_string(getpid()) + "/";
        T_Scratch() { std::filesystem::create_directories(Path); }
        ~T_Scratch() { std::filesystem::remove_all(Path); }
    } scratch;
    const std::string& folder = scratch.Path;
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
