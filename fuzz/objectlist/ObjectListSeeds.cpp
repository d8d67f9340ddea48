// Writes the object-list fuzz target's seeds: lists from the writer (with comments, blank lines and
// a long name) and a cut one.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/ObjectListWriter.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 1;
    }
    const std::string folder = std::string(argv[1]) + "/";
    std::vector<T_ObjectListEntry> entries(3);
    entries[0] = {{10.5f, 0.0f, 20.25f}, {0.0f, 1.5f, 0.0f}, "tree.obj", {}, false};
    entries[1] = {{-3.0f, 2.0f, 1e3f}, {0.1f, 0.2f, 0.3f}, "rock 2.obj", {"// a rock", "//"}, true};
    entries[2] = {{0, 0, 0}, {0, 0, 0}, std::string(200, 'n') + ".obj", {}, false};
    const std::string text = ObjectList_Format(entries);
    bool ok = !text.empty() && ObjectList_Write((folder + "three.txt").c_str(), entries);
    if (FILE* file = std::fopen((folder + "three_cut.txt").c_str(), "wb")) {
        ok = std::fwrite(text.data(), 1, text.size() / 2, file) == text.size() / 2 && ok;
        ok = std::fclose(file) == 0 && ok;
    } else {
        ok = false;
    }
    if (!ok)
        std::fprintf(stderr, "cannot write the object-list seeds into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
