// CCollideTree: building the tree by median splits along the longest axis, and the box query.
#include "world/CollideTreeInternal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// A range of up to this many triangles becomes one leaf; a range of 5 is still split.
constexpr uint32_t LEAF_TRIANGLES_MAX = 4;
// Surface-area splits below this depth, median splits from there on: with at most 2^32 triangles
// no path is longer than 48 + 32 nodes, within the query's stack.
constexpr unsigned SAH_DEPTH_MAX = 48;
// Popping an inner node frees one slot and pushing its children takes two, so the stack grows by
// at most one per level. The pushes do not check the size, so SAH_DEPTH_MAX and this must be
// changed together.
constexpr unsigned QUERY_STACK = 96;
// Every triangle box grows by this share of its own diagonal plus this share of its largest
// coordinate: room for the edge tolerance of the point-in-triangle test (1e-5 of an edge, in the
// ellipsoid's stretched space) and for the rounding of the collision's arithmetic.
constexpr float MARGIN_OF_SIZE = 1e-3f;
constexpr float MARGIN_OF_COORDINATE = 1e-5f;

// Shared by all trees. The first build gets 1, which leaves 0 free to mean no tree, as
// CCollide::NearTree uses it.
std::atomic<uint64_t> BuildsStarted{0};

float Axis(const T_Vector3D& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

void Box_Grow(T_Vector3D& min, T_Vector3D& max, const T_Vector3D& p)
{
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

// Half the surface area of the box; the factor 2 is dropped because the values are only compared
// with each other.
float Box_Area(const T_Vector3D& min, const T_Vector3D& max)
{
    const float x = max.x - min.x, y = max.y - min.y, z = max.z - min.z;
    return x * y + y * z + z * x;
}

} // namespace

// Keeps the two array pointers only as the identity that Matches compares; boxes and triangle
// numbers are copied, so queries never read the arrays again. Each vertex must begin with its
// position, whatever the stride.
void CCollideTree::Build(const void* vertices, unsigned stride, unsigned vertexCount, const uint16_t* indices,
                         unsigned triangleCount)
{
    Nodes.clear();
    Order.clear();
    Boxes.clear();
    Vertices = vertices;
    Indices = indices;
    Count = triangleCount;
    // Taken before any early return, so even a rebuild that ends up empty cannot be mistaken for
    // the tree before it.
    BuildSerial = ++BuildsStarted;
    if (!vertices || !indices)
        return;
    const auto* bytes = static_cast<const unsigned char*>(vertices);
    std::vector<T_Item> items;
    items.reserve(triangleCount);
    for (uint32_t k = 0; k < triangleCount; ++k) {
        const uint16_t* corner = indices + 3 * size_t(k);
        // A triangle with an index out of range gets no entry, but k still counts it, so the
        // numbers in Order stay positions in the caller's list.
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
            continue;
        T_Item item;
        for (int i = 0; i < 3; ++i) {
            T_Vector3D p;
            std::memcpy(&p, bytes + size_t(corner[i]) * stride, sizeof(p));
            // Boxes and the split order need finite bounds; such a list is left to the full test.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                Nodes.clear();
                Order.clear();
                Boxes.clear();
                // With the pointers cleared, Matches fails for the real arrays. Had they stayed,
                // the empty tree would answer that no triangle is near.
                Vertices = nullptr;
                Indices = nullptr;
                return;
            }
            if (i == 0)
                item.Min = item.Max = p;
            else
                Box_Grow(item.Min, item.Max, p);
        }
        const T_Vector3D size = {item.Max.x - item.Min.x, item.Max.y - item.Min.y, item.Max.z - item.Min.z};
        const float largest = std::max({std::fabs(item.Min.x), std::fabs(item.Min.y), std::fabs(item.Min.z),
                                        std::fabs(item.Max.x), std::fabs(item.Max.y), std::fabs(item.Max.z)});
        // A triangle with a diagonal of 10 and a largest coordinate of 1000 grows by 0.01 + 0.01 +
        // 0.000001 on each side. The last term gives thickness even to a point at the origin.
        const float margin = MARGIN_OF_SIZE * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z) +
                             MARGIN_OF_COORDINATE * largest + 1e-6f;
        item.Min = {item.Min.x - margin, item.Min.y - margin, item.Min.z - margin};
        item.Max = {item.Max.x + margin, item.Max.y + margin, item.Max.z + margin};
        item.Centre = {(item.Min.x + item.Max.x) * 0.5f, (item.Min.y + item.Max.y) * 0.5f,
                       (item.Min.z + item.Max.z) * 0.5f};
        item.Triangle = k;
        items.push_back(item);
    }
    if (items.empty())
        return;
    // Every leaf holds at least one triangle, so n triangles need at most 2n - 1 nodes.
    Nodes.reserve(2 * items.size());
    Order.reserve(items.size());
    Boxes.reserve(2 * items.size());
    Node_Build(items, 0, uint32_t(items.size()), 0);
}

// Fills the node pushed last, so it must run before another node is added. Order and Boxes grow in
// step: entry i has its corners at Boxes[2 * i] and Boxes[2 * i + 1].
void CCollideTree::Node_Leaf(const std::vector<T_Item>& items, uint32_t begin, uint32_t end, const T_Vector3D& min,
                             const T_Vector3D& max)
{
    Nodes.back() = {min, max, uint32_t(Order.size()), end - begin};
    for (uint32_t i = begin; i < end; ++i) {
        Order.push_back(items[i].Triangle);
        Boxes.push_back(items[i].Min);
        Boxes.push_back(items[i].Max);
    }
}

// Needs begin < end. Reorders the items inside that range only and returns the index of the
// range's root node.
uint32_t CCollideTree::Node_Build(std::vector<T_Item>& items, uint32_t begin, uint32_t end, unsigned depth)
{
    const uint32_t index = uint32_t(Nodes.size());
    // The slot is taken before the children are built, which places the first child at index + 1;
    // Entries_Find relies on that.
    Nodes.push_back({});
    T_Vector3D min = items[begin].Min, max = items[begin].Max;
    for (uint32_t i = begin + 1; i < end; ++i) {
        Box_Grow(min, max, items[i].Min);
        Box_Grow(min, max, items[i].Max);
    }
    const uint32_t count = end - begin;
    if (count <= LEAF_TRIANGLES_MAX) {
        Node_Leaf(items, begin, end, min, max);
        return index;
    }
    // The split of least surface-area cost over the three axes, triangles ordered by box centre.
    auto centreLess = [](int axis) {
        return [axis](const T_Item& a, const T_Item& b) { return Axis(a.Centre, axis) < Axis(b.Centre, axis); };
    };
    // rightArea[i] is for the box around items i to count - 1 of the range; slot 0 stays unused
    // because both sides of a split must hold something.
    std::vector<float> rightArea(count);
    float bestCost = HUGE_VALF;
    int bestAxis = -1;
    uint32_t bestSplit = 0;
    for (int axis = 0; axis < 3; ++axis) {
        std::sort(items.begin() + begin, items.begin() + end, centreLess(axis));
        T_Vector3D low = items[end - 1].Min, high = items[end - 1].Max;
        for (uint32_t i = count - 1; i > 0; --i) {
            Box_Grow(low, high, items[begin + i].Min);
            Box_Grow(low, high, items[begin + i].Max);
            rightArea[i] = Box_Area(low, high);
        }
        low = items[begin].Min;
        high = items[begin].Max;
        for (uint32_t i = 1; i < count; ++i) {
            // With 8 items, a left box of area 3 around 2 of them and a right box of area 10 cost
            // 3 * 2 + 10 * 6 = 66. On a tie the earlier axis and split stay.
            const float cost = Box_Area(low, high) * float(i) + rightArea[i] * float(count - i);
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = axis;
                bestSplit = i;
            }
            Box_Grow(low, high, items[begin + i].Min);
            Box_Grow(low, high, items[begin + i].Max);
        }
    }
    // Past SAH_DEPTH_MAX (lopsided splits of many equal boxes) the median keeps the depth bounded.
    if (bestAxis < 0 || depth >= SAH_DEPTH_MAX) {
        bestAxis = 0;
        bestSplit = count / 2;
    }
    // The loop leaves the items in z order, so only x and y need sorting again. Equal centres may
    // land differently this time; the children compute their boxes from the items they get, so the
    // tree stays correct.
    if (bestAxis != 2)
        std::sort(items.begin() + begin, items.begin() + end, centreLess(bestAxis));
    const uint32_t middle = begin + bestSplit;
    Node_Build(items, begin, middle, depth + 1);
    const uint32_t second = Node_Build(items, middle, end, depth + 1);
    // Written through the index, after the recursion has appended its nodes. A count of 0 marks an
    // inner node, whose First is the second child.
    Nodes[index] = {min, max, second, 0};
    return index;
}

// Compares addresses and count, not contents: arrays edited in place need a new Build.
bool CCollideTree::Matches(const void* vertices, const uint16_t* indices, unsigned triangleCount) const
{
    return vertices == Vertices && indices == Indices && triangleCount == Count;
}

// Appends positions in Order, not triangle numbers, in the order the walk reaches them; both
// public queries sort afterwards.
void CCollideTree::Entries_Find(const T_CollideQuery& query, std::vector<uint32_t>& out) const
{
    if (Nodes.empty())
        return;
    uint32_t stack[QUERY_STACK];
    unsigned depth = 0;
    stack[depth++] = 0;
    while (depth) {
        const T_Node& node = Nodes[stack[--depth]];
        if (!CollideQuery_MeetsBox(node.Min, node.Max, query))
            continue;
        if (node.Count) {
            for (uint32_t i = node.First; i < node.First + node.Count; ++i)
                if (CollideQuery_Meets(Boxes[2 * i], Boxes[2 * i + 1], query))
                    out.push_back(i);
            continue;
        }
        // The second child goes on first, so the first child, stored right after its parent, is
        // visited next.
        stack[depth++] = node.First;
        stack[depth++] = uint32_t(&node - Nodes.data()) + 1;
    }
}

// Appends to out; what it held before is neither translated nor sorted.
void CCollideTree::Query(const T_CollideQuery& query, std::vector<uint32_t>& out) const
{
    const size_t first = out.size();
    Entries_Find(query, out);
    for (size_t i = first; i < out.size(); ++i)
        out[i] = Order[out[i]];
    // The collision tests candidates in list order, as the full list would.
    std::sort(out.begin() + first, out.end());
}

// Unlike Query, leaves positions in Order, so the caller can look up both the triangle number and
// its box. Each triangle has one entry, so sorting by number leaves no ties.
void CCollideTree::Query_Entries(const T_CollideQuery& query, std::vector<uint32_t>& out) const
{
    const size_t first = out.size();
    Entries_Find(query, out);
    std::sort(out.begin() + first, out.end(), [this](uint32_t a, uint32_t b) { return Order[a] < Order[b]; });
}
