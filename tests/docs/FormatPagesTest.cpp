// The pages of docs/formats against the code: every layout table's offsets, sizes and types match the
// bytes the writers produce, and the text formats' statement tables and examples are what the readers take.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "Description.h"
#include "House.h"
#include "ObjectList.h"
#include "Script.h"
#include "formats/FormatBytes.h"
#include "formats/ModelJointWriter.h"
#include "formats/ModelWriter.h"
#include "formats/WorldWriter.h"
#include "formats/ZoneWriter.h"

namespace {

struct T_PageRow {
    size_t Offset, Size;
    std::string Type;
    std::string Name; // the field's name in backticks at the start of its cell; empty for unused bytes
    std::string Where; // page and line, for messages
};

// A message a page quotes, with the sources that write it.
struct T_PageMessage {
    std::string Text;    // as quoted: placeholders as printf specifiers, <words> or "…"
    std::string Sources; // files below the source root, separated by blanks
    std::string Where;
};

// What the pages hold: layout tables, statement tables (their cells), example blocks and messages.
struct T_Pages {
    std::map<std::string, std::vector<T_PageRow>> Layouts;
    std::map<std::string, std::vector<std::vector<std::string>>> Statements;
    std::map<std::string, std::string> Examples;
    std::vector<T_PageMessage> Messages;
};

// Cells of a table line; "\|" stands for a bar inside a cell.
std::vector<std::string> Table_Cells(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (line[i] == '|') {
            cells.push_back(std::regex_replace(cell, std::regex("^\\s+|\\s+$"), ""));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

// The size a type names: u8, u16, u32, i32, f32, char, with an optional [n]; 0 for "bytes" (any size).
size_t Type_Size(const std::string& type)
{
    std::smatch m;
    if (type == "bytes" || !std::regex_match(type, m, std::regex("(u8|u16|u32|i32|f32|char)(?:\\[(\\d+)\\])?")))
        return 0;
    const size_t base = m[1] == "u8" || m[1] == "char" ? 1 : m[1] == "u16" ? 2 : 4;
    return base * (m[2].matched ? std::stoul(m[2]) : 1);
}

void Page_Read(const std::string& path, const std::string& label, T_Pages& pages)
{
    std::ifstream in(path);
    std::string line, kind, name;
    const std::regex marker("<!-- (layout|statements|example|messages): ([a-zA-Z0-9_./ -]+) -->");
    const std::regex fieldName("^`([A-Za-z0-9_]+)`.*");
    bool inTable = false, inExample = false;
    int rowIndex = 0;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (std::regex_match(line, m, marker)) {
            kind = m[1];
            name = m[2];
            inTable = inExample = false;
            rowIndex = 0;
            continue;
        }
        if (kind.empty())
            continue;
        if (kind == "example") {
            if (line.rfind("```", 0) == 0) {
                if (inExample)
                    kind.clear();
                inExample = !inExample;
            } else if (inExample) {
                pages.Examples[name] += line + "\n";
            }
            continue;
        }
        if (line.rfind("|", 0) != 0) {
            if (inTable)
                kind.clear(); // the table has ended
            continue;
        }
        inTable = true;
        if (rowIndex++ < 2)
            continue; // header and separator
        const std::vector<std::string> cells = Table_Cells(line);
        const std::string where = label + ":" + std::to_string(number);
        if (kind == "statements") {
            pages.Statements[name].push_back(cells);
            continue;
        }
        if (kind == "messages") {
            const std::string& quoted = cells.back();
            const std::regex code("`([^`]+)`");
            for (auto it = std::sregex_iterator(quoted.begin(), quoted.end(), code); it != std::sregex_iterator(); ++it)
                pages.Messages.push_back({(*it)[1], name, where});
            continue;
        }
        ASSERT_EQ(cells.size(), 4u) << where << ": a layout row is | Offset | Size | Type | Field |";
        T_PageRow row{std::stoul(cells[0]), std::stoul(cells[1]), cells[2], "", where};
        if (std::regex_match(cells[3], m, fieldName))
            row.Name = m[1];
        pages.Layouts[name].push_back(row);
    }
}

const T_Pages& Pages()
{
    static T_Pages pages = [] {
        T_Pages read;
        for (const char* page : {"zone.md", "object-list.md", "model.md", "world.md", "world-description.md",
                                 "input-script.md"})
            Page_Read(std::string(FORMAT_PAGES) + "/" + page, page, read);
        return read;
    }();
    return pages;
}

using T_Fields = std::map<std::string, std::vector<uint8_t>>;

template <class T>
std::vector<uint8_t> Field(const T& value)
{
    std::vector<uint8_t> out;
    Bytes_Put(out, value);
    return out;
}

std::vector<uint8_t> Field_Name(const std::string& text, size_t size)
{
    std::vector<uint8_t> out;
    Bytes_Name(out, text, size);
    return out;
}

std::vector<uint8_t> Field_Bytes(std::initializer_list<uint8_t> bytes) { return bytes; }

// Walks a file image record by record, checking each against its page table.
class CLayoutWalk {
public:
    explicit CLayoutWalk(const std::vector<uint8_t>& bytes) : Bytes(bytes) {}

    // The record at the current position: the table's rows follow each other without gaps, each
    // type has its row's size, every named field holds the expected bytes and every unnamed one zeros.
    void Record(const std::string& layout, const T_Fields& expected)
    {
        const auto found = Pages().Layouts.find(layout);
        ASSERT_NE(found, Pages().Layouts.end()) << "no table \"" << layout << "\" in the pages";
        std::map<std::string, bool> seen;
        size_t next = 0;
        for (const T_PageRow& row : found->second) {
            EXPECT_EQ(row.Offset, next) << row.Where << ": the row does not start where the one above ends";
            next = row.Offset + row.Size;
            const size_t typeSize = Type_Size(row.Type);
            EXPECT_TRUE(row.Type == "bytes" || typeSize == row.Size)
                << row.Where << ": type " << row.Type << " is not " << row.Size << " bytes";
            ASSERT_LE(Position + row.Offset + row.Size, Bytes.size()) << row.Where << ": past the end of the file";
            const std::vector<uint8_t> actual(Bytes.begin() + long(Position + row.Offset),
                                              Bytes.begin() + long(Position + row.Offset + row.Size));
            if (row.Name.empty()) {
                EXPECT_EQ(actual, std::vector<uint8_t>(row.Size, 0)) << row.Where << ": unused bytes not zero";
                continue;
            }
            const auto value = expected.find(row.Name);
            if (value == expected.end()) {
                ADD_FAILURE() << row.Where << ": the page names " << row.Name << ", which this test does not know";
                continue;
            }
            seen[row.Name] = true;
            EXPECT_EQ(actual, value->second) << row.Where << ": " << row.Name << " is not where the page says";
        }
        for (const auto& field : expected)
            EXPECT_TRUE(seen[field.first]) << layout << ": the page lacks the field " << field.first;
        Position += next;
    }

    void Count(uint32_t expected, const char* what)
    {
        ASSERT_LE(Position + 4, Bytes.size());
        uint32_t value;
        std::memcpy(&value, &Bytes[Position], 4);
        EXPECT_EQ(value, expected) << what << " at offset " << Position;
        Position += 4;
    }

    void Skip(size_t bytes) { Position += bytes; }
    void ExpectEnd() { EXPECT_EQ(Position, Bytes.size()) << "the tables do not add up to the file's size"; }

private:
    const std::vector<uint8_t>& Bytes;
    size_t Position = 0;
};

T_Fields Vertex_Fields(const T_Vertex_PNT1& v)
{
    return {{"Position", Field(v.Position)}, {"Normal", Field(v.Normal)}, {"tu", Field(v.tu)}, {"tv", Field(v.tv)}};
}

// A model whose every field holds a value of its own.
T_ModelSource Model_Sample()
{
    T_ModelSource model;
    T_ModelSourceMaterial material;
    material.Ambient = {0.1f, 0.2f, 0.3f, 0.4f};
    material.Diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
    material.Emissive = {0.9f, 1.0f, 0.05f, 0.15f};
    material.Specular = {0.25f, 0.35f, 0.45f, 0.55f};
    material.Power = 12.5f;
    material.Texture = "bark.png";
    material.Texture2 = "second.png";
    material.Texture3 = "third.png";
    material.Values[0] = 7, material.Values[1] = 8, material.Values[2] = 9;
    material.Flags[0] = 1, material.Flags[2] = 3;
    material.Words[0] = -4, material.Words[1] = 5, material.Words[2] = -6;
    material.Name = "bark";
    model.Materials.push_back(material);
    T_ModelSourceMesh mesh;
    mesh.MaterialID = 0;
    for (int i = 0; i < 10; ++i)
        mesh.Floats[i] = 0.5f * float(i + 1);
    mesh.Vertices = {{{1, 2, 3}, {0, 1, 0}, 0.25f, 0.75f}, {{4, 5, 6}, {1, 0, 0}, 0.5f, 0.125f},
                     {{7, 8, 9}, {0, 0, 1}, 1.5f, 2.5f}};
    mesh.VertexExtra = {11, 22, 33};
    mesh.Indices = {2, 0, 1};
    mesh.FaceExtra = {5};
    model.Meshes.push_back(mesh);
    model.InfoWord = 0xC0FFEE;
    model.Bounds = {{1, 2, 3}, {7, 8, 9}, {4, 5, 6}, 5.2f};
    model.Animated = true;
    return model;
}

std::vector<uint8_t> Color_Bytes(const D3DCOLORVALUE& c)
{
    return {ModelColor_ToByte(c.r), ModelColor_ToByte(c.g), ModelColor_ToByte(c.b), ModelColor_ToByte(c.a)};
}

void Mesh_WalkGeometry(CLayoutWalk& walk, const T_ModelSourceMesh& mesh, const char* triangleLayout)
{
    for (size_t v = 0; v < mesh.Vertices.size(); ++v) {
        T_Fields fields = Vertex_Fields(mesh.Vertices[v]);
        fields["VertexExtra"] = Field(mesh.VertexExtra[v]);
        walk.Record("model.vertex", fields);
    }
    walk.Count(uint32_t(mesh.Indices.size() / 3), "the triangle count");
    for (size_t f = 0; f < mesh.Indices.size() / 3; ++f) {
        std::vector<uint8_t> indices;
        for (size_t k = 0; k < 3; ++k)
            Bytes_Put(indices, mesh.Indices[f * 3 + k]);
        walk.Record(triangleLayout, {{"Indices", indices}, {"FaceExtra", Field_Bytes({mesh.FaceExtra[f]})}});
    }
}

void ModelBlock_Walk(CLayoutWalk& walk, const T_ModelSource& model)
{
    walk.Record("modelblock.start", {{"MaterialCount", Field(uint32_t(model.Materials.size()))}});
    for (const T_ModelSourceMaterial& m : model.Materials)
        walk.Record("modelblock.material", {{"Ambient", Field(m.Ambient)},
                                            {"Diffuse", Field(m.Diffuse)},
                                            {"Emissive", Field(m.Emissive)},
                                            {"Specular", Field(m.Specular)},
                                            {"Power", Field(m.Power)},
                                            {"Texture", Field_Name(m.Texture, 260)}});
    walk.Record("modelblock.head", {{"InfoWord", Field(model.InfoWord)},
                                    {"Min", Field(model.Bounds.Min)},
                                    {"Max", Field(model.Bounds.Max)},
                                    {"Center", Field(model.Bounds.Center)},
                                    {"Radius", Field(model.Bounds.Radius)},
                                    {"MeshCount", Field(uint32_t(model.Meshes.size()))}});
    for (const T_ModelSourceMesh& mesh : model.Meshes) {
        walk.Record("modelblock.mesh", {{"MaterialID", Field(mesh.MaterialID)},
                                        {"VertexCount", Field(uint32_t(mesh.Vertices.size()))}});
        Mesh_WalkGeometry(walk, mesh, "modelblock.triangle");
    }
    walk.Skip(1); // the animation flag, checked by the caller
}

std::string File_Text(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Text without double quotes and backslashes: string literals in source and quotes on the pages compare alike.
std::string Text_Plain(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '"' || c == '\\'; }), text.end());
    return text;
}

std::string Text_Trim(const std::string& text) { return std::regex_replace(text, std::regex("^\\s+|\\s+$"), ""); }

std::string Text_Write(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

} // namespace

TEST(FormatPages, ZoneTablesMatchTheZoneWriter)
{
    T_ZoneHeightField field;
    field.Width = 1;
    for (unsigned row = 0; row < 17; ++row)
        for (unsigned col = 0; col < 17; ++col)
            field.Heights.push_back(0.5f * float(row) + 0.25f * float(col * col));
    const std::vector<T_ZoneSector> sectors = Zone_FromHeightField(field);
    ASSERT_EQ(sectors.size(), 1u);
    const std::vector<uint8_t> bytes = Zone_Serialize(sectors);

    CLayoutWalk walk(bytes);
    walk.Record("zone.file", {{"SectorCount", Field(uint32_t(1))}});
    const T_ZoneSector& sector = sectors[0];
    walk.Record("zone.sector", {{"Min", Field(sector.Min)},
                                {"Max", Field(sector.Max)},
                                {"VertexCount", Field(uint32_t(sector.Vertices.size()))}});
    for (const T_ZoneVertex& v : sector.Vertices)
        walk.Record("zone.vertex", {{"Position", Field(v.Position)}, {"Normal", Field(v.Normal)}});
    walk.ExpectEnd();
}

TEST(FormatPages, ModelFileTablesMatchTheModelWriter)
{
    const T_ModelSource model = Model_Sample();
    std::vector<uint8_t> bytes;
    ModelFile_Append(bytes, model);

    CLayoutWalk walk(bytes);
    walk.Record("modelfile.start", {{"MaterialCount", Field(uint32_t(1))}});
    const T_ModelSourceMaterial& m = model.Materials[0];
    std::vector<uint8_t> values, words;
    for (int i = 0; i < 3; ++i) {
        Bytes_Put(values, m.Values[i]);
        Bytes_Put(words, m.Words[i]);
    }
    walk.Record("modelfile.material", {{"Ambient", Color_Bytes(m.Ambient)},
                                       {"Diffuse", Color_Bytes(m.Diffuse)},
                                       {"Emissive", Color_Bytes(m.Emissive)},
                                       {"Specular", Color_Bytes(m.Specular)},
                                       {"Power", Field(m.Power)},
                                       {"Values", values},
                                       {"Texture", Field_Name(m.Texture, 260)},
                                       {"Texture2", Field_Name(m.Texture2, 260)},
                                       {"Texture3", Field_Name(m.Texture3, 260)},
                                       {"Flags", Field_Bytes({m.Flags[0], m.Flags[1], m.Flags[2]})},
                                       {"Words", words},
                                       {"Name", Field_Name(m.Name, 52)}});
    walk.Record("modelfile.meshcount", {{"InfoWord", Field(model.InfoWord)}, {"MeshCount", Field(uint32_t(1))}});
    const T_ModelSourceMesh& mesh = model.Meshes[0];
    walk.Record("modelfile.mesh", {{"MaterialID", Field(mesh.MaterialID)},
                                   {"Floats", Field(mesh.Floats)},
                                   {"VertexCount", Field(uint32_t(mesh.Vertices.size()))}});
    Mesh_WalkGeometry(walk, mesh, "modelfile.triangle");
    walk.Record("modelfile.bounds", {{"Min", Field(model.Bounds.Min)},
                                     {"Max", Field(model.Bounds.Max)},
                                     {"Center", Field(model.Bounds.Center)}});
    walk.ExpectEnd();
}

TEST(FormatPages, ModelBlockTablesMatchTheModelWriter)
{
    const T_ModelSource model = Model_Sample();
    std::vector<uint8_t> bytes;
    ModelBlock_Append(bytes, model);
    CLayoutWalk walk(bytes);
    ModelBlock_Walk(walk, model);
    walk.ExpectEnd();
    EXPECT_EQ(bytes.back(), 1) << "the block ends with its animation flag";
}

TEST(FormatPages, SkeletonTablesMatchTheJointWriter)
{
    std::vector<T_ModelSourceJoint> joints(2);
    joints[0].Name = "hips";
    joints[1].Name = "knee";
    joints[1].Parent = 0;
    for (int i = 0; i < 16; ++i) {
        joints[0].Relative.m[i] = joints[1].Bind.m[i] = float(i) * 0.5f;
        joints[0].Bind.m[i] = joints[1].Relative.m[i] = float(i) + 100.0f;
    }
    joints[0].Rotations = {{0.0f, {0.1f, 0.2f, 0.3f}}, {500.0f, {0.4f, 0.5f, 0.6f}}};
    joints[1].Translations = {{250.0f, {1.0f, 2.0f, 3.0f}}};
    std::vector<uint8_t> bytes;
    ModelJoints_Append(bytes, joints);

    CLayoutWalk walk(bytes);
    walk.Record("skeleton.start", {{"Tag", Field_Bytes({'Q', 'J', 'N', 'T'})}, {"JointCount", Field(uint32_t(2))}});
    for (const T_ModelSourceJoint& joint : joints) {
        walk.Record("skeleton.joint", {{"Name", Field_Name(joint.Name, MODEL_JOINT_NAME_SIZE)},
                                       {"Parent", Field(joint.Parent)},
                                       {"Relative", Field(joint.Relative)},
                                       {"Bind", Field(joint.Bind)}});
        for (const std::vector<T_ModelSourceKey>* keys : {&joint.Translations, &joint.Rotations}) {
            walk.Count(uint32_t(keys->size()), "a key count");
            for (const T_ModelSourceKey& key : *keys)
                walk.Record("skeleton.key", {{"Time", Field(key.Time)}, {"Value", Field(key.Value)}});
        }
    }
    walk.ExpectEnd();
}

TEST(FormatPages, WorldTablesMatchTheWorldWriter)
{
    T_WorldSource world;
    T_WorldSourceMaterial material;
    material.Name = "plaster";
    material.Ambient = {0.1f, 0.2f, 0.3f, 1.0f};
    material.Diffuse = {0.4f, 0.5f, 0.6f, 0.7f};
    material.Emissive = {0.01f, 0.02f, 0.03f, 0.04f};
    material.Specular = {0.7f, 0.8f, 0.9f, 1.0f};
    material.Power = 3.5f;
    material.Texture1 = "plaster.png";
    material.Texture2 = "lightmap.png";
    world.Materials.push_back(material);
    world.Models.push_back(Model_Sample());
    world.HeaderWord = 0xABCD;
    const char* sky[6] = {"front.png", "back.png", "left.png", "right.png", "top.png", "bottom.png"};
    for (int face = 0; face < 6; ++face)
        world.SkyTextures[face] = sky[face];
    world.StartPosition = {1.5f, 1.6f, 1.7f};
    world.StartRotation = {0.1f, 0.2f, 0.3f};
    T_WorldSourceSector sector;
    sector.Name = "hall";
    for (int v = 0; v < 4; ++v)
        sector.Vertices.push_back({{float(v), float(v * 2), float(v * 3)}, {0, 1, 0}, 0.5f * v, 0.25f * v});
    sector.Surfaces.push_back({0, {{0, 1, 2, true}}});
    sector.Portals.push_back({{3, 2, 1, 0}, 0});
    T_WorldSourceObject object;
    object.ID = 42;
    object.Model = 0;
    object.Position = {2, 0, 3};
    object.RotationDegrees = {0, 90, 180};
    object.CastsShadow = true;
    sector.Objects.push_back(object);
    sector.Ambient = {0.3f, 0.3f, 0.35f, 1.0f};
    T_WorldSourceLight light;
    light.UserValue = 77;
    light.UserFlag = 3;
    light.Type = 2;
    light.Range = 9.0f;
    light.Ambient = {0.1f, 0.1f, 0.1f, 1.0f};
    light.Position = {1, 2, 3};
    light.Direction = {0, -1, 0.5f};
    light.Attenuation[0] = 1.0f, light.Attenuation[1] = 0.1f, light.Attenuation[2] = 0.01f;
    light.Phi = 0.8f;
    light.Theta = 0.4f;
    light.Falloff = 2.0f;
    sector.Lights.push_back(light);
    world.Sectors.push_back(sector);
    std::vector<uint8_t> bytes;
    WorldFile_Append(bytes, world);

    CLayoutWalk walk(bytes);
    walk.Count(1, "the material count");
    walk.Record("world.material", {{"Name", Field_Name(material.Name, 50)},
                                   {"Ambient", Field(material.Ambient)},
                                   {"Diffuse", Field(material.Diffuse)},
                                   {"Emissive", Field(material.Emissive)},
                                   {"Specular", Field(material.Specular)},
                                   {"Power", Field(material.Power)},
                                   {"Texture1", Field_Name(material.Texture1, 260)},
                                   {"Texture2", Field_Name(material.Texture2, 260)}});
    walk.Count(1, "the model count");
    ModelBlock_Walk(walk, world.Models[0]);
    T_Fields header = {{"HeaderWord", Field(world.HeaderWord)},
                       {"StartPosition", Field(world.StartPosition)},
                       {"StartRotation", Field(world.StartRotation)},
                       {"StartSector", Field(uint32_t(0))},
                       {"SectorCount", Field(uint32_t(1))}};
    const char* faces[6] = {"SkyFront", "SkyBack", "SkyLeft", "SkyRight", "SkyTop", "SkyBottom"};
    for (int face = 0; face < 6; ++face)
        header[faces[face]] = Field_Name(sky[face], 260);
    walk.Record("world.header", header);

    walk.Record("world.sector", {{"Name", Field_Name("hall", 50)}, {"VertexCount", Field(uint32_t(4))}});
    for (const T_WorldSourceVertex& v : sector.Vertices)
        walk.Record("world.vertex", {{"Position", Field(v.Position)},
                                     {"Normal", Field(v.Normal)},
                                     {"tu", Field(v.tu)},
                                     {"tv", Field(v.tv)}});
    walk.Record("world.surfaces", {{"SurfaceCount", Field(uint32_t(1))}, {"SolidCount", Field(uint32_t(1))}});
    walk.Record("world.surface", {{"TriangleCount", Field(uint32_t(1))}, {"MaterialID", Field(uint32_t(0))}});
    walk.Record("world.triangle", {{"Corners", Field(std::array<uint32_t, 3>{0, 1, 2})}, {"Solid", Field_Bytes({1})}});
    walk.Count(1, "the portal count");
    walk.Record("world.portal", {{"CornerCount", Field(int32_t(4))}});
    walk.Skip(4 * sizeof(int32_t));
    walk.Record("world.portaltail", {{"Target", Field(uint32_t(0))}});
    walk.Count(1, "the object count");
    walk.Record("world.object", {{"ID", Field(object.ID)},
                                 {"Model", Field(object.Model)},
                                 {"Position", Field(object.Position)},
                                 {"Rotation", Field(object.RotationDegrees)},
                                 {"Visible", Field_Bytes({1})},
                                 {"CastsShadow", Field_Bytes({1})}});
    walk.Record("world.sectortail", {{"Ambient", Field(sector.Ambient)}, {"LightCount", Field(uint32_t(1))}});
    walk.Record("world.light", {{"UserValue", Field(light.UserValue)},
                                {"UserFlag", Field(light.UserFlag)},
                                {"Type", Field(light.Type)},
                                {"Range", Field(light.Range)},
                                {"Ambient", Field(light.Ambient)},
                                {"Diffuse", Field(light.Diffuse)},
                                {"Specular", Field(light.Specular)},
                                {"Position", Field(light.Position)},
                                {"Direction", Field(light.Direction)},
                                {"Attenuation0", Field(light.Attenuation[0])},
                                {"Attenuation1", Field(light.Attenuation[1])},
                                {"Attenuation2", Field(light.Attenuation[2])},
                                {"Phi", Field(light.Phi)},
                                {"Theta", Field(light.Theta)},
                                {"Falloff", Field(light.Falloff)}});
    walk.ExpectEnd();
}

TEST(FormatPages, ObjectListExampleReadsAsThePageSays)
{
    const std::string path = Text_Write("page-objlist.dat", Pages().Examples.at("objectlist"));
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::vector<T_ObjectListItem> items;
    EXPECT_TRUE(ObjectList_Read(file, path.c_str(), &items, nullptr));
    std::fclose(file);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[0].Name, "birch.obj") << "the comment before the name is skipped";
    EXPECT_STREQ(items[1].Name, "rock.obj") << "the blank line before the name is skipped";
    EXPECT_FLOAT_EQ(items[0].Rotation.y, 1.5708f);
    EXPECT_FLOAT_EQ(items[1].Position.x, 140.0f);
}

TEST(FormatPages, WorldDescriptionStatementsAreTheParsersSyntax)
{
    const auto& rows = Pages().Statements.at("worlddesc");
    ASSERT_FALSE(rows.empty());
    for (const std::vector<std::string>& row : rows) {
        const std::string syntax = std::regex_replace(row[0], std::regex("`"), "");
        const std::string keyword = syntax.substr(0, syntax.find(' '));
        T_Description description;
        std::string error;
        // A bare keyword lacks its words: the parser answers with the statement's syntax.
        EXPECT_FALSE(Description_Parse(keyword + "\n", "page", &description, &error)) << keyword;
        EXPECT_EQ(error, "page:1: " + syntax);
    }

    T_Description description;
    std::string error;
    ASSERT_TRUE(Description_Parse(Pages().Examples.at("worlddesc"), "example", &description, &error)) << error;
    T_WorldSource world;
    ASSERT_TRUE(House_Build(description, {}, &world, &error)) << error;
    ASSERT_EQ(world.Sectors.size(), 2u);
    EXPECT_EQ(world.Sectors[0].Portals.size(), 1u) << "the door is a portal from the hall";
}

TEST(FormatPages, InputScriptExamplesAreAccepted)
{
    for (const std::vector<std::string>& row : Pages().Statements.at("inputscript")) {
        const std::string line = std::regex_replace(row[1], std::regex("`"), "");
        std::vector<T_ScriptEvent> events;
        std::string error;
        EXPECT_TRUE(Script_Load(Text_Write("page-row.txt", line + "\n").c_str(), &events, &error)) << line << ": "
                                                                                                   << error;
        ASSERT_EQ(events.size(), 1u) << line;
        EXPECT_EQ(events[0].Frame, std::stoul(line)) << line;
    }

    std::vector<T_ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(Script_Load(Text_Write("page-script.txt", Pages().Examples.at("inputscript")).c_str(), &events,
                            &error))
        << error;
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[1].Code, DIK_UP);
    EXPECT_EQ(events.back().Action, SCRIPT_CLOSE);
    EXPECT_EQ(events.back().Frame, 90u);
}

TEST(FormatPages, QuotedMessagesAreTheOnesTheCodeWrites)
{
    // A message is cut at its placeholders (printf specifiers, <words>, "…", numbers) and at ": ",
    // where the code joins its parts; each part stands in the sources as it is, or, when the code
    // builds it from pieces, each of its words of four letters or more does.
    const std::regex placeholder("%[-+ #0-9.]*(ll|l|z|h)?[diuxXfgsp]|<[^>]*>|…|[0-9]+|: ");
    const std::regex word("[A-Za-z']{4,}");
    ASSERT_FALSE(Pages().Messages.empty());
    for (const T_PageMessage& message : Pages().Messages) {
        std::string sources;
        std::istringstream files(message.Sources);
        for (std::string file; files >> file;) {
            const std::string text = File_Text(std::string(FORMAT_SOURCES) + "/" + file);
            EXPECT_FALSE(text.empty()) << message.Where << ": no source " << file;
            sources += Text_Plain(text);
        }
        const std::string text = Text_Plain(message.Text);
        for (auto it = std::sregex_token_iterator(text.begin(), text.end(), placeholder, -1);
             it != std::sregex_token_iterator(); ++it) {
            const std::string part = Text_Trim(*it);
            if (part.size() < 4 || sources.find(part) != std::string::npos)
                continue;
            for (auto w = std::sregex_iterator(part.begin(), part.end(), word); w != std::sregex_iterator(); ++w)
                EXPECT_NE(sources.find((*w)[0]), std::string::npos)
                    << message.Where << ": \"" << message.Text << "\": \"" << (*w)[0] << "\" is in none of "
                    << message.Sources;
        }
    }
}
