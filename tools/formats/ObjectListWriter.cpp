// Object lists: the demo's text format with comments and blank lines where the reader skips them.
#include "ObjectListWriter.h"

#include <cstdio>

namespace {

bool Text_IsOneLine(const std::string& text)
{
    return text.find_first_of("\r\n") == std::string::npos;
}

void Text_AppendFloats(std::string& out, const T_Vector3D& v)
{
    char line[128];
    std::snprintf(line, sizeof(line), "%.4f %.4f %.4f\n", v.x, v.y, v.z);
    out += line;
}

bool Entry_Check(const T_ObjectListEntry& entry, size_t index, std::string* error)
{
    auto refuse = [&](const char* why) {
        if (error)
            *error = "object " + std::to_string(index) + ": " + why;
        return false;
    };
    if (entry.Skin.empty())
        return refuse("empty skin name");
    if (!Text_IsOneLine(entry.Skin) || entry.Skin.find('"') != std::string::npos)
        return refuse("skin name holds a quote or a line end");
    if (entry.Skin.size() + 3 > OBJECTLIST_LINE_MAX) // two quotes and the line end
        return refuse("skin name longer than a line");
    for (const std::string& comment : entry.Comments) {
        if (!Text_IsOneLine(comment))
            return refuse("comment holds a line end");
        if (comment.size() + 4 > OBJECTLIST_LINE_MAX) // "// " and the line end
            return refuse("comment longer than a line");
    }
    return true;
}

} // namespace

std::string ObjectList_Format(const std::vector<T_ObjectListEntry>& entries, std::string* error)
{
    std::string out = std::to_string(entries.size()) + "\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const T_ObjectListEntry& entry = entries[i];
        if (!Entry_Check(entry, i, error))
            return std::string();
        Text_AppendFloats(out, entry.Position);
        Text_AppendFloats(out, entry.Rotation);
        for (const std::string& comment : entry.Comments)
            out += "// " + comment + "\n";
        if (entry.BlankLine)
            out += "\n";
        out += "\"" + entry.Skin + "\"\n";
    }
    return out;
}

bool ObjectList_Write(const char* path, const std::vector<T_ObjectListEntry>& entries, std::string* error)
{
    std::string text = ObjectList_Format(entries, error);
    if (text.empty())
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        if (error)
            *error = std::string("cannot open ") + path;
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}
