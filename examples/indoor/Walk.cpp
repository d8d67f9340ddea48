// CWalk: the camera's move through the world's collision, or straight on in fly mode.
#include "Walk.h"

CWalk Indoor_Walk;

T_Vector3D CWalk::Walk_Move(CWorld* world, T_Vector3D from, T_Vector3D wanted, float seconds)
{
    if (!Collision || !world || world->CamSector >= world->SectorCount)
        return wanted;
    // Gravity is added once per call: scaled to the frame it falls at the same speed at any rate.
    Collide.Set_Gravity(0.0f, -FallSpeed * (seconds > 0.0f ? seconds : 0.0f), 0.0f);
    const T_Vector3D eye = {0.0f, EyeHeight, 0.0f};
    wanted.y = from.y;
    return Collide.GetPlayerWorldCollision(world, world->CamSector, from - eye, wanted - eye, Radius) + eye;
}

void CWalk::Walk_Key(bool down, CLogfile* log)
{
    if (down && !KeyDown) {
        Collision = !Collision;
        if (log)
            log->Print("Walk mode: %s\n", Collision ? "walking with collision" : "flying");
    }
    KeyDown = down;
}

const char* CWalk::Walk_Mode() const { return Collision ? "Walking (F: fly)" : "Flying (F: walk)"; }
