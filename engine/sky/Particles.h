// CParticles: a fountain of point sprites rising on a helix around a fixed vertical line.
#pragma once

#include <cstdint>

#include "core/Renderer.h"
#include "core/Types.h"

class CParticles {
public:
    T_Vertex_PD* Particles = nullptr; // owned; one sprite per particle, world space
    uint32_t ParticleCount = 0;       // particles in Particles
    uint32_t Texture = TEXTURE_NONE;  // texture id of the sprite
    uint32_t Color = 0;               // the colour SetColor stored last, 0xAARRGGBB
    CRenderer* Renderer = nullptr;    // not owned

    CParticles();
    ~CParticles(); // releases Particles
    CParticles(const CParticles&) = delete;
    CParticles& operator=(const CParticles&) = delete;

    // count zero-filled particles, replacing earlier ones; false (and no particles) when they cannot be
    // allocated.
    bool Init(unsigned count);
    bool SetRenderer(CRenderer* renderer); // true when renderer is non-null
    bool SetTexture(unsigned id);          // true when id is a texture list entry (below 64000)
    // Stores colour and gives it to particles start .. end-1: start below 0 counts as 0, end is cut to
    // ParticleCount, and a negative end (compared unsigned) reaches the last particle.
    void SetColor(uint32_t colour, int start, int end);
    // Places every particle on the ring of radius around position, at a height from low to high above it
    // in steps of 0.01 (just low when high lies below low).
    void Set_StartUP_Radial(T_Vector3D position, float radius, float low, float high);
    // Lifts every particle 0.005 up its helix (one step per frame; from 19.55 back to 16.55) and draws all
    // as one point-sprite list. Nothing without a renderer and device. Leaves blending on.
    void Render();
};
