// Build-time writer of a program's resource script: runs the program's registration of its dialogs
// and bitmaps (named by the build as QUENTA_REGISTER_RESOURCES) and writes what it registered.
#include <cstdio>

#include "win32/Win32Dialog.h"

void QUENTA_REGISTER_RESOURCES();

// ResourceScriptGen <out.rc>
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ResourceScriptGen <out.rc>\n");
        return 2;
    }
    QUENTA_REGISTER_RESOURCES();
    return Shim_WriteResourceScript(argv[1]) ? 0 : 1;
}
