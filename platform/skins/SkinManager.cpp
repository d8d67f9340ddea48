// CSkinManager: the search of the two skin folders, loading once, and ownership.
#include "SkinManager.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Skin.h"
#include "SkinMeshInternal.h"
#include "core/Logfile.h"
#include "core/Renderer.h"

namespace {

// Whether anything stands at path; nothing is opened, so a FIFO there cannot block the search.
bool File_Exists(const std::string& path)
{
    std::error_code failure;
    return std::filesystem::exists(path, failure);
}

// The folder part of a path, with its trailing separator ("" for a bare file name).
std::string Path_Folder(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

CSkinManager::CSkinManager() : GlobalObjPath{}, LocalObjPath{}, Renderer(nullptr) {}

CSkinManager::~CSkinManager()
{
    for (auto& entry : Skins)
        delete entry.second;
}

void CSkinManager::Link_Renderer(CRenderer* renderer) { Renderer = renderer; }

CSkin* CSkinManager::AddSkinToList(char* name)
{
    if (!Renderer)
        return nullptr;
    CLogfile* log = Renderer->Logfile;
    if (!name || !*name) {
        if (log)
            log->Print("Skin: no file name given\n");
        return nullptr;
    }
    const std::string key = name;
    auto known = Skins.find(key);
    if (known != Skins.end())
        return known->second;
    Skins[key] = nullptr; // a failure below is remembered: the name is not tried again

    if (!SkinPath_IsContained(key)) {
        if (log)
            log->Print("Skin %s: refused, the name leads out of the skin folders\n", name);
        return nullptr;
    }
    std::string path = std::string(LocalObjPath) + key;
    if (!File_Exists(path)) {
        path = std::string(GlobalObjPath) + key;
        if (!File_Exists(path)) {
            if (log)
                log->Print("Skin %s: not found in %s or %s\n", name, LocalObjPath, GlobalObjPath);
            return nullptr;
        }
    }

    T_SkinMesh mesh;
    std::string error, warning;
    const std::string folder = Path_Folder(path);
    if (!SkinMesh_Load(path, folder, &mesh, &error, &warning)) {
        if (log)
            log->Print("Skin %s: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    // One log line per warning line, each naming the skin.
    for (size_t start = 0; log && start < warning.size();) {
        size_t end = warning.find('\n', start);
        if (end == std::string::npos)
            end = warning.size();
        if (end > start)
            log->Print("Skin %s: %.*s\n", path.c_str(), int(end - start), warning.c_str() + start);
        start = end + 1;
    }
    CSkin* skin = new CSkin();
    std::snprintf(skin->Name, sizeof(skin->Name), "%s", name);
    if (!skin->Skin_Upload(mesh, folder.c_str(), path.c_str(), Renderer)) {
        delete skin;
        return nullptr;
    }
    size_t triangles = mesh.Indices.size() / 3;
    if (log)
        log->Print("Skin %s loaded: %zu vertices, %zu triangles, %zu materials\n", path.c_str(), mesh.Vertices.size(),
                   triangles, mesh.Groups.size());
    Skins[key] = skin;
    return skin;
}
