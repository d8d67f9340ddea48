// Replaces the array forms of operator new so that one chosen size can be refused; include it in one
// source of a test program of its own.
#pragma once

#include <cstdlib>
#include <new>

namespace {
size_t g_RefusedSize = 0;  // nothrow array allocations of exactly this many bytes fail
size_t g_RefusedCount = 0; // allocations refused since the last T_Refusal began

// Refuses that size for as long as it lives.
struct T_Refusal {
    explicit T_Refusal(size_t bytes)
    {
        g_RefusedSize = bytes;
        g_RefusedCount = 0;
    }
    ~T_Refusal() { g_RefusedSize = 0; }
};
}

void* operator new[](size_t bytes)
{
    if (void* p = malloc(bytes ? bytes : 1))
        return p;
    abort();
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept
{
    if (g_RefusedSize != 0 && bytes == g_RefusedSize) {
        ++g_RefusedCount;
        return nullptr;
    }
    return malloc(bytes ? bytes : 1);
}
void operator delete[](void* p) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
