// tinyobjloader compiled into the skins library: Debian ships it as a Linux library only, so the
// Windows build compiles the header-only sources itself.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>
