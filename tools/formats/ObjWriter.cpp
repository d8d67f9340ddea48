// Wavefront OBJ and MTL text for the meshes the content tools make.
#include "ObjWriter.h"

#include <cstdarg>
#include <cstdio>

namespace {

void Text_Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Text_Append(std::string& out, const char* format, ...)
{
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out += line;
}

bool Text_Save(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

std::string Obj_Format(const T_ObjMesh& mesh, const std::string& mtlFile)
{
    std::string out = "mtllib " + mtlFile + "\n";
    for (const T_ObjVertex& v : mesh.Vertices)
        Text_Append(out, "v %.4f %.4f %.4f\n", v.Position.x, v.Position.y, v.Position.z);
    for (const T_ObjVertex& v : mesh.Vertices)
        Text_Append(out, "vt %.4f %.4f\n", v.u, v.v);
    for (const T_ObjVertex& v : mesh.Vertices)
        Text_Append(out, "vn %.4f %.4f %.4f\n", v.Normal.x, v.Normal.y, v.Normal.z);
    for (const T_ObjGroup& group : mesh.Groups) {
        if (group.Indices.size() < 3)
            continue;
        out += "usemtl " + group.Material + "\n";
        for (size_t i = 0; i + 2 < group.Indices.size(); i += 3) {
            uint32_t a = group.Indices[i] + 1, b = group.Indices[i + 1] + 1, c = group.Indices[i + 2] + 1;
            Text_Append(out, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
        }
    }
    return out;
}

std::string Mtl_Format(const T_ObjMesh& mesh)
{
    std::string out;
    for (const T_ObjMaterial& m : mesh.Materials) {
        out += "newmtl " + m.Name + "\n";
        Text_Append(out, "Ka %.4f %.4f %.4f\n", m.Ambient[0], m.Ambient[1], m.Ambient[2]);
        Text_Append(out, "Kd %.4f %.4f %.4f\n", m.Diffuse[0], m.Diffuse[1], m.Diffuse[2]);
        Text_Append(out, "Ks %.4f %.4f %.4f\n", m.Specular[0], m.Specular[1], m.Specular[2]);
        Text_Append(out, "Ns %.4f\nd %.4f\n", m.Shininess, m.Opacity);
        if (!m.DiffuseMap.empty())
            out += "map_Kd " + m.DiffuseMap + "\n";
        if (!m.AlphaMap.empty())
            out += "map_d " + m.AlphaMap + "\n";
        out += "\n";
    }
    return out;
}

bool Obj_Write(const std::string& folder, const std::string& name, const T_ObjMesh& mesh)
{
    std::string base = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
    return Text_Save(base + ".obj", Obj_Format(mesh, name + ".mtl")) && Text_Save(base + ".mtl", Mtl_Format(mesh));
}
