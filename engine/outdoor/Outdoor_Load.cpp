// COutdoor: the zone file loader, its checks, and the five levels of detail of each sector.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/FileRead.h"
#include "core/Logfile.h"
#include "core/Renderer.h"
#include "outdoor/Outdoor.h"
#include "outdoor/OutdoorInternal.h"

namespace {

// The file is a sector count followed by records packed back to back, each a header and then its
// vertices. A full record takes 28 + 289 * 24 = 6964 bytes. There is no table of offsets, so a
// record is found only by stepping over those before it.
constexpr size_t ZONE_HEADER_BYTES = 4;
constexpr size_t SECTOR_HEADER_BYTES = 28; // two corners and the vertex count
constexpr size_t VERTEX_BYTES = 24;        // position and normal
constexpr uint32_t ZONE_MAX_SECTORS = 65536; // 4^8: a zone of 8192 x 8192 units
// Every sector of the largest zone with the vertices of a full grid: larger files are refused unread.
constexpr uint64_t ZONE_MAX_FILE_BYTES =
    ZONE_HEADER_BYTES + uint64_t(ZONE_MAX_SECTORS) * (SECTOR_HEADER_BYTES + OUTDOOR_SECTOR_VERTICES * VERTEX_BYTES);
constexpr unsigned GRID_SIDE = 17;
constexpr float TEXCOORD_SCALE = 0.001953125f; // 1/512: the base texture repeats every 16 sectors

// Builds the value from bytes in little-endian order, so neither the host's byte order nor the
// alignment of p matters. The casts come before the shifts because a plain uint8_t would be
// promoted to a signed int, which a shift by 24 can overflow.
uint32_t Bytes_U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float Bytes_Float(const uint8_t* p)
{
    // The bits are copied rather than the pointer cast, which keeps to the aliasing rules and
    // works at odd addresses.
    const uint32_t bits = Bytes_U32(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

T_Vector3D Bytes_Vector(const uint8_t* p) { return {Bytes_Float(p), Bytes_Float(p + 4), Bytes_Float(p + 8)}; }

bool Vector_IsFinite(const T_Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether every vertex (r, c) of a grid lies exactly at (x0 + 2c, z0 + 2r) from vertex (0, 0).
bool Grid_OnSpacing(const T_Vertex_PNT1* grid)
{
    const float x0 = grid[0].Position.x, z0 = grid[0].Position.z;
    bool on = true;
    for (unsigned r = 0; r < GRID_SIDE; ++r)
        for (unsigned c = 0; c < GRID_SIDE; ++c) {
            const T_Vector3D& p = grid[r * GRID_SIDE + c].Position;
            // The comparison is exact on purpose: the height lookup recomputes positions with this
            // same expression, so a grid that passes loses nothing when its stored x and z are
            // ignored. Vertex 20, for example, is r = 1, c = 3 and must lie at (x0 + 6, z0 + 2).
            on &= (p.x == x0 + HEIGHTGRID_SPACING * float(c)) & (p.z == z0 + HEIGHTGRID_SPACING * float(r));
        }
    return on;
}

// Reads a sector's 17 x 17 file vertices into grid with their texture coordinates; false when a value
// is not finite (all exponent bits set: an infinity or a NaN). onSpacing as Grid_OnSpacing.
bool Grid_ReadBytes(const uint8_t* p, T_Vertex_PNT1* grid, bool* onSpacing)
{
    bool finite = true;
    for (unsigned v = 0; v < OUTDOOR_SECTOR_VERTICES; ++v, p += VERTEX_BYTES) {
        const T_Vector3D position = Bytes_Vector(p), normal = Bytes_Vector(p + 12);
        // Texture coordinates come from the zone position, not the place in the sector, so
        // vertices on a shared border get the same ones: x = 512 gives tu = 1 in both sectors.
        grid[v] = T_Vertex_PNT1{position, normal, position.x * TEXCOORD_SCALE, position.z * TEXCOORD_SCALE};
        finite = finite && Vector_IsFinite(position) && Vector_IsFinite(normal);
    }
    *onSpacing = Grid_OnSpacing(grid);
    return finite;
}

bool Host_IsLittleEndian()
{
    // The byte at the lowest address of the value 1 is 1 only when the low byte is stored first.
    const uint32_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Grid_ReadBytes where the host's floats are the file's (a test the compiler folds): one pass in which each
// vertex is copied as stored, its six values are checked two at a time and its x and z compared with
// the spacing, without branches.
bool Grid_Read(const uint8_t* p, T_Vertex_PNT1* grid, bool* onSpacing)
{
    static_assert(offsetof(T_Vertex_PNT1, Position) == 0 && offsetof(T_Vertex_PNT1, Normal) == 12,
                  "position and normal lie as in the file");
    if (!Host_IsLittleEndian())
        return Grid_ReadBytes(p, grid, onSpacing);
    float x0, z0;
    // A vertex starts with x, y, z as 4-byte floats, so z lies at byte 8.
    std::memcpy(&x0, p, 4);
    std::memcpy(&z0, p + 8, 4);
    // The expected x values repeat for every row, so they are computed once, with the expression
    // Grid_OnSpacing uses, and both readers give the same answer.
    float xs[GRID_SIDE];
    for (unsigned c = 0; c < GRID_SIDE; ++c)
        xs[c] = x0 + HEIGHTGRID_SPACING * float(c);
    // An exponent of all ones carries into its float's sign bit when its lowest bit is added.
    constexpr uint64_t EXPONENTS = 0x7F8000007F800000u, LOWEST = 0x0080000000800000u, SIGNS = 0x8000000080000000u;
    // ORed over all vertices, so one bad value leaves its sign bit set to the end. An infinity
    // gives 0x7F800000 + 0x00800000 = 0x80000000, while 1.0f gives 0x3F800000 + 0x00800000 =
    // 0x40000000. The largest sum still fits in 32 bits, so the lower float never carries into the
    // upper one.
    uint64_t carries0 = 0, carries1 = 0, carries2 = 0;
    unsigned off = 0;
    for (unsigned r = 0; r < GRID_SIDE; ++r) {
        const float zr = z0 + HEIGHTGRID_SPACING * float(r);
        for (unsigned c = 0; c < GRID_SIDE; ++c, p += VERTEX_BYTES) {
            uint64_t w0, w1, w2;
            // The three words hold position x and y, then position z and normal x, then normal y
            // and z.
            std::memcpy(&w0, p, 8);
            std::memcpy(&w1, p + 8, 8);
            std::memcpy(&w2, p + 16, 8);
            carries0 |= (w0 & EXPONENTS) + LOWEST;
            carries1 |= (w1 & EXPONENTS) + LOWEST;
            carries2 |= (w2 & EXPONENTS) + LOWEST;
            T_Vertex_PNT1& vertex = grid[r * GRID_SIDE + c];
            // Fills position and normal only; the texture coordinates behind them are set
            // separately below.
            std::memcpy(&vertex, p, VERTEX_BYTES);
            float x, z;
            std::memcpy(&x, p, 4);
            std::memcpy(&z, p + 8, 4);
            vertex.tu = x * TEXCOORD_SCALE;
            vertex.tv = z * TEXCOORD_SCALE;
            off |= unsigned(x != xs[c]) | unsigned(z != zr);
        }
    }
    *onSpacing = off == 0;
    return ((carries0 | carries1 | carries2) & SIGNS) == 0;
}

// k with n = 4^k, or -1 when n is not a power of four.
int Count_Log4(uint32_t n)
{
    // The largest shift is 30, which stays inside 32 bits. Zero matches no power and gives -1.
    for (int k = 0; k < 16; ++k)
        if (n == (uint32_t(1) << (2 * k)))
            return k;
    return -1;
}

// Index lists of one level: per cell (row-major) two triangles, the diagonal in a checkerboard.
void Indices_Fill(uint16_t* out, unsigned n)
{
    // out must have room for n * n * 6 indices. The finest level has 17 * 17 = 289 vertices, so
    // 16-bit indices are enough.
    const unsigned w = n + 1;
    for (unsigned j = 0; j < n; ++j)
        for (unsigned i = 0; i < n; ++i) {
            const uint16_t tl = uint16_t(j * w + i), tr = uint16_t(tl + 1), bl = uint16_t(tl + w),
                           br = uint16_t(bl + 1);
            // With n = 16 the first cell has tl = 0, tr = 1, bl = 17, br = 18 and is split from tl
            // to br as 18, 1, 0 and 17, 18, 0. Its neighbour is split from bl to tr. All four
            // triangles wind the same way, so culling treats both patterns alike.
            const uint16_t even[6] = {br, tr, tl, bl, br, tl};
            const uint16_t odd[6] = {bl, br, tr, bl, tr, tl};
            std::memcpy(out, (i + j) % 2 == 0 ? even : odd, sizeof(even));
            out += 6;
        }
}

// Walks the sector records without building anything: the file must hold every record it
// announces. Writes the fault into fault and returns false for a file to refuse.
bool Zone_Check(const std::vector<uint8_t>& bytes, char* fault, size_t faultSize)
{
    if (bytes.size() < ZONE_HEADER_BYTES) {
        std::snprintf(fault, faultSize, "file shorter than its sector count");
        return false;
    }
    const uint32_t count = Bytes_U32(bytes.data());
    if (count == 0 || count > ZONE_MAX_SECTORS || Count_Log4(count) < 0) {
        std::snprintf(fault, faultSize, "sector count %u is %s", count,
                      count == 0 ? "0" : count > ZONE_MAX_SECTORS ? "too large" : "not a power of four");
        return false;
    }
    size_t offset = ZONE_HEADER_BYTES;
    for (uint32_t i = 0; i < count; ++i) {
        // The subtraction cannot wrap: offset moves forward only after the bytes it passes have
        // been found present, so it never exceeds the size.
        if (bytes.size() - offset < SECTOR_HEADER_BYTES) {
            std::snprintf(fault, faultSize, "file ends inside the header of sector %u", i);
            return false;
        }
        // Widened before multiplying, since a large count would wrap in 32 bits and appear to fit:
        // 0x10000000 vertices need 6442450944 bytes.
        const uint64_t vertexBytes = uint64_t(Bytes_U32(&bytes[offset + 24])) * VERTEX_BYTES;
        offset += SECTOR_HEADER_BYTES;
        if (bytes.size() - offset < vertexBytes) {
            std::snprintf(fault, faultSize, "file ends inside the vertices of sector %u", i);
            return false;
        }
        offset += size_t(vertexBytes);
    }
    // Bytes after the last record are accepted. So are vertex counts other than 289, which
    // Zone_Load skips one sector at a time.
    return true;
}

} // namespace

// Every refusal comes before the first member is assigned, so a false return leaves the object as
// it was. After that point the result is true even when single sectors are skipped.
bool COutdoor::Zone_Load(char* path)
{
    if (!path)
        return false;
    std::vector<uint8_t> bytes;
    const char* readFault = nullptr;
    if (!File_ReadBounded(path, ZONE_MAX_FILE_BYTES, &bytes, &readFault)) {
        if (Logfile)
            Logfile->Print("Zone %s not loaded: %s\n", path, readFault);
        return false;
    }
    if (Nodes) {
        if (Logfile)
            Logfile->Print("Zone %s not loaded: a zone is already loaded\n", path);
        return false;
    }
    char fault[128];
    if (!Zone_Check(bytes, fault, sizeof(fault))) {
        if (Logfile)
            Logfile->Print("Zone %s not loaded: %s\n", path, fault);
        return false;
    }

    const uint32_t count = Bytes_U32(bytes.data());
    const int log4 = Count_Log4(count);
    const uint32_t width = uint32_t(1) << log4;
    const int depth = log4 + 1;
    // Sums the nodes of all tree levels, 1 + 4 + 16 and so on. A count of 64 gives log4 = 3, width
    // 8, depth 4 and (256 - 1) / 3 = 85 nodes.
    const uint32_t quadSize = ((uint32_t(1) << (2 * depth)) - 1) / 3;
    T_QuadNode* nodes = new (std::nothrow) T_QuadNode[quadSize]();
    T_HeightGrid* heights = new (std::nothrow) T_HeightGrid[quadSize]();
    T_BoxXZ* boxes = new (std::nothrow) T_BoxXZ[quadSize]();
    uint32_t* leafGrid = new (std::nothrow) uint32_t[count]();
    // One test covers all four allocations, because delete[] on a null pointer does nothing.
    if (!nodes || !heights || !boxes || !leafGrid) {
        delete[] nodes;
        delete[] heights;
        delete[] boxes;
        delete[] leafGrid;
        if (Logfile)
            Logfile->Print("Zone %s not loaded: no memory for %u nodes\n", path, quadSize);
        return false;
    }
    if (Logfile) {
        Logfile->Print(" Land: Sector Total : %u\n", count);
        Logfile->Print(" Land: witdh : %u\n", width);
        Logfile->Print(" Land: Area  : %u m\xB2\n", width * width * 1024);
        Logfile->Print(" Land: Quadtree Depth : %i\n", depth);
        Logfile->Print(" Land: Quadsize : %u\n", quadSize);
    }
    Nodes = nodes;
    HeightGrids = heights;
    BoxesXZ = boxes;
    NodeCount = quadSize;
    SectorCount = count;
    QuadCounter = 0;
    T_BoundingData root{};
    root.Min = {0.0f, -10000.0f, 0.0f};
    // The zone starts at the origin and is square, so sector squares can be found by dividing x
    // and z by the sector size.
    root.Max = {OUTDOOR_SECTOR_SIZE * float(width), 10000.0f, OUTDOOR_SECTOR_SIZE * float(width)};
    Quad_CreateNode(root, 0, 0);
    // Turns the tree's leaves into a row-major table, which lets Terrain_GetHeight go from a point
    // to its leaf without a search. In a zone 8 sectors wide, the leaf in column 3 of row 2 is
    // entry 2 * 8 + 3 = 19.
    for (uint32_t i = 0; i < quadSize; ++i)
        if (!Nodes[i].HasChildren) {
            const uint32_t column = uint32_t(Nodes[i].Box.Min.x / OUTDOOR_SECTOR_SIZE);
            const uint32_t row = uint32_t(Nodes[i].Box.Min.z / OUTDOOR_SECTOR_SIZE);
            if (column < width && row < width)
                leafGrid[row * width + column] = i;
        }
    LeafGrid = leafGrid;
    LeafGridWidth = width;

    // Buffers_Lock and ZoneArrays_Create size their arrays from LeafGridWidth, so it must be set
    // by now.
    Buffers_Lock();
    ZoneArrays_Create();
    // This table only speeds up height queries. If memory runs out the pointer is null and queries
    // use the per-leaf grids instead.
    ZoneHeights = new (std::nothrow) T_ZoneHeights;
    if (ZoneHeights && !ZoneHeights_Create(ZoneHeights, width)) {
        delete ZoneHeights;
        ZoneHeights = nullptr;
    }
    std::vector<T_Vertex_PNT1> scratch; // the grid of a sector that gets no storage, for its checks
    size_t offset = ZONE_HEADER_BYTES;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = &bytes[offset];
        const T_Vector3D min = Bytes_Vector(record), max = Bytes_Vector(record + 12);
        const uint32_t vertexCount = Bytes_U32(record + 24);
        // Moved on before any of the skips below, so that a dropped sector does not shift the
        // reading of the next one.
        offset += SECTOR_HEADER_BYTES + size_t(vertexCount) * VERTEX_BYTES;
        if (Logfile)
            Logfile->Print("Sec: %u, Vertices: %u\n", i, vertexCount);
        if (vertexCount != OUTDOOR_SECTOR_VERTICES) {
            if (Logfile)
                Logfile->Print("Zone %s: sector %u skipped: %u vertices, not 289\n", path, i, vertexCount);
            continue;
        }
        // The grid goes straight into the storage of its leaf when the leaf is still free.
        const bool boxFinite = Vector_IsFinite(min) && Vector_IsFinite(max);
        // Leaf_Find rejects by comparisons, which are all false for a NaN, so a NaN box would be
        // accepted by the first leaf. Non-finite boxes therefore never reach it.
        const int leaf = boxFinite ? Leaf_Find(0, min, max) : -1;
        // Storage is taken only for a free leaf, so a second sector for the same place cannot
        // overwrite the first. A sector that fails its checks may leave data here, but Vertices[0]
        // stays null and a later record can still use the leaf.
        T_Vertex_PNT1* storage =
            leaf >= 0 && !Nodes[leaf].Vertices[0] ? Sector_Storage(Sector_Slot(unsigned(leaf))) : nullptr;
        T_Vertex_PNT1* grid = storage;
        if (!grid) {
            scratch.resize(OUTDOOR_SECTOR_VERTICES);
            grid = scratch.data();
        }
        bool onSpacing = false;
        if (!Grid_Read(record + SECTOR_HEADER_BYTES, grid, &onSpacing) || !boxFinite) {
            if (Logfile)
                Logfile->Print("Zone %s: sector %u skipped: non-finite coordinates\n", path, i);
            continue;
        }
        if (leaf < 0)
            continue; // fits no leaf: dropped without a message
        if (Nodes[leaf].Vertices[0]) {
            if (Logfile)
                Logfile->Print("Zone %s: sector %u skipped: leaf %d already holds a sector\n", path, i, leaf);
            continue;
        }
        // Without storage the leaf stays empty, and a height query on it returns -1.
        if (storage)
            Sector_Build(unsigned(leaf), storage, onSpacing, min.y, max.y);
    }
    Buffers_Unlock();

    if (Logfile)
        Logfile->Print("Zone %s Loaded ...\n", path);
    return true;
}

// The row-major square of a leaf, the same numbering as LeafGrid and ZoneHeights. It reads only x
// and z of the box, so the change of the y range in Sector_Build does not affect it.
unsigned COutdoor::Sector_Slot(unsigned leaf) const
{
    const T_BoundingData& box = Nodes[leaf].Box;
    return unsigned(box.Min.z / OUTDOOR_SECTOR_SIZE) * LeafGridWidth + unsigned(box.Min.x / OUTDOOR_SECTOR_SIZE);
}

UINT COutdoor::Sector_BufferOffset(unsigned leaf, unsigned level) const
{
    const unsigned w = (16u >> level) + 1;
    // Each slot takes the w * w vertices of one level. At level 2, w is 5, so the slot with
    // remainder 3 starts at vertex 75.
    return (Sector_Slot(leaf) % SECTOR_BUFFER_SLOTS) * w * w * UINT(sizeof(T_Vertex_PNT1));
}

void COutdoor::Buffers_Lock()
{
    IDirect3DDevice9* device = Renderer ? Renderer->D3DDevice : nullptr;
    // Without a device SectorBuffers stays null, and Sector_Build then fills only the arrays in
    // memory.
    if (!device || SectorBuffers)
        return;
    SectorBuffers = new (std::nothrow) T_SectorBuffers[OUTDOOR_LOD_COUNT];
    if (!SectorBuffers)
        return;
    const size_t slots = size_t(LeafGridWidth) * LeafGridWidth;
    for (unsigned level = 0; level < OUTDOOR_LOD_COUNT; ++level) {
        const unsigned w = (16u >> level) + 1;
        T_SectorBuffers& shared = SectorBuffers[level];
        for (size_t first = 0; first < slots; first += SECTOR_BUFFER_SLOTS) {
            const size_t count = std::min<size_t>(SECTOR_BUFFER_SLOTS, slots - first);
            const UINT bytes = UINT(count * w * w * sizeof(T_Vertex_PNT1));
            IDirect3DVertexBuffer9* buffer = nullptr;
            void* data = nullptr;
            if (FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                                                  D3DPOOL_DEFAULT, &buffer, nullptr)))
                buffer = nullptr;
            if (buffer && FAILED(buffer->Lock(0, 0, &data, 0)))
                data = nullptr;
            // A failed buffer is still stored, as null, so that slot / SECTOR_BUFFER_SLOTS keeps
            // pointing at the right entry. Sector_Build tests the locked pointer before writing.
            shared.Buffers.push_back(buffer);
            shared.Locked.push_back(static_cast<uint8_t*>(data));
        }
    }
}

void COutdoor::Buffers_Unlock()
{
    if (!SectorBuffers)
        return;
    for (unsigned level = 0; level < OUTDOOR_LOD_COUNT; ++level) {
        T_SectorBuffers& shared = SectorBuffers[level];
        for (size_t b = 0; b < shared.Buffers.size(); ++b)
            if (shared.Locked[b]) {
                shared.Buffers[b]->Unlock();
                // The mapped address is invalid after Unlock, and a null entry stops it from being
                // used or unlocked again.
                shared.Locked[b] = nullptr;
            }
    }
}

int COutdoor::Leaf_Find(unsigned node, const T_Vector3D& min, const T_Vector3D& max)
{
    // Pre-order descent through the nodes that contain the box: the first leaf found is the first
    // qualifying leaf in node-index order, since children partition their parent in x and z.
    const T_BoundingData& box = Nodes[node].Box;
    // Bounds are inclusive and y is ignored. A box across a border, such as x from 16 to 48 with
    // 32-unit leaves, passes the parent but no leaf and ends in -1.
    if (min.x < box.Min.x || min.z < box.Min.z || max.x > box.Max.x || max.z > box.Max.z)
        return -1;
    if (!Nodes[node].HasChildren)
        return int(node);
    for (unsigned c = 0; c < 4; ++c) {
        const int found = Leaf_Find(Nodes[node].Child[c], min, max);
        if (found >= 0)
            return found;
    }
    return -1;
}

void COutdoor::ZoneArrays_Create()
{
    ZoneArrays = new (std::nothrow) T_ZoneArrays;
    if (!ZoneArrays)
        return;
    const size_t slots = size_t(LeafGridWidth) * LeafGridWidth;
    for (size_t first = 0; first < slots; first += SECTOR_BUFFER_SLOTS) {
        // The last block may be shorter than the others. A block that cannot be allocated is kept
        // as null, which Sector_Storage checks for.
        const size_t count = std::min<size_t>(SECTOR_BUFFER_SLOTS, slots - first);
        // Left uninitialised: only the squares that receive a sector are written and read.
        ZoneArrays->Blocks.push_back(new (std::nothrow) T_Vertex_PNT1[count * SECTOR_LEVEL_VERTICES]);
    }
    for (unsigned level = 0; level < OUTDOOR_LOD_COUNT; ++level) {
        const unsigned n = 16u >> level;
        // One index list per level serves every sector, since all grids of a level have the same
        // shape. Level 0 needs 16 * 16 * 6 = 1536 indices.
        ZoneArrays->Indices[level] = new (std::nothrow) uint16_t[n * n * 6];
        if (ZoneArrays->Indices[level])
            Indices_Fill(ZoneArrays->Indices[level], n);
        else if (Logfile)
            Logfile->Print("No Memory for LOD %u\n", level);
    }
}

// Returns the start of a slot's run, which holds all its levels one after another. The pointer
// leads into a shared block, so the caller must not delete it.
T_Vertex_PNT1* COutdoor::Sector_Storage(unsigned slot) const
{
    if (!ZoneArrays || slot / SECTOR_BUFFER_SLOTS >= ZoneArrays->Blocks.size())
        return nullptr;
    T_Vertex_PNT1* block = ZoneArrays->Blocks[slot / SECTOR_BUFFER_SLOTS];
    return block ? block + size_t(slot % SECTOR_BUFFER_SLOTS) * SECTOR_LEVEL_VERTICES : nullptr;
}

// Expects the finest grid already at the start of levels, and must run between Buffers_Lock and
// Buffers_Unlock for the vertex buffers to be filled.
void COutdoor::Sector_Build(unsigned leaf, T_Vertex_PNT1* levels, bool onSpacing, float minY, float maxY)
{
    T_QuadNode& node = Nodes[leaf];
    // A sector without all its levels would be drawn or stitched from missing arrays.
    for (unsigned level = 0; level < OUTDOOR_LOD_COUNT; ++level) {
        const unsigned w = (16u >> level) + 1;
        // One array per level is shared by all sectors, allocated when the first sector is built
        // and kept for the later ones.
        if (!StitchVertices[level])
            StitchVertices[level] = new (std::nothrow) T_Vertex_PNT1[w * w];
        if (!StitchVertices[level] || !ZoneArrays->Indices[level])
            return;
    }
    IDirect3DDevice9* device = Renderer ? Renderer->D3DDevice : nullptr;
    const unsigned slot = Sector_Slot(leaf);
    for (unsigned level = 0; level < OUTDOOR_LOD_COUNT; ++level) {
        const unsigned n = 16u >> level, step = 16u / n, w = n + 1;
        T_Vertex_PNT1* vertices = levels + SECTOR_LEVEL_FIRST[level];
        // Level 0 is already in place, so the condition skips it. Coarser levels take every
        // step-th vertex: at level 2 the step is 4, and vertex (1, 2) comes from 4 * 17 + 8 = 76.
        for (unsigned r = 0; level > 0 && r < w; ++r)
            for (unsigned c = 0; c < w; ++c)
                vertices[r * w + c] = levels[(r * step) * GRID_SIDE + c * step];
        node.Vertices[level] = vertices;
        node.Indices[level] = ZoneArrays->Indices[level];

        const UINT vertexBytes = w * w * sizeof(T_Vertex_PNT1);
        const UINT indexBytes = n * n * 6 * sizeof(uint16_t);
        if (device && SectorBuffers) {
            T_SectorBuffers& shared = SectorBuffers[level];
            const size_t buffer = slot / SECTOR_BUFFER_SLOTS;
            if (buffer < shared.Buffers.size() && shared.Locked[buffer]) {
                std::memcpy(shared.Locked[buffer] + Sector_BufferOffset(leaf, level), vertices, vertexBytes);
                node.VertexBuffers[level] = shared.Buffers[buffer];
                // Many nodes point to the same buffer, so each holds a reference of its own and
                // can release it independently.
                node.VertexBuffers[level]->AddRef();
            }
            // Created with the first sector that gets here and then shared, as the index list is
            // the same for every sector.
            if (!IndexBuffers[level]) {
                if (FAILED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                     D3DPOOL_DEFAULT, &IndexBuffers[level], nullptr)))
                    IndexBuffers[level] = nullptr;
                Buffer_Fill(IndexBuffers[level], node.Indices[level], indexBytes, 0);
            }
        }
        for (bool& flag : node.EdgeFlags[level])
            flag = false;
    }
    // The height range is the one stated in the sector's header, not measured from the vertices.
    node.Box.Min.y = minY;
    node.Box.Max.y = maxY;
    // Must come before ZoneHeights_Add, which copies heights only when the table's Kind is
    // regular.
    HeightGrid_Build(&HeightGrids[leaf], levels, onSpacing);
    if (ZoneHeights)
        ZoneHeights_Add(ZoneHeights, LeafGridWidth, slot, HeightGrids[leaf], levels);
}
