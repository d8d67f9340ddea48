// CSkin: static device buffers of one mesh and its draws, one per material.
#include "Skin.h"

#include <cstring>

#include <stb_image.h>

#include "SkinMeshInternal.h"
#include "core/Logfile.h"
#include "core/Renderer.h"

namespace {

constexpr DWORD kSkinFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kAlphaReference = 0x80;

// Render states an alpha-tested group changes, saved before and put back after.
const D3DRENDERSTATETYPE kAlphaStates[] = {D3DRS_ALPHATESTENABLE, D3DRS_ALPHAREF, D3DRS_ALPHAFUNC, D3DRS_CULLMODE};

// Whether a picture has texels that are not opaque: an alpha channel alone (a 32-bit picture that is
// opaque throughout) does not make a card of it. The header is read first so that pictures without
// an alpha channel are not decoded.
bool Picture_HasAlpha(const std::string& path)
{
    int width, height, channels;
    if (!stbi_info(path.c_str(), &width, &height, &channels) || (channels != 2 && channels != 4))
        return false;
    unsigned char* texels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!texels)
        return false;
    bool translucent = false;
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n && !translucent; ++i)
        translucent = texels[i * 4 + 3] < 255;
    stbi_image_free(texels);
    return translucent;
}

} // namespace

CSkin::CSkin()
    : BoundingData{}, Name{}, Renderer(nullptr), VertexBuffer(nullptr), IndexBuffer(nullptr), VertexCount(0)
{
}

CSkin::~CSkin() { Buffers_Release(); }

void CSkin::Buffers_Release()
{
    if (VertexBuffer)
        VertexBuffer->Release();
    if (IndexBuffer)
        IndexBuffer->Release();
    VertexBuffer = nullptr;
    IndexBuffer = nullptr;
    VertexCount = 0;
    Groups.clear();
}

bool CSkin::Skin_Upload(const T_SkinMesh& mesh, const char* folder, const char* path, CRenderer* renderer)
{
    IDirect3DDevice9* device = renderer ? renderer->D3DDevice : nullptr;
    auto refuse = [&](const char* why) {
        if (renderer && renderer->Logfile)
            renderer->Logfile->Print("Skin %s: %s\n", path, why);
        Buffers_Release();
        return false;
    };
    if (!device)
        return refuse("no device to upload to");

    const bool wide = mesh.Vertices.size() > 0xFFFF; // 16-bit indices reach vertex 65535
    const UINT vertexBytes = UINT(mesh.Vertices.size() * sizeof(T_Vertex_PNT1));
    const UINT indexBytes = UINT(mesh.Indices.size() * (wide ? 4 : 2));
    void* data = nullptr;
    if (FAILED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kSkinFVF, D3DPOOL_MANAGED, &VertexBuffer,
                                          nullptr)) ||
        !VertexBuffer)
        return refuse("the device refused its vertex buffer");
    if (FAILED(VertexBuffer->Lock(0, 0, &data, 0)) || !data)
        return refuse("its vertex buffer cannot be locked");
    std::memcpy(data, mesh.Vertices.data(), vertexBytes);
    VertexBuffer->Unlock();

    if (FAILED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                         D3DPOOL_MANAGED, &IndexBuffer, nullptr)) ||
        !IndexBuffer)
        return refuse("the device refused its index buffer");
    data = nullptr;
    if (FAILED(IndexBuffer->Lock(0, 0, &data, 0)) || !data)
        return refuse("its index buffer cannot be locked");
    if (wide) {
        std::memcpy(data, mesh.Indices.data(), indexBytes);
    } else {
        uint16_t* out = static_cast<uint16_t*>(data);
        for (size_t i = 0; i < mesh.Indices.size(); ++i)
            out[i] = uint16_t(mesh.Indices[i]);
    }
    IndexBuffer->Unlock();

    Renderer = renderer;
    VertexCount = uint32_t(mesh.Vertices.size());
    BoundingData = mesh.Bounds;
    std::vector<T_SkinGroup> alphaGroups;
    for (const T_SkinMeshGroup& g : mesh.Groups) {
        T_SkinGroup group = {g.Material, TEXTURE_NONE, false, g.StartIndex, g.TriangleCount};
        if (!g.DiffuseMap.empty() && !SkinPath_IsContained(g.DiffuseMap)) {
            if (renderer->Logfile)
                renderer->Logfile->Print("Skin %s: texture %s refused, the name leads out of the skin's folder\n", path,
                                         g.DiffuseMap.c_str());
        } else if (!g.DiffuseMap.empty()) {
            std::string picture = std::string(folder) + g.DiffuseMap;
            group.Texture = renderer->Texture_AddToList(const_cast<char*>(picture.c_str()));
            group.AlphaTest = group.Texture < TEXTURE_NONE && (g.AlphaMap || Picture_HasAlpha(picture));
        }
        (group.AlphaTest ? alphaGroups : Groups).push_back(group);
    }
    Groups.insert(Groups.end(), alphaGroups.begin(), alphaGroups.end());
    return true;
}

void CSkin::Groups_Draw()
{
    IDirect3DDevice9* device = Renderer->D3DDevice;
    DWORD saved[4] = {};
    bool alphaOn = false;
    for (const T_SkinGroup& g : Groups) {
        if (g.AlphaTest && !alphaOn) {
            for (size_t i = 0; i < 4; ++i)
                device->GetRenderState(kAlphaStates[i], &saved[i]);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            device->SetRenderState(D3DRS_ALPHAREF, kAlphaReference);
            device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE); // cards are seen from both sides
            alphaOn = true;
        }
        D3DMATERIAL9 material = g.Material;
        Renderer->Material_Set(&material);
        Renderer->Texture_Set(0, g.Texture);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, VertexCount, g.StartIndex, g.TriangleCount);
        Renderer->PolyCount += g.TriangleCount;
    }
    if (alphaOn)
        for (size_t i = 0; i < 4; ++i)
            device->SetRenderState(kAlphaStates[i], saved[i]);
}

bool CSkin::Render_Model()
{
    if (!Renderer || !Renderer->D3DDevice || !VertexBuffer || !IndexBuffer)
        return false;
    Renderer->VertexFormat_Set(3);
    Renderer->D3DDevice->SetStreamSource(0, VertexBuffer, 0, sizeof(T_Vertex_PNT1));
    Renderer->D3DDevice->SetIndices(IndexBuffer);
    Groups_Draw();
    return true;
}

bool CSkin::Render_Model_Again()
{
    if (!Renderer || !Renderer->D3DDevice || !VertexBuffer || !IndexBuffer)
        return false;
    if (Groups.size() != 1 || Groups[0].AlphaTest)
        return Render_Model();
    const T_SkinGroup& g = Groups[0];
    Renderer->D3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, VertexCount, g.StartIndex, g.TriangleCount);
    Renderer->PolyCount += g.TriangleCount;
    return true;
}
