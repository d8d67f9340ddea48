// rand and srand as the Windows C runtime computes them (a per-thread linear congruential generator,
// 15 bits of output, seed 1), preloaded into the Linux demos when their pictures are compared with the
// Windows build's: rain, splashes, stars and fountain particles then fall on the same pixels, and the
// comparison holds the two devices against each other instead of two random sequences.
#include <cstdint>

namespace {
thread_local uint32_t g_Seed = 1;
}

extern "C" {

void srand(unsigned seed) { g_Seed = seed; }

int rand()
{
    g_Seed = g_Seed * 214013u + 2531011u;
    return static_cast<int>(g_Seed >> 16 & 0x7fffu);
}

} // extern "C"
