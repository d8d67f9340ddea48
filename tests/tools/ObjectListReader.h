// The demo's object-list grammar as a reader for tests: what the writer and the generator produce
// must read back through it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/Types.h"

struct T_ReadObject {
    T_Vector3D Position, Rotation;
    std::string Name;
};

// "%u", then per object "%f %f %f" twice, then lines of at most 254 characters, skipping those that
// begin with "/" or are empty; the name is the line without its double quotes and line end, up to
// the second quote. False when the file cannot be opened or ends before the count.
inline bool ObjectList_ReadFile(const std::string& path, std::vector<T_ReadObject>& objects)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    unsigned count = 0;
    bool ok = std::fscanf(file, "%u", &count) == 1;
    for (unsigned i = 0; ok && i < count; ++i) {
        T_ReadObject o;
        ok = std::fscanf(file, "%f %f %f", &o.Position.x, &o.Position.y, &o.Position.z) == 3 &&
             std::fscanf(file, "%f %f %f", &o.Rotation.x, &o.Rotation.y, &o.Rotation.z) == 3;
        char line[255];
        bool named = false;
        while (ok && !named && std::fgets(line, sizeof(line), file)) {
            if (line[0] == '/' || line[0] == '\n' || line[0] == '\0')
                continue;
            int quotes = 0;
            for (const char* c = line; *c && *c != '\n' && quotes < 2; ++c) {
                if (*c == '"')
                    ++quotes;
                else
                    o.Name += *c;
            }
            named = true;
        }
        ok = ok && named;
        objects.push_back(o);
    }
    std::fclose(file);
    return ok;
}
