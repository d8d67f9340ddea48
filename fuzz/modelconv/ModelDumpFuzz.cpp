// Fuzz target: Quenta3DModelConv's model-file reader (--dump) on any bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ModelDump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    T_ModelFileContents contents;
    std::string error;
    if (!ModelFile_Parse(data, size, &contents, &error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    ModelFile_Describe(contents);
    return 0;
}
