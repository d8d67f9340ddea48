// A 32-bit texture with its mipmap levels held in memory.
#include "d3d9/MemoryTexture.h"

namespace {
constexpr UINT MAX_TEXTURE_SIZE = 8192;

UINT Chain_Length(UINT width, UINT height)
{
    UINT levels = 1;
    while ((width >> levels) > 0 || (height >> levels) > 0)
        ++levels;
    return levels;
}
} // namespace

bool CMemoryTexture::Texture_IsValid(UINT width, UINT height, D3DFORMAT format)
{
    return width > 0 && height > 0 && width <= MAX_TEXTURE_SIZE && height <= MAX_TEXTURE_SIZE &&
           (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8);
}

CMemoryTexture::CMemoryTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format)
    : Width(width), Height(height), Usage(usage), Format(format)
{
    const UINT chain = Chain_Length(width, height);
    if (levels == 0 || levels > chain)
        levels = chain;
    Levels.resize(levels);
    for (UINT level = 0; level < levels; ++level)
        Levels[level].assign(static_cast<size_t>(LevelWidth(level)) * LevelHeight(level), 0u);
    m_Locked.assign(levels, false);
}

ULONG STDMETHODCALLTYPE CMemoryTexture::AddRef() { return ++m_RefCount; }

ULONG STDMETHODCALLTYPE CMemoryTexture::Release()
{
    const DWORD count = --m_RefCount;
    if (count == 0)
        delete this;
    return count;
}

UINT CMemoryTexture::LevelWidth(UINT level) const
{
    const UINT w = level < 32 ? Width >> level : 0;
    return w > 0 ? w : 1;
}

UINT CMemoryTexture::LevelHeight(UINT level) const
{
    const UINT h = level < 32 ? Height >> level : 0;
    return h > 0 ? h : 1;
}

HRESULT STDMETHODCALLTYPE CMemoryTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= Levels.size())
        return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = Format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = Usage;
    desc->Pool = D3DPOOL_MANAGED;
    desc->Width = LevelWidth(level);
    desc->Height = LevelHeight(level);
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CMemoryTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD /*flags*/)
{
    if (!locked || level >= Levels.size() || m_Locked[level])
        return D3DERR_INVALIDCALL;
    const INT w = static_cast<INT>(LevelWidth(level));
    const INT h = static_cast<INT>(LevelHeight(level));
    INT x = 0, y = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            rect->right > w || rect->bottom > h)
            return D3DERR_INVALIDCALL;
        x = rect->left;
        y = rect->top;
    }
    m_Locked[level] = true;
    locked->Pitch = w * 4;
    locked->pBits = Levels[level].data() + static_cast<size_t>(y) * w + x;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CMemoryTexture::UnlockRect(UINT level)
{
    if (level >= Levels.size() || !m_Locked[level])
        return D3DERR_INVALIDCALL;
    m_Locked[level] = false;
    Texture_Unlocked(level);
    return D3D_OK;
}
