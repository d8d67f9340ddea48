// The object list reader: formatted numbers, then one name line after any comments and blank lines.
#include "ObjectList.h"

#include <cmath>
#include <cstring>

namespace {

bool Vector_IsFinite(const T_Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Line_IsBlank(const char* line)
{
    for (; *line; line++)
        if (*line != ' ' && *line != '\t' && *line != '\r' && *line != '\n')
            return false;
    return true;
}

// The characters of line other than double quotes and the line end, up to the second quote.
void Name_Extract(const char* line, char* name)
{
    int quotes = 0;
    size_t length = 0;
    for (; *line && *line != '\n' && *line != '\r'; line++) {
        if (*line == '"') {
            if (++quotes == 2)
                break;
            continue;
        }
        name[length++] = *line;
    }
    name[length] = '\0';
}

// Reads the next line that is neither a comment nor blank; false at the end of the file. cut tells
// whether the line was longer than the limit (its rest is then skipped).
bool NameLine_Read(FILE* file, char* line, bool* cut)
{
    for (;;) {
        if (!std::fgets(line, OBJECTLIST_LINE_CHARS + 1, file))
            return false;
        const size_t length = std::strlen(line);
        *cut = false;
        if (length == size_t(OBJECTLIST_LINE_CHARS) && line[length - 1] != '\n') {
            int c = std::fgetc(file);
            *cut = c != '\n' && c != EOF;
            while (c != EOF && c != '\n')
                c = std::fgetc(file);
        }
        if (line[0] != '/' && !Line_IsBlank(line))
            return true;
    }
}

} // namespace

bool ObjectList_Read(FILE* file, const char* label, std::vector<T_ObjectListItem>* items, CLogfile* log)
{
    items->clear();
    if (!file)
        return false;
    unsigned count = 0;
    if (std::fscanf(file, "%u", &count) != 1) {
        if (log)
            log->Print("Object list %s: no object count\n", label);
        return false;
    }
    for (unsigned i = 0; i < count; i++) {
        T_ObjectListItem item;
        T_Vector3D& p = item.Position;
        T_Vector3D& r = item.Rotation;
        char line[OBJECTLIST_LINE_CHARS + 1];
        bool cut = false;
        if (std::fscanf(file, "%f %f %f", &p.x, &p.y, &p.z) != 3 || std::fscanf(file, "%f %f %f", &r.x, &r.y, &r.z) != 3 ||
            !NameLine_Read(file, line, &cut)) {
            if (log)
                log->Print("Object list %s: ends after %u of %u objects\n", label, i, count);
            return false;
        }
        if (cut && log)
            log->Print("Object list %s: object %u: name line longer than %d characters, cut\n", label, i,
                       OBJECTLIST_LINE_CHARS);
        Name_Extract(line, item.Name);
        if (!Vector_IsFinite(p) || !Vector_IsFinite(r)) {
            if (log)
                log->Print("Object list %s: object %u (%s): position or rotation not finite, skipped\n", label, i,
                           item.Name);
            continue;
        }
        items->push_back(item);
    }
    return true;
}
