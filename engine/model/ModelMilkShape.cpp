// CModelMilkShape: writes its one debug line and reports failure.
#include "model/ModelMilkShape.h"

#include <cstdlib>

const char* MilkShape_GetLogPath()
{
    const char* path = std::getenv("MilkShapeLogPath");
    return path && path[0] ? path : "C:/windows/desktop/logbuch.txt";
}

bool CModelMilkShape::LoadModel(char*, char*, float, IDirect3DDevice9*)
{
    const char* path = MilkShape_GetLogPath();
    FILE* log = std::fopen(path, "ab"); // binary: the same bytes on every platform
    if (!log)
        log = std::fopen(path, "wb");
    if (!log)
        return false;
    std::fputs(" start Loading Milkshape Modell... \n", log);
    std::fclose(log);
    return false;
}

bool CModelMilkShape::RenderModel() { return false; }
