// CModelReader: bounded reads with one error text for the whole load.
#include "model/ModelReader.h"

#include <cstdarg>

CModelReader::CModelReader(FILE* stream) : Stream(stream)
{
    if (!Stream) {
        Fail("no stream");
        return;
    }
    const long start = std::ftell(Stream);
    if (start < 0 || std::fseek(Stream, 0, SEEK_END) != 0)
        return;
    const long end = std::ftell(Stream);
    if (std::fseek(Stream, start, SEEK_SET) != 0) {
        Fail("stream cannot seek back");
        return;
    }
    if (end >= start) {
        Bounded = true;
        Remaining = static_cast<uint64_t>(end - start);
    }
}

bool CModelReader::Fail(const char* format, ...)
{
    if (!Ok())
        return false;
    va_list args;
    va_start(args, format);
    std::vsnprintf(Error, sizeof(Error), format, args);
    va_end(args);
    if (!Error[0])
        Error[0] = '?';
    return false;
}

bool CModelReader::Bytes(void* out, size_t size, const char* field)
{
    if (!Ok())
        return false;
    if ((Bounded && size > Remaining) || std::fread(out, 1, size, Stream) != size)
        return Fail("data ends inside %s", field);
    Remaining -= Bounded ? size : 0;
    return true;
}

bool CModelReader::Skip(size_t size, const char* field)
{
    uint8_t buffer[256];
    while (size > 0) {
        const size_t part = size < sizeof(buffer) ? size : sizeof(buffer);
        if (!Bytes(buffer, part, field))
            return false;
        size -= part;
    }
    return Ok();
}

bool CModelReader::CountFits(uint32_t count, size_t recordSize, const char* field)
{
    if (!Ok())
        return false;
    if (Bounded && static_cast<uint64_t>(count) * recordSize > Remaining)
        return Fail("%s %u needs %llu bytes, %llu left", field, count,
                    static_cast<unsigned long long>(static_cast<uint64_t>(count) * recordSize),
                    static_cast<unsigned long long>(Remaining));
    return true;
}

bool CModelReader::Records(std::vector<uint8_t>& out, uint32_t count, size_t recordSize, const char* field)
{
    out.clear();
    if (!CountFits(count, recordSize, field))
        return false;
    // Grow in steps so that an unbounded stream with a false count runs out of data, not memory.
    const uint64_t total = static_cast<uint64_t>(count) * recordSize;
    constexpr uint64_t step = 1u << 20;
    for (uint64_t done = 0; done < total;) {
        const size_t part = static_cast<size_t>(total - done < step ? total - done : step);
        out.resize(static_cast<size_t>(done) + part);
        if (!Bytes(out.data() + done, part, field))
            return false;
        done += part;
    }
    return true;
}
