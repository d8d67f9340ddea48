// Parsing the world builder's description: one statement a line, words separated by blanks.
#include "Description.h"

#include <Quenta3D.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

class CLineReader {
public:
    CLineReader(const std::string& line) : In(line) {}
    bool Word(std::string& out) { return static_cast<bool>(In >> out); }
    bool Number(float& out) { return static_cast<bool>(In >> out); }
    bool Vector(T_Vector3D& out) { return Number(out.x) && Number(out.y) && Number(out.z); }
    bool Numbers(float* out, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!Number(out[i]))
                return false;
        return true;
    }
    bool End()
    {
        std::string rest;
        return !(In >> rest);
    }

private:
    std::istringstream In;
};

bool Face_Valid(const std::string& face) { return face == "-x" || face == "+x" || face == "-z" || face == "+z"; }

// One statement into out; false with the problem in problem.
bool Statement_Parse(const std::string& keyword, CLineReader& in, int line, T_Description& out, std::string& problem)
{
    if (keyword == "texture") {
        T_DescTexture t;
        t.Color[3] = 1.0f;
        if (!in.Word(t.File) || !in.Word(t.Pattern) || !in.Numbers(t.Color, 3))
            return problem = "texture <file> <pattern> <r> <g> <b> [alpha]", false;
        in.Number(t.Color[3]);
        out.Textures.push_back(t);
    } else if (keyword == "material") {
        T_DescMaterial m;
        if (!in.Word(m.Name) || !in.Word(m.Texture1) || !in.Number(m.Alpha))
            return problem = "material <name> <texture> <alpha> [light map]", false;
        in.Word(m.Texture2);
        out.Materials.push_back(m);
    } else if (keyword == "shape") {
        T_DescShape s;
        std::string kind;
        s.Alpha = 1.0f;
        if (!in.Word(s.File) || !in.Word(kind) || kind != "box" || !in.Vector(s.Size) || !in.Word(s.Texture))
            return problem = "shape <file> box <sx> <sy> <sz> <texture> [alpha]", false;
        in.Number(s.Alpha);
        out.Shapes.push_back(s);
    } else if (keyword == "model") {
        T_DescModel m;
        if (!in.Word(m.Name) || !in.Word(m.File))
            return problem = "model <name> <file>", false;
        out.Models.push_back(m);
    } else if (keyword == "room") {
        T_DescRoom r;
        if (!in.Word(r.Name) || !in.Vector(r.Min) || !in.Vector(r.Max) || !in.Word(r.Floor) || !in.Word(r.Walls) ||
            !in.Word(r.Ceiling))
            return problem = "room <name> <x0> <y0> <z0> <x1> <y1> <z1> <floor> <walls> <ceiling>", false;
        if (!(r.Min.x < r.Max.x && r.Min.y < r.Max.y && r.Min.z < r.Max.z))
            return problem = "a room's first corner must be below the second in x, y and z", false;
        out.Rooms.push_back(r);
    } else if (keyword == "ambient") {
        std::string room;
        float colour[3];
        if (!in.Word(room) || !in.Numbers(colour, 3))
            return problem = "ambient <room> <r> <g> <b>", false;
        bool found = false;
        for (T_DescRoom& r : out.Rooms)
            if (r.Name == room) {
                std::copy(colour, colour + 3, r.Ambient);
                found = true;
            }
        if (!found)
            return problem = "ambient names no room defined above: \"" + room + "\"", false;
    } else if (keyword == "door" || keyword == "window" || keyword == "mirror") {
        T_DescOpening o;
        o.Line = line;
        o.Kind = keyword == "door" ? OPENING_DOOR : keyword == "window" ? OPENING_WINDOW : OPENING_MIRROR;
        bool ok = in.Word(o.RoomA);
        if (o.Kind == OPENING_MIRROR) {
            o.RoomB = o.RoomA;
            ok = ok && in.Word(o.Face) && Face_Valid(o.Face);
        } else {
            ok = ok && in.Word(o.RoomB);
        }
        ok = ok && in.Number(o.U0) && in.Number(o.U1) && in.Number(o.V0) && in.Number(o.V1);
        if (ok && o.Kind != OPENING_DOOR)
            ok = in.Word(o.Material);
        if (!ok)
            return problem = keyword == "door"     ? "door <room> <room> <u0> <u1> <v0> <v1>"
                             : keyword == "window" ? "window <room> <room> <u0> <u1> <v0> <v1> <material>"
                                                   : "mirror <room> <-x|+x|-z|+z> <u0> <u1> <v0> <v1> <material>",
                   false;
        if (!(o.U0 < o.U1 && o.V0 < o.V1))
            return problem = "an opening's u0 and v0 must be below u1 and v1", false;
        out.Openings.push_back(o);
    } else if (keyword == "stairs" || keyword == "block" || keyword == "pane") {
        T_DescSolid s;
        s.Line = line;
        s.Kind = keyword == "stairs" ? SOLID_STAIRS : keyword == "block" ? SOLID_BLOCK : SOLID_PANE;
        bool ok = in.Word(s.Room) && in.Vector(s.Min) && in.Vector(s.Max);
        if (ok && s.Kind == SOLID_STAIRS) {
            float steps = 0;
            ok = in.Number(steps) && steps >= 1 && steps <= 100 && in.Word(s.Rise) && Face_Valid(s.Rise);
            s.Steps = static_cast<int>(steps);
        }
        ok = ok && in.Word(s.Material);
        if (!ok)
            return problem = keyword == "stairs"
                                 ? "stairs <room> <x0> <y0> <z0> <x1> <y1> <z1> <steps 1..100> <-x|+x|-z|+z> <material>"
                                 : keyword + " <room> <x0> <y0> <z0> <x1> <y1> <z1> <material>",
                   false;
        const bool flat = s.Min.x == s.Max.x || s.Min.z == s.Max.z;
        if (s.Kind == SOLID_PANE ? !(flat && s.Min.y < s.Max.y)
                                 : !(s.Min.x < s.Max.x && s.Min.y < s.Max.y && s.Min.z < s.Max.z))
            return problem = s.Kind == SOLID_PANE ? "a pane is flat in x or z and rises in y"
                                                  : "the first corner must be below the second in x, y and z",
                   false;
        out.Solids.push_back(s);
    } else if (keyword == "light") {
        T_DescLight l;
        std::string kind;
        l.Range = 0.0f;
        bool ok = in.Word(l.Room) && in.Word(kind) && (kind == "point" || kind == "directional") && in.Vector(l.Vector);
        l.Point = kind == "point";
        if (ok && l.Point)
            ok = in.Number(l.Range);
        if (!ok || !in.Numbers(l.Color, 3))
            return problem = "light <room> point <x> <y> <z> <range> <r> <g> <b> | "
                             "light <room> directional <dx> <dy> <dz> <r> <g> <b>",
                   false;
        out.Lights.push_back(l);
    } else if (keyword == "object") {
        T_DescObject o;
        o.Line = line;
        float id = 0;
        if (!in.Word(o.Room) || !in.Word(o.Model) || !in.Number(id) || id < 0 || !in.Vector(o.Position) ||
            !in.Vector(o.RotationDegrees))
            return problem = "object <room> <model> <id> <x> <y> <z> <rx> <ry> <rz> (degrees)", false;
        o.ID = static_cast<unsigned>(id);
        out.Objects.push_back(o);
    } else if (keyword == "sky") {
        for (std::string& face : out.Sky)
            if (!in.Word(face))
                return problem = "sky <front> <back> <left> <right> <top> <bottom>", false;
    } else if (keyword == "start") {
        if (!in.Word(out.StartRoom) || !in.Vector(out.StartPosition) || !in.Number(out.StartYawDegrees) ||
            !in.Number(out.StartPitchDegrees))
            return problem = "start <room> <x> <y> <z> <yaw> <pitch> (degrees)", false;
    } else {
        return problem = "unknown statement \"" + keyword + "\"", false;
    }
    if (!in.End())
        return problem = "more words than a " + keyword + " statement takes", false;
    return true;
}

} // namespace

bool Description_Parse(const std::string& text, const char* name, T_Description* out, std::string* error)
{
    T_Description description;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        CLineReader in(line);
        std::string keyword, problem;
        if (!in.Word(keyword))
            continue;
        if (!Statement_Parse(keyword, in, number, description, problem)) {
            *error = std::string(name) + ":" + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    *out = description;
    return true;
}

bool Description_Load(const char* path, T_Description* out, std::string* error)
{
    std::vector<uint8_t> bytes;
    const char* fault = nullptr;
    if (!File_ReadBounded(path, DESCRIPTION_MAX_BYTES, &bytes, &fault)) {
        *error = std::string(path) + ": " + fault;
        return false;
    }
    return Description_Parse(std::string(bytes.begin(), bytes.end()), path, out, error);
}
