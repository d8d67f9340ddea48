// The world builder's geometry: walls minus openings, portals, panes, stairs and blocks.
#include "House.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/Math3D.h"

namespace {

constexpr float DEG_TO_RAD = 3.14159265f / 180.0f;

// One side of a room's box. u and v span the face: x-walls (z, y), z-walls (x, y), floor and ceiling (x, z).
struct T_Face {
    int Axis;          // 0 x, 1 y, 2 z: the axis the face is across
    float Plane;       // its coordinate on that axis
    T_Vector3D Inward; // into the room
    float U0, U1, V0, V1;
};

T_Vector3D Face_Point(const T_Face& face, float u, float v)
{
    switch (face.Axis) {
    case 0: return {face.Plane, v, u};
    case 2: return {u, v, face.Plane};
    default: return {u, face.Plane, v};
    }
}

// Faces 0 floor, 1 ceiling, 2 -x, 3 +x, 4 -z, 5 +z of a room.
T_Face Room_Face(const T_DescRoom& room, int index)
{
    const T_Vector3D a = room.Min, b = room.Max;
    switch (index) {
    case 0: return {1, a.y, {0, 1, 0}, a.x, b.x, a.z, b.z};
    case 1: return {1, b.y, {0, -1, 0}, a.x, b.x, a.z, b.z};
    case 2: return {0, a.x, {1, 0, 0}, a.z, b.z, a.y, b.y};
    case 3: return {0, b.x, {-1, 0, 0}, a.z, b.z, a.y, b.y};
    case 4: return {2, a.z, {0, 0, 1}, a.x, b.x, a.y, b.y};
    default: return {2, b.z, {0, 0, -1}, a.x, b.x, a.y, b.y};
    }
}

int Face_Index(const std::string& name)
{
    return name == "-x" ? 2 : name == "+x" ? 3 : name == "-z" ? 4 : 5;
}

struct T_Rect {
    float U0, U1, V0, V1;
};

void Rect_Add(T_WorldSourceSector& sector, uint32_t material, const T_Face& face, const T_Rect& r, bool solid)
{
    const T_Vector3D corners[4] = {Face_Point(face, r.U0, r.V0), Face_Point(face, r.U0, r.V1),
                                   Face_Point(face, r.U1, r.V1), Face_Point(face, r.U1, r.V0)};
    WorldSector_AddQuad(sector, material, corners, face.Inward, solid, HOUSE_TEXTURE_TILE);
}

// The face minus its openings, as the cells of the grid that the openings' edges cut; cells of one
// row are merged where they touch.
void Face_AddWall(T_WorldSourceSector& sector, uint32_t material, const T_Face& face, const std::vector<T_Rect>& holes)
{
    std::vector<float> us = {face.U0, face.U1}, vs = {face.V0, face.V1};
    for (const T_Rect& h : holes) {
        us.insert(us.end(), {h.U0, h.U1});
        vs.insert(vs.end(), {h.V0, h.V1});
    }
    std::sort(us.begin(), us.end());
    us.erase(std::unique(us.begin(), us.end()), us.end());
    std::sort(vs.begin(), vs.end());
    vs.erase(std::unique(vs.begin(), vs.end()), vs.end());
    for (size_t j = 0; j + 1 < vs.size(); ++j) {
        size_t runStart = 0;
        bool inRun = false;
        for (size_t i = 0; i + 1 <= us.size(); ++i) {
            bool open = i + 1 == us.size(); // past the last cell: close the run
            if (!open) {
                const float u = 0.5f * (us[i] + us[i + 1]), v = 0.5f * (vs[j] + vs[j + 1]);
                for (const T_Rect& h : holes)
                    open = open || (u > h.U0 && u < h.U1 && v > h.V0 && v < h.V1);
            }
            if (!open && !inRun) {
                runStart = i;
                inRun = true;
            } else if (open && inRun) {
                Rect_Add(sector, material, face, {us[runStart], us[i], vs[j], vs[j + 1]}, true);
                inRun = false;
            }
        }
    }
}

// A box's top and four sides facing out (the bottom stands on the floor).
void Block_Add(T_WorldSourceSector& sector, uint32_t material, T_Vector3D a, T_Vector3D b)
{
    const T_DescRoom box = {"", a, b, "", "", "", {}};
    for (int f : {1, 2, 3, 4, 5}) {
        T_Face face = Room_Face(box, f);
        face.Inward = face.Inward * -1.0f;
        Rect_Add(sector, material, face, {face.U0, face.U1, face.V0, face.V1}, true);
    }
}

// Steps from min.y to max.y over the footprint, climbing along rise ("+z" climbs towards max.z).
void Stairs_Add(T_WorldSourceSector& sector, uint32_t material, const T_DescSolid& stairs)
{
    const bool alongZ = stairs.Rise[1] == 'z';
    const bool up = stairs.Rise[0] == '+';
    const float low = alongZ ? (up ? stairs.Min.z : stairs.Max.z) : (up ? stairs.Min.x : stairs.Max.x);
    const float length = alongZ ? stairs.Max.z - stairs.Min.z : stairs.Max.x - stairs.Min.x;
    const float depth = length / stairs.Steps, rise = (stairs.Max.y - stairs.Min.y) / stairs.Steps;
    for (int i = 0; i < stairs.Steps; ++i) {
        const float s0 = low + (up ? 1.0f : -1.0f) * depth * i, s1 = low + (up ? 1.0f : -1.0f) * depth * (i + 1);
        T_Vector3D a = stairs.Min, b = stairs.Max;
        b.y = stairs.Min.y + rise * (i + 1);
        (alongZ ? a.z : a.x) = std::min(s0, s1);
        (alongZ ? b.z : b.x) = std::max(s0, s1);
        Block_Add(sector, material, a, b);
    }
}

void Pane_Add(T_WorldSourceSector& sector, uint32_t material, T_Vector3D a, T_Vector3D b)
{
    const T_Vector3D corners[4] = {a, {a.x, b.y, a.z}, b, {b.x, a.y, b.z}};
    const T_Vector3D across = a.x == b.x ? T_Vector3D{1, 0, 0} : T_Vector3D{0, 0, 1};
    WorldSector_AddQuad(sector, material, corners, across, true, HOUSE_TEXTURE_TILE);
    WorldSector_AddQuad(sector, material, corners, across * -1.0f, true, HOUSE_TEXTURE_TILE);
}

template <class T>
bool Name_Find(const std::vector<T>& items, const std::string& name, uint32_t* index)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Name == name) {
            *index = static_cast<uint32_t>(i);
            return true;
        }
    return false;
}

class CHouseBuilder {
public:
    CHouseBuilder(const T_Description& d, T_WorldSource& w) : D(d), W(w) {}

    bool Material(const std::string& name, uint32_t* index)
    {
        return Name_Find(D.Materials, name, index) || Fail("no material \"" + name + "\"");
    }
    bool Room(const std::string& name, uint32_t* index)
    {
        return Name_Find(D.Rooms, name, index) || Fail("no room \"" + name + "\"");
    }
    bool Fail(const std::string& problem, int line = 0)
    {
        Error = line ? "line " + std::to_string(line) + ": " + problem : problem;
        return false;
    }

    // The faces of rooms a and b that an opening between them is cut into.
    bool SharedFaces(uint32_t a, uint32_t b, int* faceA, int* faceB)
    {
        const T_DescRoom &ra = D.Rooms[a], &rb = D.Rooms[b];
        const struct {
            float ca, cb;
            int fa, fb;
        } pairs[] = {{ra.Max.x, rb.Min.x, 3, 2}, {ra.Min.x, rb.Max.x, 2, 3}, {ra.Max.z, rb.Min.z, 5, 4},
                     {ra.Min.z, rb.Max.z, 4, 5}};
        for (const auto& p : pairs)
            if (p.ca == p.cb) {
                *faceA = p.fa;
                *faceB = p.fb;
                return true;
            }
        return false;
    }

    bool Openings()
    {
        for (const T_DescOpening& o : D.Openings) {
            uint32_t a = 0, b = 0, pane = 0;
            if (!Room(o.RoomA, &a) || !Room(o.RoomB, &b) || (o.Kind != OPENING_DOOR && !Material(o.Material, &pane)))
                return Fail(Error, o.Line);
            int faceA = 0, faceB = 0;
            if (o.Kind == OPENING_MIRROR)
                faceA = faceB = Face_Index(o.Face);
            else if (a == b || !SharedFaces(a, b, &faceA, &faceB))
                return Fail("rooms \"" + o.RoomA + "\" and \"" + o.RoomB + "\" share no wall", o.Line);
            const T_Rect hole = {o.U0, o.U1, o.V0, o.V1};
            const int faces[2] = {faceA, faceB};
            const uint32_t rooms[2] = {a, b};
            for (int side = 0; side < (o.Kind == OPENING_MIRROR ? 1 : 2); ++side) {
                const T_Face face = Room_Face(D.Rooms[rooms[side]], faces[side]);
                if (hole.U0 < face.U0 || hole.U1 > face.U1 || hole.V0 < face.V0 || hole.V1 > face.V1)
                    return Fail("the opening lies outside the wall of \"" + D.Rooms[rooms[side]].Name + "\"", o.Line);
                Holes[{rooms[side], faces[side]}].push_back(hole);
                T_WorldSourceSector& sector = W.Sectors[rooms[side]];
                const T_Vector3D corners[4] = {Face_Point(face, hole.U0, hole.V0), Face_Point(face, hole.U0, hole.V1),
                                               Face_Point(face, hole.U1, hole.V1), Face_Point(face, hole.U1, hole.V0)};
                WorldSector_AddPortal(sector, corners, face.Inward, rooms[1 - side]);
                if (o.Kind != OPENING_DOOR)
                    Rect_Add(sector, pane, face, hole, true);
            }
        }
        return true;
    }

    bool Rooms()
    {
        for (uint32_t r = 0; r < D.Rooms.size(); ++r) {
            const T_DescRoom& room = D.Rooms[r];
            uint32_t floor = 0, walls = 0, ceiling = 0;
            if (!Material(room.Floor, &floor) || !Material(room.Walls, &walls) || !Material(room.Ceiling, &ceiling))
                return false;
            const uint32_t materials[6] = {floor, ceiling, walls, walls, walls, walls};
            for (int f = 0; f < 6; ++f)
                Face_AddWall(W.Sectors[r], materials[f], Room_Face(room, f), Holes[{r, f}]);
        }
        return true;
    }

    bool Solids()
    {
        for (const T_DescSolid& s : D.Solids) {
            uint32_t room = 0, material = 0;
            if (!Room(s.Room, &room) || !Material(s.Material, &material))
                return Fail(Error, s.Line);
            T_WorldSourceSector& sector = W.Sectors[room];
            if (s.Kind == SOLID_STAIRS)
                Stairs_Add(sector, material, s);
            else if (s.Kind == SOLID_BLOCK)
                Block_Add(sector, material, s.Min, s.Max);
            else
                Pane_Add(sector, material, s.Min, s.Max);
        }
        return true;
    }

    bool LightsAndObjects()
    {
        for (const T_DescLight& l : D.Lights) {
            uint32_t room = 0;
            if (!Room(l.Room, &room))
                return false;
            T_WorldSourceLight light;
            light.Type = l.Point ? 1 : 3;
            light.Range = l.Range;
            light.Diffuse = {l.Color[0], l.Color[1], l.Color[2], 1.0f};
            (l.Point ? light.Position : light.Direction) = l.Vector;
            light.Attenuation[1] = 0.08f;
            light.Attenuation[2] = 0.01f;
            W.Sectors[room].Lights.push_back(light);
        }
        for (const T_DescObject& o : D.Objects) {
            uint32_t room = 0, model = 0;
            if (!Room(o.Room, &room))
                return Fail(Error, o.Line);
            if (!Name_Find(D.Models, o.Model, &model))
                return Fail("no model \"" + o.Model + "\"", o.Line);
            T_WorldSourceObject object;
            object.ID = o.ID;
            object.Model = model;
            object.Position = o.Position;
            object.RotationDegrees = o.RotationDegrees;
            W.Sectors[room].Objects.push_back(object);
        }
        return true;
    }

    std::string Error;

private:
    const T_Description& D;
    T_WorldSource& W;
    std::map<std::pair<uint32_t, int>, std::vector<T_Rect>> Holes; // (room, face) -> openings
};

} // namespace

bool House_Build(const T_Description& description, const std::vector<T_ModelSource>& models, T_WorldSource* out,
                 std::string* error)
{
    T_WorldSource world;
    for (const T_DescMaterial& m : description.Materials) {
        T_WorldSourceMaterial material;
        material.Name = m.Name;
        material.Ambient = {1, 1, 1, 1};
        material.Diffuse = {1, 1, 1, m.Alpha};
        material.Texture1 = m.Texture1;
        material.Texture2 = m.Texture2;
        world.Materials.push_back(material);
    }
    world.Models = models;
    for (const T_DescRoom& room : description.Rooms) {
        T_WorldSourceSector sector;
        sector.Name = room.Name;
        sector.Ambient = {room.Ambient[0], room.Ambient[1], room.Ambient[2], 1.0f};
        world.Sectors.push_back(sector);
    }
    CHouseBuilder builder(description, world);
    uint32_t start = 0;
    if (description.Rooms.empty()) {
        *error = "the description has no room";
        return false;
    }
    if (!builder.Openings() || !builder.Rooms() || !builder.Solids() || !builder.LightsAndObjects() ||
        !builder.Room(description.StartRoom, &start)) {
        *error = builder.Error;
        return false;
    }
    for (int face = 0; face < 6; ++face)
        world.SkyTextures[face] = description.Sky[face];
    world.StartSector = start;
    world.StartPosition = description.StartPosition;
    world.StartRotation = {description.StartPitchDegrees * DEG_TO_RAD, description.StartYawDegrees * DEG_TO_RAD, 0};
    *out = world;
    return true;
}
