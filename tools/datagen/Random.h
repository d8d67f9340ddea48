// CRandom: a small seeded generator (splitmix64) so that the same seed gives the same data everywhere.
#pragma once

#include <cstdint>

class CRandom {
public:
    explicit CRandom(uint64_t seed) : State(seed) {}

    uint64_t Next()
    {
        uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float Unit() { return float(Next() >> 40) * (1.0f / 16777216.0f); }
    // Uniform in [low, high).
    float Range(float low, float high) { return low + (high - low) * Unit(); }
    // Uniform in [0, count); count must be positive.
    unsigned Below(unsigned count) { return unsigned(Next() % count); }
    // A generator for a sub-task, independent of how many numbers this one has drawn since.
    CRandom Fork(uint64_t salt) const { return CRandom(State ^ (salt * 0xD6E8FEB86659FD93ull)); }

private:
    uint64_t State;
};
