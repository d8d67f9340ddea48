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
                 "usage: Quenta3DDataGen --out DIR [--seed N] [--font FILE] [--wide-font FILE]\n"
                 "Builds the outdoor demo's data tree into DIR: World/ (zone, object list, skins),\n"
                 "Sky/, Visual/ and the ground textures. The same seed gives the same bytes.\n"
                 "  --out DIR   folder to write into (created when missing)\n"
                 "  --seed N    unsigned seed, default 1\n"
                 "  --font FILE monospaced TrueType face of the font atlas, default\n"
                 "              " QUENTA_DEFAULT_FONT "\n"
                 "  --wide-font FILE  face of its wide letters D, H, M, V, W, m, default\n"
                 "              " QUENTA_DEFAULT_WIDE_FONT "\n"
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
    T_DataTreeOptions options;
    options.Fonts = {QUENTA_DEFAULT_FONT, QUENTA_DEFAULT_WIDE_FONT};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            Usage_Print(stdout);
            return 0;
        }
        bool known = !std::strcmp(arg, "--out") || !std::strcmp(arg, "--seed") || !std::strcmp(arg, "--font") ||
                     !std::strcmp(arg, "--wide-font");
        if (!known) {
            std::fprintf(stderr, "Quenta3DDataGen: unknown argument \"%s\"\n", arg);
            Usage_Print(stderr);
            return 2;
        }
        if (i + 1 >= argc || !*argv[i + 1]) {
            std::fprintf(stderr, "Quenta3DDataGen: %s needs a value\n", arg);
            return 2;
        }
        const char* value = argv[++i];
        if (!std::strcmp(arg, "--out")) {
            options.Root = value;
        } else if (!std::strcmp(arg, "--font")) {
            options.Fonts.Text = value;
        } else if (!std::strcmp(arg, "--wide-font")) {
            options.Fonts.Wide = value;
        } else if (!Seed_Parse(value, &options.Seed)) {
            std::fprintf(stderr, "Quenta3DDataGen: --seed wants an unsigned number, not \"%s\"\n", value);
            return 2;
        }
    }
    if (options.Root.empty()) {
        std::fprintf(stderr, "Quenta3DDataGen: --out DIR is required\n");
        Usage_Print(stderr);
        return 2;
    }

    auto begin = std::chrono::steady_clock::now();
    bool ok = DataTree_Build(options);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (!ok) {
        std::fprintf(stderr, "Quenta3DDataGen: failed after %.2f s\n", seconds);
        return 1;
    }
    std::printf("data tree complete in %s (seed %llu, %.2f s)\n", options.Root.c_str(),
                (unsigned long long)options.Seed, seconds);
    return 0;
}
