// Filling and releasing the device's vertex and index buffers, shared by the subsystems that upload geometry.
#pragma once

#include <cstring>

#include "d3d9/d3d9.h"

// Copies bytes into a device buffer locked over lockBytes from offset (lockBytes 0: to its end).
// False when the buffer is null, refuses the lock or hands back no memory; the buffer is then unchanged.
template <typename Buffer>
bool Buffer_Fill(Buffer* buffer, const void* data, UINT bytes, UINT lockBytes, UINT offset = 0)
{
    void* target = nullptr;
    if (!buffer || FAILED(buffer->Lock(offset, lockBytes, &target, 0)))
        return false;
    if (target)
        std::memcpy(target, data, bytes);
    buffer->Unlock();
    return target != nullptr;
}

// Releases a device object once and clears the pointer; a null pointer is left alone.
template <typename T> void Device_Release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}
