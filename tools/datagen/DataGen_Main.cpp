// Quenta3DDataGen: builds the outdoor demo's whole data tree (zone, objects, skins, textures, font).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DataTree.h"

namespace {

void Usage_Print(FILE* out)
{
    std::fprintf(out,
                 "usage: Quenta3DDataGen --out DIR [--seed N]\n"
                 "Builds the outdoor demo's data tree into DIR: World/ (zone, object list, skins),\n"
                 "Sky/, Visual/ and the ground textures. The same seed gives the same bytes.\n"
                 "  --out DIR   folder to write into (created when missing)\n"
                 "  --seed N    unsigned seed, default 1\n"
                 "  --help      this text\n");
}

bool Seed_Parse(const char* text, uint64_t* seed)
{
    if (!*text || *text == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    *seed = value;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    uint64_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            Usage_Print(stdout);
            return 0;
        }
        if (!std::strcmp(arg, "--out") || !std::strcmp(arg, "--seed")) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "Quenta3DDataGen: %s needs a value\n", arg);
                return 2;
            }
            const char* value = argv[++i];
            if (!std::strcmp(arg, "--out")) {
                if (!*value) {
                    std::fprintf(stderr, "Quenta3DDataGen: --out needs a folder name\n");
                    return 2;
                }
                out = value;
            } else if (!Seed_Parse(value, &seed)) {
                std::fprintf(stderr, "Quenta3DDataGen: --seed wants an unsigned number, not \"%s\"\n", value);
                return 2;
            }
            continue;
        }
        std::fprintf(stderr, "Quenta3DDataGen: unknown argument \"%s\"\n", arg);
        Usage_Print(stderr);
        return 2;
    }
    if (out.empty()) {
        std::fprintf(stderr, "Quenta3DDataGen: --out DIR is required\n");
        Usage_Print(stderr);
        return 2;
    }

    auto begin = std::chrono::steady_clock::now();
    bool ok = DataTree_Build(out, seed);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (!ok) {
        std::fprintf(stderr, "Quenta3DDataGen: failed after %.2f s\n", seconds);
        return 1;
    }
    std::printf("data tree complete in %s (seed %llu, %.2f s)\n", out.c_str(), (unsigned long long)seed, seconds);
    return 0;
}
