// Copies of OBJ skins and their material files, scaled where the object text asks for it.
#include "SkinFiles.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "ImageFile.h"

namespace {

bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool Scale_IsOne(float scale) { return std::fabs(scale - 1.0f) < 0.005f; }

std::string Text_Of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::vector<uint8_t> Bytes_Of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The file names an OBJ's "mtllib" lines or an MTL's "map_..." lines name (the last word of each).
std::vector<std::string> Obj_Referenced(const std::string& text, bool material)
{
    std::vector<std::string> names;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, word, last;
        words >> key;
        const bool wanted = material ? key.rfind("map_", 0) == 0 || key == "bump" || key == "disp" : key == "mtllib";
        if (!wanted)
            continue;
        while (words >> word)
            last = word;
        if (!last.empty())
            names.push_back(last);
    }
    return names;
}

// The OBJ text with every "v x y z" position multiplied by scale; other lines unchanged.
std::string Obj_Scaled(const std::string& text, float scale)
{
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        float x, y, z;
        char rest[2];
        if (line.rfind("v ", 0) == 0 && std::sscanf(line.c_str() + 2, "%f %f %f%1s", &x, &y, &z, rest) >= 3) {
            char scaled[128];
            std::snprintf(scaled, sizeof(scaled), "v %.6g %.6g %.6g", x * scale, y * scale, z * scale);
            out << scaled << '\n';
        } else {
            out << line << '\n';
        }
    }
    return out.str();
}

std::string Name_Scaled(const std::string& skin, float scale)
{
    const size_t dot = skin.rfind('.');
    const std::string stem = dot == std::string::npos ? skin : skin.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : skin.substr(dot);
    return stem + "_s" + std::to_string(long(std::lround(scale * 100.0f))) + extension;
}

} // namespace

bool Skin_IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

bool Skins_Stage(const std::string& skinFolder, const std::string& lObjFolder, std::vector<T_ObjectListEntry>* entries,
                 const std::vector<float>& scales, CStagedFiles* files, std::vector<std::string>* warnings,
                 std::string* error)
{
    const std::string source = skinFolder.empty() || skinFolder.back() == '/' ? skinFolder : skinFolder + "/";
    std::map<std::string, std::string> texts; // skin name -> OBJ text, read once
    std::set<std::string> staged, missing;
    std::vector<std::string> textures; // named by the material libraries, staged last
    auto stage_plain = [&](const std::string& name, const std::string& owner) {
        if (staged.count(name))
            return;
        staged.insert(name);
        if (!Skin_IsPlainName(name)) {
            warnings->push_back(owner + " names \"" + name + "\", not a plain file name; not copied");
            return;
        }
        std::vector<uint8_t> bytes;
        std::string reason;
        if (!File_ReadAll((source + name).c_str(), &bytes, &reason)) {
            warnings->push_back(source + name + " (named by " + owner + "): " + reason);
            return;
        }
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mtl") == 0)
            for (const std::string& texture : Obj_Referenced(Text_Of(bytes), true))
                textures.push_back(texture);
        files->Add(lObjFolder + name, std::move(bytes));
    };

    for (size_t i = 0; i < entries->size(); ++i) {
        T_ObjectListEntry& entry = (*entries)[i];
        const float scale = i < scales.size() ? scales[i] : 1.0f;
        if (!Skin_IsPlainName(entry.Skin))
            return Fail(error, "skin \"" + entry.Skin + "\" is not a plain file name");
        if (source.empty()) {
            if (!Scale_IsOne(scale))
                return Fail(error, "skin " + entry.Skin + " is scaled, which needs its OBJ file: give --skins DIR");
            continue;
        }
        auto known = texts.find(entry.Skin);
        if (known == texts.end()) {
            std::vector<uint8_t> bytes;
            std::string reason;
            if (File_ReadAll((source + entry.Skin).c_str(), &bytes, &reason)) {
                known = texts.emplace(entry.Skin, Text_Of(bytes)).first;
                files->Add(lObjFolder + entry.Skin, std::move(bytes));
                staged.insert(entry.Skin);
                for (const std::string& library : Obj_Referenced(known->second, false))
                    stage_plain(library, entry.Skin);
            } else if (missing.insert(entry.Skin).second) {
                if (!Scale_IsOne(scale))
                    return Fail(error, source + entry.Skin + " (a scaled skin): " + reason);
                warnings->push_back(source + entry.Skin + ": " + reason + "; the demo will look for it in lObj/ and gObj/");
            }
        }
        if (Scale_IsOne(scale))
            continue;
        if (known == texts.end())
            return Fail(error, source + entry.Skin + " (a scaled skin): not found");
        const std::string scaledName = Name_Scaled(entry.Skin, scale);
        if (!staged.count(scaledName)) {
            files->Add(lObjFolder + scaledName, Bytes_Of(Obj_Scaled(known->second, scale)));
            staged.insert(scaledName);
        }
        entry.Skin = scaledName;
    }
    for (const std::string& texture : textures)
        stage_plain(texture, "a material library");
    return true;
}
