// Pieces shared by the GUI sources: bounded name copies, screen vertices and the control lists.
#pragma once

#include <cstring>

#include "core/Types.h"

namespace gui_internal {

// Copies src into a 256-byte name buffer, cut to 255 characters; a null src gives an empty name.
inline void Name_Copy(char (&dst)[256], const char* src)
{
    const size_t length = src ? strnlen(src, sizeof(dst) - 1) : 0;
    memcpy(dst, src ? src : "", length);
    dst[length] = '\0';
}

// Byte-for-byte comparison of a stored name with a wanted one cut as Name_Copy cuts it, so a name
// of 256 characters or more finds what it created.
inline bool Name_Equals(const char* name, const char* wanted)
{
    return wanted && strncmp(name, wanted, 255) == 0;
}

// A screen vertex at z 1 with no texture coordinates.
inline T_Vertex_PDT1 Vertex_Make(float x, float y, uint32_t colour)
{
    return T_Vertex_PDT1{x, y, 1.0f, colour, 0.0f, 0.0f};
}

// Appends control at the end of the doubly linked list starting at first.
template <class T> void List_Append(T*& first, T* control)
{
    if (!first) {
        first = control;
        return;
    }
    T* last = first;
    while (last->Next)
        last = last->Next;
    last->Next = control;
    control->Prev = last;
}

template <class T> T* List_Find(T* first, const char* name)
{
    for (T* item = first; item; item = item->Next)
        if (Name_Equals(item->Name, name))
            return item;
    return nullptr;
}

template <class T> void List_Release(T*& first)
{
    while (first) {
        T* next = first->Next;
        delete first;
        first = next;
    }
}

} // namespace gui_internal
