// CRain: falling rain as slanted lines in a box that follows the viewer, and splash sprites on the ground.
#pragma once

#include <cstdint>

#include "core/Renderer.h"
#include "core/Types.h"

class CRain {
public:
    bool RainOn = false;                   // rain is updated and drawn
    bool SplashesOn = true;                // splashes are drawn (with the rain)
    int32_t SplashCount = 0;               // splash sprites in Splashes and SplashTimers
    T_Vertex_PD* Splashes = nullptr;       // owned; one sprite per splash, world space, placed by the application
    float* SplashTimers = nullptr;         // owned; one timer per splash (0 .. 0.1), advanced by the application
    uint32_t SplashTexture = TEXTURE_NONE; // texture id of the splash sprite
    CRenderer* Renderer = nullptr;         // not owned; set by Init
    int32_t DropCount = 0;                 // drops in Drops
    T_Vertex_PD* Drops = nullptr;          // owned; two per drop, world space: trailing end, then leading end
    T_Vector3D Direction;                  // unit direction of fall, (0.1, -1.5, 0.15) normalised
    float DropLength = 0.15f;              // length of a drop's line, units

    CRain();
    ~CRain(); // releases the tables, both counts become 0
    CRain(const CRain&) = delete;
    CRain& operator=(const CRain&) = delete;

    // Keeps renderer (not owned, may be null: nothing is drawn then) and builds the tables: drops at
    // random points around the origin, splash timers in 0 .. 0.0999. A negative count, or a table that
    // cannot be allocated, leaves that count at 0. Replaces the tables of an earlier Init.
    void Init(CRenderer* renderer, int drops, int splashes);
    // Moves every drop one frame (18.75 units per second along Direction) inside the box low .. high
    // (bounds inside); a drop that leaves it restarts around the box's centre. Moves nothing while
    // RainOn is false, with a null corner, or while framesPerSecond is not above 0 (no rate known yet).
    void Update(T_Vector3D* low, T_Vector3D* high, float framesPerSecond);
    // Draws all drops as one line list and, when SplashesOn, all splashes as one point-sprite list.
    // Nothing while RainOn is false or without a renderer and device. Leaves blending off after the
    // splashes; without splashes the drop blend states stay set.
    void Render();

private:
    void Tables_Free();
};
