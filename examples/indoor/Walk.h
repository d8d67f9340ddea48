// CWalk: IndoorDemo's camera as a walking player (an ellipsoid under the eye that collides with the
// world under gravity) or, in fly mode, a free camera. F switches between the two.
#pragma once

#include <Quenta3D.h>

class CWalk {
public:
    bool Collision = true;                  // walking with collision; false: fly mode
    T_Vector3D Radius = {0.4f, 0.9f, 0.4f}; // the player's ellipsoid, world units
    float EyeHeight = 0.7f;                 // camera above the ellipsoid's centre: 1.6 above the floor
    float FallSpeed = 3.0f;                 // units per second gravity adds (0.05 a frame at 60 Hz)
    CCollide Collide;

    // The camera's next position when it moves from from to wanted over seconds. Walking moves
    // level (gravity and the floor decide the height), in the world's CamSector, stopped by walls
    // and sliding along them; flying goes straight to wanted. A world without a valid camera
    // sector lets the camera fly.
    T_Vector3D Walk_Move(CWorld* world, T_Vector3D from, T_Vector3D wanted, float seconds);
    // The switch key's state this frame: a press toggles the mode and logs the new one.
    void Walk_Key(bool down, CLogfile* log);
    const char* Walk_Mode() const; // overlay line: the mode and the key that switches it

private:
    bool KeyDown = false;
};

extern CWalk Indoor_Walk;
