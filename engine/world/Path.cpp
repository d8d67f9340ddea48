// CPath: way-points appended one record at a time.
#include "world/Path.h"

#include <cstring>

namespace {

// The point at index, point 0 for an index outside the path, null for an empty path.
const T_PathPoint* Path_PointAt(const T_PathPoint* points, int count, int index)
{
    if (count <= 0 || !points)
        return nullptr;
    return &points[index >= 0 && index < count ? index : 0];
}

} // namespace

CPath::CPath() = default;
CPath::~CPath() { ClearPath(); }
CPath::CPath(const CPath& other) = default;
CPath& CPath::operator=(const CPath& other) = default;

int CPath::AddPoint(T_Vector3D position, T_Vector3D direction, int)
{
    // A fresh array of exactly one more record; copies sharing the old one keep theirs.
    std::shared_ptr<T_PathPoint> grown(new T_PathPoint[static_cast<size_t>(PointCount) + 1],
                                       std::default_delete<T_PathPoint[]>());
    if (PointCount > 0)
        std::memcpy(grown.get(), Points, sizeof(T_PathPoint) * static_cast<size_t>(PointCount));
    grown.get()[PointCount] = {position, direction};
    Storage = grown;
    Points = Storage.get();
    return PointCount++;
}

int CPath::GetPointCount() { return PointCount; }

bool CPath::PathIsEmpty() { return PointCount == 0; }

T_Vector3D CPath::GetPointPosition(int index)
{
    const T_PathPoint* point = Path_PointAt(Points, PointCount, index);
    return point ? point->Position : T_Vector3D{0.0f, 0.0f, 0.0f};
}

T_Vector3D CPath::GetPointDirection(int index)
{
    const T_PathPoint* point = Path_PointAt(Points, PointCount, index);
    return point ? point->Direction : T_Vector3D{0.0f, 0.0f, 0.0f};
}

void CPath::ClearPath()
{
    Storage.reset();
    Points = nullptr;
    PointCount = 0;
}
