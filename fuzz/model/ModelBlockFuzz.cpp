// Fuzz target of CQuentaModel::LoadDataPart: the input is a stream starting with a model block.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ModelFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FILE* stream = size ? fmemopen(bytes.data(), bytes.size(), "rb") : std::fopen("/dev/null", "rb");
    if (!stream)
        return 0;
    CQuentaModel model;
    const bool loaded = model.LoadDataPart(stream);
    const long end = std::ftell(stream);
    std::fclose(stream);
    if (end < 0 || static_cast<size_t>(end) > size)
        __builtin_trap();
    ModelFuzz_Check(model, loaded);
    return 0;
}
