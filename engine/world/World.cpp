// CWorld: construction, copies, the renderer and camera it is given, and the process-wide render state.
#include "world/World.h"

#include "world/WorldInternal.h"

bool CWorld::TransparentPass = false;
T_Portal CWorld::MirrorPortal = {};

CWorld::CWorld() = default;
CWorld::~CWorld() = default;
CWorld::CWorld(const CWorld& other) = default;
CWorld& CWorld::operator=(const CWorld& other) = default;

void CWorld::SetRenderer(CRenderer* renderer) { WorldRenderer = renderer; }

void CWorld::SetWorldCamera(CCamera* camera) { WorldCamera = camera; }

void CWorld::UnLoad() {}

void CWorld::CastObjectShadow(CModel*, T_Vector3D) {}

void CWorld::PassShadow(CModel*, T_Vector3D) {}
