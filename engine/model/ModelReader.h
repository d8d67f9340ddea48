// CModelReader: bounded little-endian reads from a model stream; the first failure is kept as text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/Logfile.h" // QUENTA_PRINTF_FORMAT

class CModelReader {
public:
    // Knows how many bytes remain when the stream can seek; otherwise only short reads are caught.
    explicit CModelReader(FILE* stream);

    // Each call does nothing once a read has failed and returns false from then on.
    bool Bytes(void* out, size_t size, const char* field);
    bool Skip(size_t size, const char* field);
    template <class T>
    bool Value(T& out, const char* field) { return Bytes(&out, sizeof(T), field); }
    // count records of recordSize bytes into out, refusing a count larger than what remains.
    bool Records(std::vector<uint8_t>& out, uint32_t count, size_t recordSize, const char* field);
    // false when count records of at least recordSize bytes cannot fit in what remains.
    bool CountFits(uint32_t count, size_t recordSize, const char* field);
    bool Fail(const char* format, ...) QUENTA_PRINTF_FORMAT(2, 3);

    bool Ok() const { return Error[0] == '\0'; }
    // Bytes left when the stream can seek; 0 when it cannot.
    uint64_t Left() const { return Bounded ? Remaining : 0; }
    char Error[200] = {}; // the first fault, e.g. "file ends inside the vertex count"

private:
    FILE* Stream;
    bool Bounded = false;    // Remaining is known
    uint64_t Remaining = 0;  // bytes left when Bounded
};
