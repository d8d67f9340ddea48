// A 32-bit texture with its mipmap levels held in memory; the OpenGL device derives from it.
#pragma once

#include "d3d9/DeviceInterface.h"

#include <vector>

// Texels are 0xAARRGGBB, row by row from the top; X8R8G8B8 textures keep the bytes but sample alpha as 1.
// Level n is max(1, width >> n) x max(1, height >> n). UnlockRect reports the level to Texture_Unlocked.
class CMemoryTexture : public CTextureInterface {
public:
    // levels 0 = the full chain down to 1x1. Callers check the size and format with Texture_IsValid first.
    CMemoryTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format);
    static bool Texture_IsValid(UINT width, UINT height, D3DFORMAT format);

    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return static_cast<DWORD>(Levels.size()); }
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;

    UINT LevelWidth(UINT level) const;
    UINT LevelHeight(UINT level) const;

    std::vector<std::vector<uint32_t>> Levels; // texels of each level
    UINT Width;                                // of level 0, pixels
    UINT Height;
    DWORD Usage;
    D3DFORMAT Format; // D3DFMT_A8R8G8B8 or D3DFMT_X8R8G8B8

protected:
    virtual void Texture_Unlocked(UINT /*level*/) {}
    ~CMemoryTexture() override = default;

private:
    DWORD m_RefCount = 1;
    std::vector<bool> m_Locked;
};
