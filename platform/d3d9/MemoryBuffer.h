// Vertex and index buffers held in memory; the OpenGL device derives from them to mirror them in GL buffers.
#pragma once

#include "d3d9/DeviceInterface.h"

#include <vector>

// Lock/Unlock over a byte array. Locks may nest; the union of the ranges locked since the first Lock is
// reported to Buffer_Unlocked when the last Unlock arrives (not for D3DLOCK_READONLY locks).
// Ranges beyond the buffer are refused with D3DERR_INVALIDCALL. Deleted when Release reaches 0.
template <class Interface, D3DRESOURCETYPE Type>
class CMemoryBuffer : public CResourceInterface<Interface> {
public:
    CMemoryBuffer(UINT length, DWORD usage) : Data(length), Usage(usage) {}

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_RefCount; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const DWORD count = --m_RefCount;
        if (count == 0)
            delete this;
        return count;
    }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return Type; }

    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        if (!data || offset > Data.size())
            return D3DERR_INVALIDCALL;
        if (size == 0)
            size = static_cast<UINT>(Data.size()) - offset;
        if (size > Data.size() - offset)
            return D3DERR_INVALIDCALL;
        if (!(flags & D3DLOCK_READONLY)) {
            ++m_Version;
            if (m_DirtyBegin >= m_DirtyEnd) {
                m_DirtyBegin = offset;
                m_DirtyEnd = offset + size;
            } else {
                m_DirtyBegin = offset < m_DirtyBegin ? offset : m_DirtyBegin;
                m_DirtyEnd = offset + size > m_DirtyEnd ? offset + size : m_DirtyEnd;
            }
        }
        ++m_LockCount;
        *data = Data.data() + offset;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override
    {
        if (m_LockCount == 0)
            return D3DERR_INVALIDCALL;
        if (--m_LockCount == 0 && m_DirtyBegin < m_DirtyEnd) {
            Buffer_Unlocked(m_DirtyBegin, m_DirtyEnd - m_DirtyBegin);
            m_DirtyBegin = m_DirtyEnd = 0;
        }
        return D3D_OK;
    }
    bool IsLocked() const { return m_LockCount > 0; }
    unsigned Version() const { return m_Version; } // counts writable locks

    std::vector<BYTE> Data; // the buffer's contents
    DWORD Usage;            // D3DUSAGE_* given at creation

protected:
    virtual void Buffer_Unlocked(UINT /*offset*/, UINT /*size*/) {}
    ~CMemoryBuffer() override = default;

private:
    DWORD m_RefCount = 1;
    unsigned m_LockCount = 0;
    unsigned m_Version = 0;
    UINT m_DirtyBegin = 0;
    UINT m_DirtyEnd = 0;
};

class CMemoryVertexBuffer : public CMemoryBuffer<IDirect3DVertexBuffer9, D3DRTYPE_VERTEXBUFFER> {
public:
    CMemoryVertexBuffer(UINT length, DWORD usage, DWORD fvf) : CMemoryBuffer(length, usage), FVF(fvf) {}
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, Usage, D3DPOOL_MANAGED, static_cast<UINT>(Data.size()), FVF};
        return D3D_OK;
    }
    DWORD FVF; // format given at creation (informational: draws use the device's FVF)
};

class CMemoryIndexBuffer : public CMemoryBuffer<IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER> {
public:
    CMemoryIndexBuffer(UINT length, DWORD usage, D3DFORMAT format) : CMemoryBuffer(length, usage), Format(format)
    {
    }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        *desc = {Format, D3DRTYPE_INDEXBUFFER, Usage, D3DPOOL_MANAGED, static_cast<UINT>(Data.size())};
        return D3D_OK;
    }
    UINT IndexSize() const { return Format == D3DFMT_INDEX32 ? 4 : 2; }
    UINT MaxIndex(); // largest index the buffer holds, recomputed after writes
    D3DFORMAT Format; // D3DFMT_INDEX16 or D3DFMT_INDEX32

private:
    UINT m_MaxIndex = 0;
    unsigned m_MaxVersion = ~0u;
};
