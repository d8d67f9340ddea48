// CModelMilkShape: placeholder for models in the MilkShape format; it loads and draws nothing.
#pragma once

#include "model/Model.h"

class CModelMilkShape : public CModel {
public:
    // Appends one line to the debug log named by MilkShape_GetLogPath and returns false.
    bool LoadModel(char* unused, char* path, float scale, IDirect3DDevice9* device) override;
    bool RenderModel() override; // false, draws nothing
};

// The debug log of CModelMilkShape: the environment variable MilkShapeLogPath when it is set and not
// empty, else "C:/windows/desktop/logbuch.txt".
const char* MilkShape_GetLogPath();
