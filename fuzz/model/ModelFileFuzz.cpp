// Fuzz target of CQuentaModel::LoadModel: the input is a whole model file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "ModelFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The loader opens a path: an in-memory file reached through /proc keeps the disk out of it.
    static int fd = memfd_create("model-file", 0);
    static char path[64];
    if (fd < 0)
        return 0;
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        return 0;

    CQuentaModel model;
    ModelFuzz_Check(model, model.LoadModel(nullptr, path, 1.0f, nullptr));
    return 0;
}
