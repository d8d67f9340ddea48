// CPath: a growing list of way-points, each a position with a direction.
#pragma once

#include <memory>

#include "core/Types.h"

struct T_PathPoint {
    T_Vector3D Position;  // stored unchanged
    T_Vector3D Direction; // stored unchanged
};

// Copies made with operator= share the array (Points is the same); it is released with the
// last copy or by ClearPath, which drops only this copy's share.
class CPath {
public:
    int PointCount = 0;           // points in Points
    T_PathPoint* Points = nullptr; // in the order added; null while empty

    CPath();
    ~CPath();
    CPath(const CPath& other);
    CPath& operator=(const CPath& other);

    int AddPoint(T_Vector3D position, T_Vector3D direction, int unused); // the new point's index
    int GetPointCount();
    bool PathIsEmpty();
    // The point at index; an index outside the path gives point 0, an empty path (0, 0, 0).
    T_Vector3D GetPointPosition(int index);
    T_Vector3D GetPointDirection(int index);
    void ClearPath();

private:
    std::shared_ptr<T_PathPoint> Storage; // owner of Points
};
