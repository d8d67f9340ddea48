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

const CCollideTree* CWorld::Collide_SectorTree(unsigned sector) const
{
    if (!Storage || sector >= Storage->SectorTrees.size())
        return nullptr;
    return &Storage->SectorTrees[sector];
}

const CCollideTree* CWorld::Collide_MeshTree(unsigned model, unsigned mesh) const
{
    if (!Storage || model >= Storage->MeshTrees.size() || mesh >= Storage->MeshTrees[model].size())
        return nullptr;
    return &Storage->MeshTrees[model][mesh];
}

void CWorld::CastObjectShadow(CModel*, T_Vector3D) {}

void CWorld::PassShadow(CModel*, T_Vector3D) {}
