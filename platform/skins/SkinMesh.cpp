// The CPU side of a skin: tinyobjloader's tables checked and flattened into one indexed mesh.
#include "SkinMeshInternal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include <tiny_obj_loader.h>

#include "core/FileRead.h"

namespace {

D3DMATERIAL9 Material_Default()
{
    D3DMATERIAL9 m = {};
    m.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
    m.Ambient = {0.8f, 0.8f, 0.8f, 1.0f};
    return m;
}

// MTL colours in the device's material; an MTL without Ka (all zero) takes its ambient from Kd, so
// that faces turned from the sun are not black.
D3DMATERIAL9 Material_FromMtl(const tinyobj::material_t& mtl)
{
    D3DMATERIAL9 m = {};
    m.Diffuse = {mtl.diffuse[0], mtl.diffuse[1], mtl.diffuse[2], mtl.dissolve};
    bool noAmbient = mtl.ambient[0] == 0.0f && mtl.ambient[1] == 0.0f && mtl.ambient[2] == 0.0f;
    const tinyobj::real_t* ambient = noAmbient ? mtl.diffuse : mtl.ambient;
    m.Ambient = {ambient[0], ambient[1], ambient[2], 1.0f};
    m.Specular = {mtl.specular[0], mtl.specular[1], mtl.specular[2], 1.0f};
    m.Emissive = {mtl.emission[0], mtl.emission[1], mtl.emission[2], 1.0f};
    m.Power = mtl.shininess;
    return m;
}

bool Floats_AreFinite(const std::vector<tinyobj::real_t>& values)
{
    return std::all_of(values.begin(), values.end(), [](tinyobj::real_t v) { return std::isfinite(v); });
}

T_Vector3D Vector_Sub(const T_Vector3D& a, const T_Vector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

T_Vector3D Vector_Cross(const T_Vector3D& a, const T_Vector3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The parser's tables of one file.
struct T_ObjTables {
    tinyobj::attrib_t Attrib;
    std::vector<tinyobj::shape_t> Shapes;
    std::vector<tinyobj::material_t> Materials;
};

// Reads the MTL files an OBJ names from its folder, but refuses a name that leads out of the folder
// and a file that is not a regular one of at most SKIN_MAX_MTL_BYTES (a warning; the faces keep the
// default material): such a name could reach any file, a device that never ends among them.
class CContainedMaterialReader : public tinyobj::MaterialReader {
public:
    explicit CContainedMaterialReader(const std::string& folder) : Folder(folder) {}
    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string* warning, std::string* error) override
    {
        if (!SkinPath_IsContained(name)) {
            if (warning)
                *warning += "material library " + name + " refused, the name leads out of the skin's folder\n";
            return false;
        }
        std::vector<uint8_t> bytes;
        const char* fault = nullptr;
        if (!File_ReadBounded((Folder + name).c_str(), SKIN_MAX_MTL_BYTES, &bytes, &fault)) {
            if (warning)
                *warning += "material library " + name + " not read: " + fault + "\n";
            return false;
        }
        std::istringstream text(std::string(bytes.begin(), bytes.end()));
        tinyobj::LoadMtl(names, materials, &text, warning, error);
        return true;
    }

private:
    std::string Folder; // with its trailing separator, or empty
};

// Builds the mesh from a parsed file; every index is checked against the table it indexes.
bool Mesh_Build(const T_ObjTables& tables, T_SkinMesh* mesh, std::string* error)
{
    const tinyobj::attrib_t& attrib = tables.Attrib;
    const std::vector<tinyobj::material_t>& materials = tables.Materials;
    if (!Floats_AreFinite(attrib.vertices) || !Floats_AreFinite(attrib.normals) || !Floats_AreFinite(attrib.texcoords)) {
        *error = "a coordinate is not a finite number";
        return false;
    }
    const size_t positions = attrib.vertices.size() / 3, normals = attrib.normals.size() / 3,
                 texcoords = attrib.texcoords.size() / 2;

    // Triangles per material slot: slot 0 is "no material", slot m + 1 is material m.
    std::vector<std::vector<uint32_t>> slots(materials.size() + 1);
    std::map<std::tuple<int, int, int>, uint32_t> unique;
    std::vector<bool> hasNormal;
    std::vector<int> positionOf;
    for (const tinyobj::shape_t& shape : tables.Shapes) {
        const tinyobj::mesh_t& m = shape.mesh;
        size_t offset = 0;
        for (size_t face = 0; face < m.num_face_vertices.size(); ++face) {
            const size_t corners = m.num_face_vertices[face];
            if (offset + corners > m.indices.size()) {
                *error = "a face runs past the index table";
                return false;
            }
            const int materialId = face < m.material_ids.size() ? m.material_ids[face] : -1;
            if (materialId < -1 || materialId >= int(materials.size())) {
                *error = "a face names a material that does not exist";
                return false;
            }
            for (size_t k = 0; k < corners; ++k) {
                const tinyobj::index_t& index = m.indices[offset + k];
                if (index.vertex_index < 0 || size_t(index.vertex_index) >= positions ||
                    index.normal_index >= int(normals) || index.texcoord_index >= int(texcoords) ||
                    index.normal_index < -1 || index.texcoord_index < -1) {
                    *error = "a face refers to a vertex, normal or texture coordinate that does not exist";
                    return false;
                }
            }
            if (corners == 3) { // triangulated by the parser; points and lines are not drawn
                for (size_t k = 0; k < 3; ++k) {
                    const tinyobj::index_t& index = m.indices[offset + k];
                    auto key = std::make_tuple(index.vertex_index, index.normal_index, index.texcoord_index);
                    auto found = unique.find(key);
                    uint32_t vertex;
                    if (found != unique.end()) {
                        vertex = found->second;
                    } else {
                        vertex = uint32_t(mesh->Vertices.size());
                        unique.emplace(key, vertex);
                        T_Vertex_PNT1 v = {};
                        const tinyobj::real_t* p = &attrib.vertices[size_t(index.vertex_index) * 3];
                        v.Position = {p[0], p[1], p[2]};
                        if (index.normal_index >= 0) {
                            const tinyobj::real_t* n = &attrib.normals[size_t(index.normal_index) * 3];
                            v.Normal = {n[0], n[1], n[2]};
                        }
                        if (index.texcoord_index >= 0) {
                            const tinyobj::real_t* t = &attrib.texcoords[size_t(index.texcoord_index) * 2];
                            v.tu = t[0];
                            v.tv = 1.0f - t[1]; // OBJ counts v from the picture's bottom row
                        }
                        mesh->Vertices.push_back(v);
                        hasNormal.push_back(index.normal_index >= 0);
                        positionOf.push_back(index.vertex_index);
                    }
                    slots[size_t(materialId + 1)].push_back(vertex);
                }
            }
            offset += corners;
        }
    }

    // Faces without normals get smooth ones: the sum of the face normals around each position.
    if (std::find(hasNormal.begin(), hasNormal.end(), false) != hasNormal.end()) {
        std::vector<T_Vector3D> sums(positions, T_Vector3D{0.0f, 0.0f, 0.0f});
        for (const std::vector<uint32_t>& slot : slots) {
            for (size_t t = 0; t + 2 < slot.size(); t += 3) {
                const T_Vector3D& a = mesh->Vertices[slot[t]].Position;
                T_Vector3D n = Vector_Cross(Vector_Sub(mesh->Vertices[slot[t + 1]].Position, a),
                                            Vector_Sub(mesh->Vertices[slot[t + 2]].Position, a));
                for (size_t k = 0; k < 3; ++k) {
                    T_Vector3D& s = sums[size_t(positionOf[slot[t + k]])];
                    s = {s.x + n.x, s.y + n.y, s.z + n.z};
                }
            }
        }
        for (size_t v = 0; v < mesh->Vertices.size(); ++v) {
            if (hasNormal[v])
                continue;
            T_Vector3D s = sums[size_t(positionOf[v])];
            float length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
            mesh->Vertices[v].Normal = length > 0.0f ? T_Vector3D{s.x / length, s.y / length, s.z / length}
                                                     : T_Vector3D{0.0f, 1.0f, 0.0f};
        }
    }

    for (size_t slot = 0; slot < slots.size(); ++slot) {
        if (slots[slot].empty())
            continue;
        T_SkinMeshGroup group;
        group.Material = slot == 0 ? Material_Default() : Material_FromMtl(materials[slot - 1]);
        group.DiffuseMap = slot == 0 ? std::string() : materials[slot - 1].diffuse_texname;
        group.AlphaMap = slot != 0 && !materials[slot - 1].alpha_texname.empty();
        group.StartIndex = uint32_t(mesh->Indices.size());
        group.TriangleCount = uint32_t(slots[slot].size() / 3);
        mesh->Indices.insert(mesh->Indices.end(), slots[slot].begin(), slots[slot].end());
        mesh->Groups.push_back(group);
    }
    if (mesh->Indices.empty()) {
        *error = "no triangles";
        return false;
    }

    T_BoundingData& b = mesh->Bounds;
    b.Min = b.Max = mesh->Vertices[0].Position;
    for (const T_Vertex_PNT1& v : mesh->Vertices) {
        b.Min = {std::min(b.Min.x, v.Position.x), std::min(b.Min.y, v.Position.y), std::min(b.Min.z, v.Position.z)};
        b.Max = {std::max(b.Max.x, v.Position.x), std::max(b.Max.y, v.Position.y), std::max(b.Max.z, v.Position.z)};
    }
    b.Center = {(b.Min.x + b.Max.x) * 0.5f, (b.Min.y + b.Max.y) * 0.5f, (b.Min.z + b.Max.z) * 0.5f};
    float radius2 = 0.0f;
    for (const T_Vertex_PNT1& v : mesh->Vertices) {
        T_Vector3D d = Vector_Sub(v.Position, b.Center);
        radius2 = std::max(radius2, d.x * d.x + d.y * d.y + d.z * d.z);
    }
    b.Radius = std::sqrt(radius2);
    return true;
}

// Parses an OBJ stream with its materials from materialReader and builds the mesh.
bool Obj_Finish(std::istream& obj, tinyobj::MaterialReader* materialReader, T_SkinMesh* mesh, std::string* error,
                std::string* warning)
{
    *mesh = T_SkinMesh();
    T_ObjTables tables;
    std::string parseWarning, parseError;
    const bool parsed = tinyobj::LoadObj(&tables.Attrib, &tables.Shapes, &tables.Materials, &parseWarning,
                                         &parseError, &obj, materialReader, true, false);
    if (warning)
        *warning = parseWarning;
    if (!parsed) {
        *error = parseError.empty() ? "cannot be parsed" : parseError;
        while (!error->empty() && (error->back() == '\n' || error->back() == '\r'))
            error->pop_back();
        return false;
    }
    if (!Mesh_Build(tables, mesh, error)) {
        *mesh = T_SkinMesh();
        return false;
    }
    return true;
}

} // namespace

bool SkinMesh_Load(const std::string& path, const std::string& folder, T_SkinMesh* mesh, std::string* error,
                   std::string* warning)
{
    std::vector<uint8_t> bytes;
    const char* fault = nullptr;
    if (!File_ReadBounded(path.c_str(), SKIN_MAX_OBJ_BYTES, &bytes, &fault)) {
        *mesh = T_SkinMesh();
        if (warning)
            warning->clear();
        *error = fault;
        return false;
    }
    std::istringstream obj(std::string(bytes.begin(), bytes.end()));
    std::vector<uint8_t>().swap(bytes);
    CContainedMaterialReader materials(folder);
    return Obj_Finish(obj, &materials, mesh, error, warning);
}

bool SkinMesh_Parse(const std::string& objText, const std::string& mtlText, T_SkinMesh* mesh, std::string* error,
                    std::string* warning)
{
    std::istringstream obj(objText), mtl(mtlText);
    tinyobj::MaterialStreamReader materials(mtl);
    return Obj_Finish(obj, &materials, mesh, error, warning);
}

bool SkinPath_IsContained(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}
