// CRenderer: the texture list and the matrix conversions shared by every renderer.
#include "core/Renderer.h"

#include <cstring>

#include "core/Logfile.h"
#include "renderer/ImageLoad.h"

CRenderer::CRenderer() = default;

CRenderer::~CRenderer()
{
    TextureList_Release();
    delete[] TextureList;
    TextureList = nullptr;
    TextureCapacity = 0;
}

unsigned CRenderer::Texture_AddToList(char* path) { return Texture_AddToList(path, 0); }

unsigned CRenderer::Texture_AddToList(char* path, unsigned long value)
{
    if (!path || !*path) {
        if (Logfile)
            Logfile->Print("Texture: no file name given\n");
        return TEXTURE_NONE;
    }
    const size_t length = std::strlen(path);
    if (length >= sizeof(T_TextureEntry::Path)) {
        if (Logfile)
            Logfile->Print("Texture %s: path longer than %zu characters\n", path, sizeof(T_TextureEntry::Path) - 1);
        return TEXTURE_NONE;
    }
    for (unsigned id = 0; id < TextureCount; ++id)
        if (std::strcmp(TextureList[id].Path, path) == 0)
            return id;
    if (TextureCount >= TEXTURE_NONE) {
        if (Logfile)
            Logfile->Print("Texture %s: texture list full\n", path);
        return TEXTURE_NONE;
    }

    if (!D3DDevice) {
        if (Logfile)
            Logfile->Print("Texture %s: no device to hold it (Device_Init first)\n", path);
        return TEXTURE_NONE;
    }

    T_Image image;
    const char* error = "";
    if (!Image_Load(path, &image, &error)) {
        if (Logfile)
            Logfile->Print("Texture %s: %s\n", path, error);
        return TEXTURE_NONE;
    }
    IDirect3DTexture9* texture = Texture_Create(image.Pixels.data(), image.Width, image.Height, value == 0);
    if (!texture) {
        if (Logfile)
            Logfile->Print("Texture %s: the device could not create a %ux%u texture\n", path, image.Width,
                           image.Height);
        return TEXTURE_NONE;
    }

    if (TextureCount == TextureCapacity) {
        const unsigned capacity = TextureCapacity ? TextureCapacity * 2 : 64;
        T_TextureEntry* list = new T_TextureEntry[capacity]();
        if (TextureCount)
            std::memcpy(list, TextureList, sizeof(T_TextureEntry) * TextureCount);
        delete[] TextureList;
        TextureList = list;
        TextureCapacity = capacity;
    }
    T_TextureEntry& entry = TextureList[TextureCount];
    std::memcpy(entry.Path, path, length + 1);
    entry.Texture = texture;
    return TextureCount++;
}

unsigned CRenderer::Texture_GetCount() const { return TextureCount; }

void CRenderer::TextureList_Release()
{
    for (unsigned id = 0; id < TextureCount; ++id) {
        if (TextureList[id].Texture)
            TextureList[id].Texture->Release();
        TextureList[id].Texture = nullptr;
    }
    TextureCount = 0;
}

T_Matrix4x4 CRenderer::D3D2Matrix(D3DMATRIX m)
{
    T_Matrix4x4 out;
    std::memcpy(out.m, m.m, sizeof(out.m));
    return out;
}

D3DMATRIX CRenderer::Matrix2D3D(T_Matrix4x4 m)
{
    D3DMATRIX out;
    std::memcpy(out.m, m.m, sizeof(out.m));
    return out;
}
