// CSkin: one loaded mesh (Wavefront OBJ with its materials and textures) in static device buffers.
#pragma once

#include "core/Types.h"

class CRenderer;

class CSkin {
public:
    T_BoundingData BoundingData; // model space: box corners, sphere centre and radius
    char Name[260];              // the file name it was added by

    CSkin();
    ~CSkin();

    // Draws the mesh with the current world transform: sets material, texture and vertex format.
    void Render_Model();
    // Draws it again with the state Render_Model left (the same skin was drawn last).
    void Render_Model_Again();
};
