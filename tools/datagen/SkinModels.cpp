// The skins of the outdoor zone, modelled from tubes, cards, boxes and a displaced sphere.
#include "SkinModels.h"

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "MeshBuilder.h"
#include "Noise.h"
#include "Random.h"
#include "SkinTextures.h"

namespace {

// Builds the outdoor zone's meshes in code and returns them together with the pictures they use.
// Skins_Build is the way in: it gives each randomised model a generator of its own, runs the
// builders and collects the results in a T_SkinSet. Each builder fills its own CMeshBuilder,
// adding materials first because the geometry calls need the group indices they return. Models
// stand on y = 0 with y up, and parts reach below it so that uneven ground leaves no gap. Meshes
// and pictures are tied only by file name.
const float Pi = 3.14159265f;

// Ambient is three quarters of the diffuse colour. With alphaMap the same file is named for colour
// and opacity, so that leaf and needle cards show the outline in the picture rather than their
// rectangle.
T_ObjMaterial Material_Make(const std::string& name, const std::string& map, float r, float g, float b,
                            bool alphaMap = false)
{
    T_ObjMaterial m;
    m.Name = name;
    m.Diffuse[0] = r, m.Diffuse[1] = g, m.Diffuse[2] = b;
    m.Ambient[0] = r * 0.75f, m.Ambient[1] = g * 0.75f, m.Ambient[2] = b * 0.75f;
    m.DiffuseMap = map;
    if (alphaMap)
        m.AlphaMap = map;
    return m;
}

// A card standing at centre, size w x h, turned by yaw about y and tilted by pitch toward its normal.
void Card_Add(CMeshBuilder& mesh, unsigned group, T_Vector3D centre, float w, float h, float yaw, float pitch,
              T_Vector3D normal)
{
    // right x up equals flat when pitch is 0, so a card with yaw 0 looks along +z. The normal is
    // passed separately because foliage is lit as part of a crown, not as a flat sheet.
    T_Vector3D right = Vec(std::cos(yaw), 0.0f, std::sin(yaw));
    T_Vector3D flat = Vec(-std::sin(yaw), 0.0f, std::cos(yaw));
    T_Vector3D up = Vec_Add(Vec_Scale(Vec(0, 1, 0), std::cos(pitch)), Vec_Scale(flat, std::sin(pitch)));
    mesh.Quad_Add(group, centre, Vec_Scale(right, w * 0.5f), Vec_Scale(up, h * 0.5f), {0, 0, 1, 1}, normal);
}

// Leaf cards scattered over an ellipsoid crown, each facing out from its middle, and a few large
// crossed cards through it that give the crown its body from every side.
void Crown_Add(CMeshBuilder& mesh, unsigned group, CRandom& random, T_Vector3D centre, T_Vector3D radii,
               int cards, float cardSize)
{
    // Directions lean upward: lift runs from -0.6 to 1.1 radians, so dir.y lies between about
    // -0.56 and 0.89. Each card takes four draws in a fixed order (yaw, lift, roll, size); adding
    // or moving one changes every later card.
    for (int i = 0; i < cards; ++i) {
        float yaw = random.Range(0.0f, 2.0f * Pi), lift = random.Range(-0.6f, 1.1f);
        T_Vector3D dir = Vec_Normalize(Vec(std::cos(yaw) * std::cos(lift), std::sin(lift), std::sin(yaw) * std::cos(lift)));
        T_Vector3D at = Vec_Add(centre, Vec(dir.x * radii.x * 0.7f, dir.y * radii.y * 0.7f, dir.z * radii.z * 0.7f));
        // Tilting the normal up brightens the crown from above: a sideways dir (1, 0, 0) becomes
        // about (0.89, 0.45, 0).
        T_Vector3D normal = Vec_Normalize(Vec_Add(dir, Vec(0, 0.5f, 0)));
        // The card lies across the outward direction: its right axis is horizontal and tangent.
        T_Vector3D right = Vec_Normalize(Vec_Cross(Vec(0, 1, 0), dir));
        if (std::fabs(dir.y) > 0.95f)
            right = Vec(1, 0, 0);
        T_Vector3D up = Vec_Normalize(Vec_Cross(dir, right));
        float roll = random.Range(-0.6f, 0.6f);
        // Both axes turn by the same roll within the card's plane, so they stay perpendicular and
        // the card still faces along dir.
        T_Vector3D r2 = Vec_Add(Vec_Scale(right, std::cos(roll)), Vec_Scale(up, std::sin(roll)));
        T_Vector3D u2 = Vec_Add(Vec_Scale(up, std::cos(roll)), Vec_Scale(right, -std::sin(roll)));
        // Quad_Add takes half extents, hence the 0.5: cardSize 2.8 gives cards about 2.2 to 3.4
        // units across.
        float size = cardSize * random.Range(0.8f, 1.2f) * 0.5f;
        mesh.Quad_Add(group, at, Vec_Scale(r2, size), Vec_Scale(u2, size), {0, 0, 1, 1}, normal);
    }
    // Yaws 60 degrees apart spread the three cards evenly, since a card turned by 180 degrees
    // covers the same plane. They span the full diameters of the ellipsoid and use no random
    // numbers.
    for (int k = 0; k < 3; ++k)
        Card_Add(mesh, group, centre, radii.x * 2.0f, radii.y * 2.0f, float(k) * Pi / 3.0f + 0.3f, 0.0f, Vec(0, 1, 0));
}

T_ObjMesh Pine_Build(CRandom random)
{
    CMeshBuilder mesh;
    unsigned bark = mesh.Material_Add(Material_Make("bark", "bark.tga", 0.85f, 0.85f, 0.85f));
    unsigned needles = mesh.Material_Add(Material_Make("needles", "pine_branch.tga", 0.9f, 0.9f, 0.9f, true));
    const float height = random.Range(9.0f, 11.0f);
    mesh.Tube_Add(bark, Vec(0, -0.3f, 0), Vec(0, height, 0), 0.32f, 0.04f, 7, 2.0f, 3.0f);
    const int tiers = 7;
    for (int k = 0; k < tiers; ++k) {
        float t = float(k) / float(tiers);
        // Tiers rise and shorten together. For a height of 10, the lowest sits at y = 1.8 with
        // branches 4.0 long, the last (t = 6/7) at about y = 8.1 with branches about 1.1 long.
        float y = 1.8f + t * (height - 2.6f);
        float length = 3.4f * (1.0f - t) + 0.6f;
        const int branches = 7;
        for (int j = 0; j < branches; ++j) {
            // Branches in a tier are 2 Pi / 7, about 0.9 radians, apart. Turning each tier by 0.45
            // puts its branches roughly over the gaps of the tier below.
            float yaw = float(j) / branches * 2.0f * Pi + float(k) * 0.45f + random.Range(-0.15f, 0.15f);
            T_Vector3D out = Vec(std::cos(yaw), 0.0f, std::sin(yaw));
            T_Vector3D dir = Vec_Normalize(Vec_Add(out, Vec(0, -0.35f, 0)));
            T_Vector3D across = Vec(-out.z, 0.0f, out.x);
            // The card's inner edge lies 0.1 from the trunk's axis, which is inside the bark on
            // the lower tiers, so those branches seem to grow out of the trunk.
            T_Vector3D centre = Vec_Add(Vec(0, y, 0), Vec_Scale(dir, length * 0.5f + 0.1f));
            // For out = +x, across is +z and dir about (0.94, -0.33, 0), so the cross product is
            // about (0.33, 0.94, 0), the branch's upper side. The share of out tips the light
            // normal toward the tip. It must be passed on, because right x up of this card points
            // down.
            T_Vector3D normal = Vec_Normalize(Vec_Add(Vec_Cross(across, dir), Vec_Scale(out, 0.3f)));
            if (normal.y < 0.0f)
                normal = Vec_Scale(normal, -1.0f);
            // The picture's branch runs from its left edge (at the trunk) to its right edge (the tip).
            mesh.Quad_Add(needles, centre, Vec_Scale(dir, length * 0.5f), Vec_Scale(across, length * 0.3f),
                          {0, 0, 1, 1}, normal);
        }
    }
    // The leader: two crossed cards standing on the top.
    for (int k = 0; k < 2; ++k) {
        // The quad's right axis is vertical here, so the picture's trunk edge is at the bottom and
        // its tip points up, from height - 1.3 to height + 0.5.
        float yaw = float(k) * Pi * 0.5f;
        mesh.Quad_Add(needles, Vec(0, height - 0.4f, 0), Vec(0, 0.9f, 0),
                      Vec_Scale(Vec(std::cos(yaw), 0, std::sin(yaw)), 0.45f), {0, 0, 1, 1}, Vec(0, 1, 0));
    }
    return mesh.Mesh;
}

T_ObjMesh Broadleaf_Build(CRandom random, bool birch)
{
    CMeshBuilder mesh;
    unsigned bark = mesh.Material_Add(birch ? Material_Make("birch_bark", "birch_bark.tga", 0.9f, 0.9f, 0.9f)
                                            : Material_Make("bark", "bark.tga", 0.85f, 0.85f, 0.85f));
    unsigned leaves = mesh.Material_Add(birch ? Material_Make("birch_leaves", "birch_leaves.tga", 0.9f, 0.9f, 0.9f, true)
                                              : Material_Make("leaves", "leaves.tga", 0.9f, 0.9f, 0.9f, true));
    const float trunkTop = birch ? 7.5f : 4.4f;
    mesh.Tube_Add(bark, Vec(0, -0.3f, 0), Vec(0, trunkTop, 0), birch ? 0.22f : 0.45f, birch ? 0.07f : 0.28f, 7, 1.0f,
                  birch ? 3.0f : 2.0f);
    const int limbs = birch ? 3 : 4;
    for (int i = 0; i < limbs; ++i) {
        float yaw = float(i) / limbs * 2.0f * Pi + random.Range(-0.3f, 0.3f);
        float y = trunkTop * random.Range(0.65f, 0.85f);
        // Limbs start inside the trunk and end within the crown's ellipsoid for both trees, so
        // their uncapped ends stay among the leaves. Keep that true when changing the limb reach,
        // the trunk height or the crown's centre and radii below.
        T_Vector3D end = Vec(std::cos(yaw) * (birch ? 1.2f : 2.2f), y + (birch ? 1.6f : 1.4f), std::sin(yaw) * (birch ? 1.2f : 2.2f));
        mesh.Tube_Add(bark, Vec(0, y, 0), end, birch ? 0.08f : 0.18f, 0.05f, 5, 1.0f, 1.0f);
    }
    T_Vector3D centre = birch ? Vec(0, 6.6f, 0) : Vec(0, 5.8f, 0);
    T_Vector3D radii = birch ? Vec(1.9f, 2.8f, 1.9f) : Vec(3.1f, 2.4f, 3.1f);
    Crown_Add(mesh, leaves, random, centre, radii, birch ? 16 : 22, birch ? 2.0f : 2.8f);
    return mesh.Mesh;
}

T_ObjMesh Bush_Build(CRandom random)
{
    CMeshBuilder mesh;
    unsigned leaves = mesh.Material_Add(Material_Make("leaves", "leaves.tga", 0.9f, 0.9f, 0.9f, true));
    // The ellipsoid's bottom is at 0.75 - 0.85 = -0.1, so the crossed cards dip into the ground
    // and the bush needs no stem.
    Crown_Add(mesh, leaves, random, Vec(0, 0.75f, 0), Vec(1.3f, 0.85f, 1.3f), 8, 1.4f);
    return mesh.Mesh;
}

// A sphere subdivided from an octahedron, pushed in and out by noise, squashed and sunk a little.
T_ObjMesh Rock_Build(CRandom random, float radius)
{
    CMeshBuilder mesh;
    unsigned stone = mesh.Material_Add(Material_Make("rock", "rock.tga", 0.85f, 0.85f, 0.85f));
    const float layer = random.Range(0.0f, 50.0f);
    const int steps = 8; // grid steps per octant edge
    std::vector<T_Vector3D> positions;
    std::vector<uint32_t> triangles;
    const T_Vector3D axes[6] = {Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1), Vec(-1, 0, 0), Vec(0, -1, 0), Vec(0, 0, -1)};
    auto place = [&](T_Vector3D dir) {
        dir = Vec_Normalize(dir);
        // The random layer shifts the sample point so that each rock gets its own shape. With
        // noise of roughly -0.7 to 0.7, the radius varies by about a fifth either way.
        float bump = 1.0f + 0.28f * Noise_Fbm(dir.x * 1.3f + layer, dir.y * 1.3f, dir.z * 1.3f, 4);
        T_Vector3D p = Vec_Scale(dir, radius * bump);
        p.y = p.y * 0.62f + radius * 0.3f;
        return p;
    };
    // Eight octants, each a triangle grid; seams share positions, so merge them by value.
    std::map<std::tuple<long, long, long>, uint32_t> index;
    // Rounding the unit direction to 1e-4 gives equal keys to the same point reached from
    // different octants or triangles, while neighbouring grid points stay far apart. Sharing the
    // vertex lets its normal gather faces from both sides of a seam; separate copies would show an
    // edge there. The result is 258 vertices.
    auto vertex = [&](T_Vector3D dir) {
        T_Vector3D d = Vec_Normalize(dir);
        auto key = std::make_tuple(std::lround(d.x * 1e4), std::lround(d.y * 1e4), std::lround(d.z * 1e4));
        auto found = index.find(key);
        if (found != index.end())
            return found->second;
        positions.push_back(place(dir));
        index[key] = uint32_t(positions.size() - 1);
        return uint32_t(positions.size() - 1);
    };
    for (int sx = 0; sx < 2; ++sx)
        for (int sy = 0; sy < 2; ++sy)
            for (int sz = 0; sz < 2; ++sz) {
                T_Vector3D a = axes[sx * 3], b = axes[1 + sy * 3], c = axes[2 + sz * 3];
                // The weights always add up to steps and need no scaling, as vertex normalises the
                // sum: i = 3, j = 2 gives 3a + 3b + 2c. Callers must keep i + j <= steps, or the
                // weight of a turns negative and the point leaves the octant.
                auto at = [&](int i, int j) { // i steps toward b, j toward c
                    float wa = float(steps - i - j), wb = float(i), wc = float(j);
                    return vertex(Vec_Add(Vec_Add(Vec_Scale(a, wa), Vec_Scale(b, wb)), Vec_Scale(c, wc)));
                };
                for (int i = 0; i < steps; ++i)
                    for (int j = 0; j + i < steps; ++j) {
                        // Each cell has one triangle, plus a second that completes the square
                        // except along the far edge, where its corner would lie outside. That
                        // makes 36 + 28 = 64 per octant, 512 in all.
                        triangles.insert(triangles.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
                        if (i + j + 1 < steps)
                            triangles.insert(triangles.end(), {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
                    }
            }
    // Smooth normals from the faces, each face wound to face away from the rock's middle.
    const T_Vector3D middle = Vec(0, radius * 0.3f, 0);
    std::vector<T_Vector3D> normals(positions.size(), Vec(0, 0, 0));
    // Mirrored octants come out with opposite windings, so each face is tested against the point
    // where place puts the sphere's centre. n keeps its length, twice the face's area, so that
    // larger faces count for more in the shared normals.
    for (size_t t = 0; t < triangles.size(); t += 3) {
        T_Vector3D p0 = positions[triangles[t]], p1 = positions[triangles[t + 1]], p2 = positions[triangles[t + 2]];
        T_Vector3D n = Vec_Cross(Vec_Sub(p1, p0), Vec_Sub(p2, p0));
        if (Vec_Dot(n, Vec_Sub(p0, middle)) < 0.0f) {
            std::swap(triangles[t + 1], triangles[t + 2]);
            n = Vec_Scale(n, -1.0f);
        }
        for (int k = 0; k < 3; ++k)
            normals[triangles[t + k]] = Vec_Add(normals[triangles[t + k]], n);
    }
    for (size_t i = 0; i < positions.size(); ++i) {
        T_Vector3D p = positions[i];
        // Two planar projections blended by the normal keep the texture from smearing on the sides.
        mesh.Vertex_Add(Vec_Sub(p, Vec(0, radius * 0.25f, 0)), normals[i], (p.x + p.z) / 2.5f, (p.y * 1.2f + p.x - p.z) / 2.5f);
    }
    // The indices refer to positions, so this relies on the vertices having been added to an empty
    // mesh in that same order. Triangle_Add is not needed because the winding is already settled.
    mesh.Mesh.Groups[stone].Indices = triangles;
    return mesh.Mesh;
}

T_ObjMesh Fence_Build()
{
    CMeshBuilder mesh;
    unsigned wood = mesh.Material_Add(Material_Make("wood", "wood.tga", 0.85f, 0.85f, 0.85f));
    // Rails run from x = -2 to 2, matching the 4-unit spacing in Objects_Place, which turns the
    // model's x axis along the path. Posts reach 2.03, so those of adjoining segments overlap at
    // the joint.
    for (float x : {-1.95f, 1.95f})
        mesh.Box_Add(wood, Vec(x - 0.08f, -0.3f, -0.08f), Vec(x + 0.08f, 1.15f, 0.08f), 1.0f);
    for (float y : {0.45f, 0.9f})
        mesh.Box_Add(wood, Vec(-2.0f, y - 0.06f, -0.03f), Vec(2.0f, y + 0.06f, 0.03f), 2.0f);
    return mesh.Mesh;
}

struct T_HouseStyle {
    float HalfWidth, HalfDepth, WallHeight, RidgeHeight;
    T_ObjMaterial Walls, Roof;
};

// Walls, gables, a pitched roof with eaves (ridge along x), chimney, door and windows; front at -z.
T_ObjMesh House_Build(const T_HouseStyle& style)
{
    CMeshBuilder mesh;
    unsigned walls = mesh.Material_Add(style.Walls);
    unsigned roof = mesh.Material_Add(style.Roof);
    unsigned wood = mesh.Material_Add(Material_Make("door", "timber.tga", 0.7f, 0.6f, 0.5f));
    T_ObjMaterial glassMaterial = Material_Make("glass", "", 0.12f, 0.16f, 0.22f);
    glassMaterial.Specular[0] = glassMaterial.Specular[1] = glassMaterial.Specular[2] = 0.6f;
    glassMaterial.Shininess = 40.0f;
    unsigned glass = mesh.Material_Add(glassMaterial);

    const float w = style.HalfWidth, d = style.HalfDepth, h = style.WallHeight, ridge = style.RidgeHeight;
    const float base = -0.4f; // walls reach into the ground
    // half is also the number of vertical repeats, as the picture covers 2 units: walls of height
    // 3 span 3.4 units from the base and show it 1.7 times.
    const float half = (h - base) * 0.5f, mid = base + half;
    // Walls: front (-z), back (+z), sides; picture repeats every 2 units.
    mesh.Quad_Add(walls, Vec(0, mid, -d), Vec(-w, 0, 0), Vec(0, half, 0), {0, 0, w, half});
    mesh.Quad_Add(walls, Vec(0, mid, d), Vec(w, 0, 0), Vec(0, half, 0), {0, 0, w, half});
    mesh.Quad_Add(walls, Vec(w, mid, 0), Vec(0, 0, -d), Vec(0, half, 0), {0, 0, d, half});
    mesh.Quad_Add(walls, Vec(-w, mid, 0), Vec(0, 0, d), Vec(0, half, 0), {0, 0, d, half});
    // Gables at both ends of the ridge.
    for (float side : {-1.0f, 1.0f}) {
        uint32_t a = mesh.Vertex_Add(Vec(side * w, h, -d), Vec(side, 0, 0), 0.0f, 0.0f);
        uint32_t b = mesh.Vertex_Add(Vec(side * w, h, d), Vec(side, 0, 0), d, 0.0f);
        // v is 0 at the wall's top and negative above it, so the rows of the wall's picture carry
        // on into the gable at the same scale. With walls of 3 and a ridge of 5, the peak has v =
        // -1.
        uint32_t c = mesh.Vertex_Add(Vec(side * w, ridge, 0), Vec(side, 0, 0), d * 0.5f, -(ridge - h) * 0.5f);
        mesh.Triangle_Add(walls, a, b, c, Vec(side, 0, 0));
    }
    // Roof planes with eaves, and their undersides so the overhang is solid from below.
    const float eave = 0.5f, drop = (ridge - h) * eave / d;
    for (float side : {-1.0f, 1.0f}) {
        T_Vector3D low = Vec(0, h - drop, side * (d + eave)), high = Vec(0, ridge, 0);
        T_Vector3D centre = Vec_Scale(Vec_Add(low, high), 0.5f);
        T_Vector3D slope = Vec_Scale(Vec_Sub(high, low), 0.5f);
        // The sign follows side because slope's z component flips with it; along x slope then
        // points upward for both planes, and neither picture is mirrored.
        T_Vector3D along = Vec(side * (w + eave), 0, 0);
        float length = std::sqrt(Vec_Dot(slope, slope));
        T_Vector3D normal = Vec_Normalize(Vec_Cross(along, slope));
        if (normal.y < 0.0f)
            normal = Vec_Scale(normal, -1.0f);
        T_Vector3D r = Vec_Dot(Vec_Cross(along, slope), normal) > 0.0f ? along : Vec_Scale(along, -1.0f);
        mesh.Quad_Add(roof, centre, r, slope, {0, 0, (w + eave) * 0.5f, length * 0.5f}, normal);
        // The small gap keeps the two sheets from flickering through each other. Reversing only
        // the horizontal axis turns the underside to face down.
        T_Vector3D under = Vec_Sub(centre, Vec(0, 0.05f, 0));
        mesh.Quad_Add(walls, under, Vec_Scale(r, -1.0f), slope, {0, 0, w * 0.5f, length * 0.5f}, Vec_Scale(normal, -1.0f));
    }
    // Chimney through the back roof plane.
    mesh.Box_Add(walls, Vec(w * 0.45f, h, d * 0.2f), Vec(w * 0.45f + 0.6f, ridge + 0.6f, d * 0.2f + 0.6f), 2.0f);
    // Door in the middle of the front, windows beside it and on the other walls, just proud of them.
    mesh.Quad_Add(wood, Vec(0, 1.05f, -d - 0.03f), Vec(-0.55f, 0, 0), Vec(0, 1.05f, 0), {0, 0, 1, 1});
    // Frame, door and glass stand 0.02, 0.03 and 0.04 off the front, so no two share a plane. The
    // frame shows as a border 0.12 wide around the glass. Windows clear the door only while 0.55 w
    // exceeds 0.6 + 0.55, so a house needs a half width above about 2.1.
    for (float x : {-w * 0.55f, w * 0.55f}) {
        mesh.Quad_Add(wood, Vec(x, 1.7f, -d - 0.02f), Vec(-0.6f, 0, 0), Vec(0, 0.6f, 0), {0, 0, 0.5f, 0.5f});
        mesh.Quad_Add(glass, Vec(x, 1.7f, -d - 0.04f), Vec(-0.48f, 0, 0), Vec(0, 0.48f, 0), {0, 0, 1, 1});
        mesh.Quad_Add(glass, Vec(x, 1.7f, d + 0.04f), Vec(0.48f, 0, 0), Vec(0, 0.48f, 0), {0, 0, 1, 1});
    }
    for (float side : {-1.0f, 1.0f})
        mesh.Quad_Add(glass, Vec(side * (w + 0.04f), 1.7f, 0), Vec(0, 0, -side * 0.48f), Vec(0, 0.48f, 0), {0, 0, 1, 1});
    return mesh.Mesh;
}

// A round basin: outer and inner walls and a rim in stone, water just above the ground inside.
T_ObjMesh Fountain_Build()
{
    CMeshBuilder mesh;
    unsigned stone = mesh.Material_Add(Material_Make("stone", "stone.tga", 0.85f, 0.85f, 0.85f));
    unsigned water = mesh.Material_Add(Material_Make("water", "water.tga", 0.8f, 0.85f, 0.9f));
    const float outer = 3.0f, inner = 2.6f, rim = 0.6f, base = -0.3f;
    const int sides = 16;
    for (int i = 0; i < sides; ++i) {
        float a0 = float(i) / sides * 2.0f * Pi, a1 = float(i + 1) / sides * 2.0f * Pi;
        T_Vector3D d0 = Vec(std::cos(a0), 0, std::sin(a0)), d1 = Vec(std::cos(a1), 0, std::sin(a1));
        T_Vector3D mid = Vec_Normalize(Vec_Add(d0, d1));
        auto wall = [&](float radius, float sign) {
            T_Vector3D p0 = Vec_Scale(d0, radius), p1 = Vec_Scale(d1, radius);
            T_Vector3D centre = Vec_Add(Vec_Scale(Vec_Add(p0, p1), 0.5f), Vec(0, (rim + base) * 0.5f, 0));
            T_Vector3D right = Vec_Scale(Vec_Sub(p1, p0), 0.5f * sign);
            T_Vector3D up = Vec(0, (rim - base) * 0.5f, 0);
            mesh.Quad_Add(stone, centre, right, up, {0, 0, 1, 0.5f}, Vec_Scale(mid, sign));
        };
        wall(outer, -1.0f); // right x up faces outward with the right axis reversed
        wall(inner, 1.0f);
        T_Vector3D rimCentre = Vec_Add(Vec_Scale(mid, (outer + inner) * 0.5f), Vec(0, rim, 0));
        // Half the chord at the mean radius 2.8, as Quad_Add wants half extents: (3.0 + 2.6) / 4 =
        // 1.4 times d1 - d0.
        T_Vector3D tangent = Vec_Scale(Vec_Sub(d1, d0), (outer + inner) * 0.25f);
        mesh.Quad_Add(stone, rimCentre, tangent, Vec_Scale(mid, (outer - inner) * 0.5f), {0, 0, 1, 0.2f}, Vec(0, 1, 0));
        // Water: a fan from the middle.
        uint32_t c = mesh.Vertex_Add(Vec(0, 0.03f, 0), Vec(0, 1, 0), 0.5f, 0.5f);
        // The picture is laid flat over the disc, its middle at the basin's middle: the edge point
        // at angle 0 has u = 1, v = 0.5. Neighbouring segments compute the same coordinates, so
        // the picture runs on across them.
        uint32_t e0 = mesh.Vertex_Add(Vec(d0.x * inner, 0.03f, d0.z * inner), Vec(0, 1, 0), 0.5f + d0.x * 0.5f, 0.5f + d0.z * 0.5f);
        uint32_t e1 = mesh.Vertex_Add(Vec(d1.x * inner, 0.03f, d1.z * inner), Vec(0, 1, 0), 0.5f + d1.x * 0.5f, 0.5f + d1.z * 0.5f);
        mesh.Triangle_Add(water, c, e0, e1, Vec(0, 1, 0));
    }
    return mesh.Mesh;
}

} // namespace

T_SkinSet Skins_Build(uint64_t seed)
{
    CRandom random(seed);
    T_SkinSet set;
    auto model = [&](E_SkinFolder folder, const char* name, T_ObjMesh mesh) {
        set.Models.push_back({folder, name, std::move(mesh)});
    };
    auto picture = [&](E_SkinFolder folder, const char* file, CImage image) {
        set.Pictures.push_back({folder, file, std::move(image)});
    };
    const E_SkinFolder global = E_SkinFolder::Global, local = E_SkinFolder::Local;

    // Fork leaves random unchanged, so each salt gives a stream that does not depend on the order
    // of these lines. A new model needs an unused salt, and changing a salt reshapes that model.
    // The names must match those in Objects_Place, which carry .obj.
    model(global, "pine", Pine_Build(random.Fork(1)));
    model(global, "oak", Broadleaf_Build(random.Fork(2), false));
    model(global, "birch", Broadleaf_Build(random.Fork(3), true));
    model(global, "bush", Bush_Build(random.Fork(4)));
    model(global, "rock_small", Rock_Build(random.Fork(5), 0.9f));
    model(global, "rock_large", Rock_Build(random.Fork(6), 2.4f));
    model(global, "fence", Fence_Build());
    model(local, "house", House_Build({4.0f, 3.0f, 3.0f, 5.0f, Material_Make("plaster", "plaster.tga", 0.9f, 0.9f, 0.9f),
                                       Material_Make("tiles", "roof_tiles.tga", 0.85f, 0.85f, 0.85f)}));
    model(local, "cottage", House_Build({3.0f, 2.5f, 2.6f, 4.3f, Material_Make("timber", "timber.tga", 0.85f, 0.85f, 0.85f),
                                         Material_Make("slate", "slate.tga", 0.85f, 0.85f, 0.85f)}));
    model(local, "fountain", Fountain_Build());

    // These file names must match the maps given to Material_Make. Each model finds its pictures
    // in its own folder, which is why the timber of the doors and the cottage is a separate local
    // picture from the fence's wood. Distinct numbers mixed into the seed keep the pictures
    // different, even where one function draws two of them.
    picture(global, "bark.tga", SkinTexture_Bark(seed ^ 11));
    picture(global, "birch_bark.tga", SkinTexture_BirchBark(seed ^ 12));
    picture(global, "pine_branch.tga", SkinTexture_PineBranch(seed ^ 13));
    picture(global, "leaves.tga", SkinTexture_Leaves(seed ^ 14, E_Foliage::Broadleaf));
    picture(global, "birch_leaves.tga", SkinTexture_Leaves(seed ^ 15, E_Foliage::Birch));
    picture(global, "rock.tga", SkinTexture_Rock(seed ^ 16));
    picture(global, "wood.tga", SkinTexture_Wood(seed ^ 17));
    picture(local, "plaster.tga", SkinTexture_Plaster(seed ^ 18));
    picture(local, "roof_tiles.tga", SkinTexture_Tiles(seed ^ 19, false));
    picture(local, "slate.tga", SkinTexture_Tiles(seed ^ 20, true));
    picture(local, "timber.tga", SkinTexture_Wood(seed ^ 21));
    picture(local, "stone.tga", SkinTexture_Stone(seed ^ 22));
    picture(local, "water.tga", SkinTexture_Water(seed ^ 23));
    return set;
}
