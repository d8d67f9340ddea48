// COutdoor: ground height under a point, from the finest level of the sector below it.
#include <cmath>
#include <new>

#include "outdoor/Outdoor.h"
#include "outdoor/OutdoorInternal.h"

namespace {

constexpr unsigned GRID_SIDE = 17;
constexpr float GRID_SPACING = HEIGHTGRID_SPACING;

float Distance2_XZ(const T_Vector3D& a, const T_Vector3D& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Bounds included; a NaN coordinate is not rejected, as in the plain comparisons of the search.
bool Box_HoldsXZ(const T_BoxXZ& box, const T_Vector3D& p)
{
    return !((p.x > box.MaxX) | (p.x < box.MinX) | (p.z > box.MaxZ) | (p.z < box.MinZ));
}

// y where the vertical line through p meets the plane through a, b, c: the plane of CalcPlane and
// the intersection of IP_Vector_Plane, without normalising the normal (it cancels). A plane the line
// does not cross (a vertical or degenerate triangle) gives p.y, as IP_Vector_Plane gives the origin.
inline float Plane_HeightAt(const T_Vector3D& a, const T_Vector3D& b, const T_Vector3D& c, const T_Vector3D& p)
{
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    if (ny == 0.0f)
        return p.y;
    return a.y - (nx * (p.x - a.x) + nz * (p.z - a.z)) / ny;
}

// std::ceil for 0 <= t < 2^24, without the rounding call the baseline instruction set lacks.
inline unsigned Ceil_NonNegative(float t)
{
    const unsigned down = unsigned(t);
    return down + unsigned(float(down) < t);
}

// The grid index a spacing of 2 units predicts for an offset from the grid's first vertex.
unsigned Index_Guess(float offset)
{
    const float cells = offset / GRID_SPACING;
    if (!(cells > 0.0f))
        return 0;
    return cells >= float(GRID_SIDE) ? GRID_SIDE : Ceil_NonNegative(cells);
}

// The first i in 0..16 with key(i) >= target, GRID_SIDE for none. From guess 0 this is the plain
// scan; from any other guess the keys must rise strictly for the walk to end at the same index.
template <typename Key>
unsigned Index_FirstAtLeast(Key key, float target, unsigned guess)
{
    while (guess > 0 && key(guess - 1) >= target)
        --guess;
    while (guess < GRID_SIDE && !(key(guess) >= target))
        ++guess;
    return guess;
}

// Row r: the first with z >= point.z; column c: the first in that row with x >= point.x; then the
// cell's triangle. Vertex(r, c) gives a position; the keys give the row's z and the column's x.
template <typename Vertex, typename RowZ, typename ColumnX>
float Grid_Height(Vertex vertex, RowZ rowZ, ColumnX columnX, const T_Vector3D& point, unsigned rowGuess,
                  unsigned columnGuess)
{
    unsigned r = Index_FirstAtLeast(rowZ, point.z, rowGuess);
    if (r == GRID_SIDE)
        return -1.0f;
    unsigned c = Index_FirstAtLeast([&](unsigned i) { return columnX(r, i); }, point.x, columnGuess);
    if (c == GRID_SIDE)
        return -1.0f;
    // On the lower z or x edge the cell above or to the right is used.
    if (r == 0)
        r = 1;
    if (c == 0)
        c = 1;
    // The cell's diagonal runs from its lower corner B to its upper corner A; C is the nearer of the
    // two other corners, the lower-row one on a tie.
    const T_Vector3D a = vertex(r, c), b = vertex(r - 1, c - 1), left = vertex(r, c - 1), below = vertex(r - 1, c);
    const T_Vector3D& third = Distance2_XZ(left, point) < Distance2_XZ(below, point) ? left : below;
    return Plane_HeightAt(a, b, third, point);
}

// Grid_Height on a regular grid, written out so that scattered queries run without mispredicted
// branches: the row and column guesses are exact but for rounding, and the third corner is chosen
// by index arithmetic. y(r, c, row, column) is the height of vertex (row, column) of cell (r, c).
template <typename Height>
inline float Regular_Height(Height y, float x0, float z0, const T_Vector3D& point)
{
    const auto rowZ = [z0](unsigned r) { return z0 + GRID_SPACING * float(r); };
    const auto columnX = [x0](unsigned c) { return x0 + GRID_SPACING * float(c); };
    unsigned r = Index_FirstAtLeast(rowZ, point.z, Index_Guess(point.z - z0));
    unsigned c = Index_FirstAtLeast(columnX, point.x, Index_Guess(point.x - x0));
    if ((r == GRID_SIDE) | (c == GRID_SIDE))
        return -1.0f;
    r += r == 0;
    c += c == 0;
    const float xHigh = columnX(c), xLow = columnX(c - 1), zHigh = rowZ(r), zLow = rowZ(r - 1);
    const T_Vector3D a = {xHigh, y(r, c, r, c), zHigh};
    const T_Vector3D b = {xLow, y(r, c, r - 1, c - 1), zLow};
    // Left is (r, c - 1), below (r - 1, c): a float select on a coin toss would be a mispredicted
    // branch half of the time.
    const float leftX = xLow - point.x, leftZ = zHigh - point.z, belowX = xHigh - point.x, belowZ = zLow - point.z;
    const unsigned nearLeft = leftX * leftX + leftZ * leftZ < belowX * belowX + belowZ * belowZ;
    const unsigned tr = r - (1 - nearLeft), tc = c - nearLeft;
    const T_Vector3D third = {columnX(tc), y(r, c, tr, tc), rowZ(tr)};
    return Plane_HeightAt(a, b, third, point);
}

float Table_Height(const T_HeightGrid& table, const T_Vertex_PNT1* grid, const T_Vector3D& point)
{
    return Regular_Height(
        [grid](unsigned, unsigned, unsigned row, unsigned column) { return grid[row * GRID_SIDE + column].Position.y; },
        table.X0, table.Z0, point);
}

// A cell's corners in the zone's array: (r - 1, c - 1), (r, c - 1), (r - 1, c), (r, c).
inline float Square_Height(const float* square, float x0, float z0, const T_Vector3D& point)
{
    return Regular_Height(
        [square](unsigned r, unsigned, unsigned row, unsigned column) {
            return square[((r - 1) * GRID_SIDE + column) * 2 + (row + 1 - r)];
        },
        x0, z0, point);
}

bool Grid_IsSorted(const T_Vertex_PNT1* grid)
{
    for (unsigned r = 0; r < GRID_SIDE; ++r) {
        if (r > 0 && !(grid[r * GRID_SIDE].Position.z > grid[(r - 1) * GRID_SIDE].Position.z))
            return false;
        for (unsigned c = 1; c < GRID_SIDE; ++c)
            if (!(grid[r * GRID_SIDE + c].Position.x > grid[r * GRID_SIDE + c - 1].Position.x))
                return false;
    }
    return true;
}

} // namespace

void HeightGrid_Build(T_HeightGrid* out, const T_Vertex_PNT1* grid, bool onSpacing)
{
    // A grid on the spacing is sorted when its row and column positions rise (they do but for
    // coordinates near 2^24); such a grid is regular.
    const float x0 = grid[0].Position.x, z0 = grid[0].Position.z;
    bool sorted = true;
    if (onSpacing)
        for (unsigned i = 1; i < GRID_SIDE; ++i)
            sorted &= (x0 + GRID_SPACING * float(i) > x0 + GRID_SPACING * float(i - 1)) &
                      (z0 + GRID_SPACING * float(i) > z0 + GRID_SPACING * float(i - 1));
    else
        sorted = Grid_IsSorted(grid);
    out->Kind = !sorted ? HEIGHTGRID_SCAN : onSpacing ? HEIGHTGRID_REGULAR : HEIGHTGRID_SORTED;
    out->X0 = x0;
    out->Z0 = z0;
}

bool ZoneHeights_Create(T_ZoneHeights* out, uint32_t width)
{
    const size_t squares = size_t(width) * width;
    out->Regular.assign(squares, 0);
    // Left uninitialised: a square is read only once Regular says it is written.
    out->Storage.reset(new (std::nothrow) float[squares * ZONEHEIGHTS_SQUARE_FLOATS + 16]);
    if (!out->Storage)
        return false;
    float* cells = out->Storage.get();
    cells += (64 - reinterpret_cast<uintptr_t>(cells) % 64) % 64 / sizeof(float);
    out->Cells = cells;
    return true;
}

void ZoneHeights_Add(T_ZoneHeights* out, uint32_t width, uint32_t square, const T_HeightGrid& table,
                     const T_Vertex_PNT1* grid)
{
    const float x0 = OUTDOOR_SECTOR_SIZE * float(square % width), z0 = OUTDOOR_SECTOR_SIZE * float(square / width);
    if (!out->Cells || table.Kind != HEIGHTGRID_REGULAR || table.X0 != x0 || table.Z0 != z0)
        return;
    float* cells = out->Cells + size_t(square) * ZONEHEIGHTS_SQUARE_FLOATS;
    for (unsigned r = 1; r < GRID_SIDE; ++r)
        for (unsigned c = 0; c < GRID_SIDE; ++c) {
            cells[((r - 1) * GRID_SIDE + c) * 2] = grid[(r - 1) * GRID_SIDE + c].Position.y;
            cells[((r - 1) * GRID_SIDE + c) * 2 + 1] = grid[r * GRID_SIDE + c].Position.y;
        }
    out->Regular[square] = 1;
}

float COutdoor::Terrain_GetHeight(T_Vector3D point)
{
    FoundNode = 0;
    // Inside the zone the leaf follows from the sector square, with the search's choice on shared
    // borders: a point on a border in x goes to the leaf of larger x, on a border in z to the one of
    // smaller z (the higher-numbered child). Outside, or for a NaN, the search decides.
    const float extent = OUTDOOR_SECTOR_SIZE * float(LeafGridWidth);
    if (LeafGrid && point.x >= 0.0f && point.x <= extent && point.z >= 0.0f && point.z <= extent) {
        const unsigned last = LeafGridWidth - 1;
        const unsigned column = unsigned(point.x / OUTDOOR_SECTOR_SIZE); // the floor: x >= 0
        const unsigned rowAbove = Ceil_NonNegative(point.z / OUTDOOR_SECTOR_SIZE);
        const unsigned row = rowAbove > 0 ? rowAbove - 1 : 0;
        const unsigned r = row < last ? row : last, c = column < last ? column : last;
        const unsigned square = r * LeafGridWidth + c;
        FoundNode = LeafGrid[square];
        if (ZoneHeights && ZoneHeights->Regular[square])
            return Square_Height(ZoneHeights->Cells + size_t(square) * ZONEHEIGHTS_SQUARE_FLOATS,
                                 OUTDOOR_SECTOR_SIZE * float(c), OUTDOOR_SECTOR_SIZE * float(r), point);
        // Only a leaf with a sector gets a regular table.
        if (HeightGrids[FoundNode].Kind == HEIGHTGRID_REGULAR)
            return Table_Height(HeightGrids[FoundNode], Nodes[FoundNode].Vertices[0], point);
    } else {
        Terrain_Check3DPoint(0, point);
    }
    return Terrain_GetHeight(FoundNode, point);
}

void COutdoor::Terrain_Check3DPoint(unsigned node, T_Vector3D point)
{
    // Children cover their parent exactly (shared borders included), so the depth-first search that
    // keeps the last leaf it meets is the descent into the highest-numbered child holding the point.
    if (!Nodes || node >= NodeCount || !Box_HoldsXZ(BoxesXZ[node], point))
        return;
    for (;;) {
        const T_QuadNode& quad = Nodes[node];
        if (!quad.HasChildren) {
            FoundNode = node;
            return;
        }
        unsigned holding = 0; // bit c: child c holds the point; tested without branches
        for (unsigned c = 0; c < 4; ++c)
            holding |= unsigned(quad.Child[c] < NodeCount && Box_HoldsXZ(BoxesXZ[quad.Child[c]], point)) << c;
        if (!holding)
            return;
        node = quad.Child[31 - __builtin_clz(holding)];
    }
}

float COutdoor::Terrain_GetHeight(unsigned node, T_Vector3D point)
{
    if (!Nodes || node >= NodeCount || Nodes[node].HasChildren)
        return 0.0f;
    const T_Vertex_PNT1* grid = Nodes[node].Vertices[0];
    if (!grid)
        return -1.0f;
    const T_HeightGrid& table = HeightGrids[node];
    if (table.Kind == HEIGHTGRID_REGULAR) {
        const float x0 = table.X0, z0 = table.Z0;
        return Grid_Height(
            [=](unsigned r, unsigned c) {
                return T_Vector3D{x0 + GRID_SPACING * float(c), grid[r * GRID_SIDE + c].Position.y,
                                  z0 + GRID_SPACING * float(r)};
            },
            [=](unsigned r) { return z0 + GRID_SPACING * float(r); },
            [=](unsigned, unsigned c) { return x0 + GRID_SPACING * float(c); }, point, Index_Guess(point.z - z0),
            Index_Guess(point.x - x0));
    }
    const bool sorted = table.Kind == HEIGHTGRID_SORTED;
    auto at = [grid](unsigned r, unsigned c) -> const T_Vector3D& { return grid[r * GRID_SIDE + c].Position; };
    const unsigned rowGuess = sorted ? Index_Guess(point.z - at(0, 0).z) : 0;
    // The column guess needs the row; a guess of 0 is corrected upwards by the walk.
    const unsigned columnGuess = sorted ? Index_Guess(point.x - at(0, 0).x) : 0;
    return Grid_Height([&](unsigned r, unsigned c) { return at(r, c); }, [&](unsigned r) { return at(r, 0).z; },
                       [&](unsigned r, unsigned c) { return at(r, c).x; }, point, rowGuess, columnGuess);
}
