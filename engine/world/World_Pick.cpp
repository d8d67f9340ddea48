// CWorld queries: the camera's sector followed through portals, picking by screen position, counting IDs.
#include "world/World.h"

#include "core/Camera.h"
#include "core/Math3D.h"
#include "model/QuentaModel.h"

namespace {

constexpr float MOVE_MIN = 0.00001f;     // a smaller movement is standing still
constexpr float CROSSING_MIN = 0.0000001f;

float Point_Distance(const T_Vector3D& a, const T_Vector3D& b)
{
    T_Vector3D d = a - b;
    return GetVectorLength(&d);
}

} // namespace

// Tests the straight path from CamPos to the camera's new position against the portals of
// CamSector, and updates both members for the next call.
unsigned CWorld::Get_CamSektor(CCamera camera)
{
    T_Vector3D now = camera.Position;
    T_Vector3D move = now - CamPos;
    const float moved = GetVectorLength(&move);
    // CamPos stays unchanged here, so movements too small to count add up over several calls until
    // they pass MOVE_MIN.
    if (moved < MOVE_MIN || CamSector >= SectorCount)
        return CamSector;
    T_Sector& sector = Sectors[CamSector];
    for (uint32_t q = 0; q < sector.PortalCount; ++q) {
        T_Portal& portal = sector.Portals[q];
        if (!BackFace(&now, &portal.Plane))
            continue;
        T_Vector3D hit = IP_Vector_Plane(&CamPos, &move, &portal.Plane);
        const float along = Point_Distance(hit, CamPos);
        // The hit must lie within the path: after a move of 0.5, one at 0.3 goes on to the polygon
        // test and one at 0.8 is not reached yet.
        if (along < CROSSING_MIN || along > moved)
            continue;
        T_Vector3D corners[WORLD_PORTAL_MAX_VERTICES];
        for (int k = 0; k < portal.VertexCount; ++k)
            corners[k] = sector.Vertices[portal.Indices[k]].Position;
        if (PointInPoly(hit, static_cast<unsigned>(portal.VertexCount), corners)) {
            // One sector change per call; `sector` still refers to the room just left, so its
            // other portals no longer matter.
            CamSector = portal.Target;
            break;
        }
    }
    CamPos = now;
    return CamSector;
}

// Searches the camera's sector only and returns the first object in list order whose box is hit.
// The three outputs are written only when the result is true.
bool CWorld::Tool_PickObjectByScreenPos(int x, int y, unsigned* sector, unsigned* object, unsigned* id,
                                        float maxDistance)
{
    if (!WorldRenderer || !WorldCamera || CamSector >= SectorCount)
        return false;
    T_Vector3D origin, direction;
    WorldRenderer->Pick_GetRay(x, y, &origin, &direction, WorldRenderer->ScreenWidth, WorldRenderer->ScreenHeight);
    T_Sector& owner = Sectors[CamSector];
    for (uint32_t o = 0; o < owner.ObjectCount; ++o) {
        T_WorldObject& obj = owner.Objects[o];
        CQuentaModel& model = Models[obj.Model];
        T_Vector3D centre = model.Bounds.Center + obj.Position;
        // The bounding sphere rejects most misses before twelve triangles are built and tested.
        if (Dist_Point_Vector(&centre, &origin, &direction) > model.Bounds.Radius)
            continue;
        // Twelve triangles of three corners each; triangle 5 starts at points[15].
        T_Vector3D points[36];
        BBoxToFacePoints(&model.Bounds.Min, &model.Bounds.Max, &obj.Position, &obj.Rotation, points);
        for (int t = 0; t < 12; ++t) {
            T_Vector3D* triangle = &points[t * 3];
            T_Plane plane;
            CalcPlane(&plane, &triangle[0], &triangle[1], &triangle[2]);
            float along = 0.0f;
            T_Vector3D hit = IP_Vector_Plane(&origin, &direction, &plane, &along);
            // maxDistance is measured from the camera to the hit point, not to the object's
            // centre.
            if (PointInPoly(hit, 3, triangle) && Point_Distance(WorldCamera->Position, hit) <= maxDistance) {
                *sector = CamSector;
                *object = o;
                *id = obj.ID;
                return true;
            }
        }
    }
    return false;
}

unsigned CWorld::GetObjectCountByID(unsigned id)
{
    unsigned count = 0;
    for (uint32_t s = 0; s < SectorCount; ++s)
        for (uint32_t o = 0; o < Sectors[s].ObjectCount; ++o)
            count += Sectors[s].Objects[o].ID == id ? 1 : 0;
    return count;
}
