// Object text parsing and the placement of scattered objects on the height field.
#include "ObjectPlan.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr float DEGREES = 3.14159265358979f / 180.0f;
constexpr unsigned SCATTER_MAX = 100000; // objects one rule may ask for
constexpr unsigned TRIES_PER_OBJECT = 64;

// Splits a line into words; a double-quoted word may hold blanks. False for an unclosed quote.
bool Line_Split(const std::string& line, std::vector<std::string>* words)
{
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size())
            break;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            words->push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
                ++end;
            words->push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

bool Float_Parse(const std::string& text, float* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

bool Unsigned_Parse(const std::string& text, uint64_t* out)
{
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    *out = value;
    return true;
}

// Reads the numbers that follow a keyword; false when they are missing or not numbers.
class CWordReader {
public:
    CWordReader(const std::vector<std::string>& words, size_t start) : Words(words), Next(start) {}
    bool Done() const { return Next >= Words.size(); }
    const std::string& Word() { return Words[Next++]; }
    bool Floats(float* out, int count)
    {
        for (int i = 0; i < count; ++i)
            if (Done() || !Float_Parse(Word(), &out[i]))
                return false;
        return true;
    }

private:
    const std::vector<std::string>& Words;
    size_t Next;
};

bool Plan_Fail(std::string* error, unsigned line, const std::string& reason)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + reason;
    return false;
}

bool Skin_Check(const std::string& skin, unsigned line, std::string* error)
{
    if (skin.empty())
        return Plan_Fail(error, line, "empty skin name");
    if (skin.size() + 3 > OBJECTLIST_LINE_MAX)
        return Plan_Fail(error, line, "skin name longer than the object list takes");
    return true;
}

bool Scale_Check(float scale, unsigned line, std::string* error)
{
    if (!(scale > 0.0f))
        return Plan_Fail(error, line, "scale must be above 0");
    return true;
}

bool Place_Parse(const std::vector<std::string>& words, unsigned line, T_ObjectPlan* plan, std::string* error)
{
    if (words.size() < 5)
        return Plan_Fail(error, line, "place wants SKIN X Y Z");
    T_ObjectPlace place;
    place.Skin = words[1];
    place.Line = line;
    if (!Skin_Check(place.Skin, line, error))
        return false;
    CWordReader in(words, 2);
    if (!in.Floats(&place.Position.x, 1) || !in.Floats(&place.Position.y, 1) || !in.Floats(&place.Position.z, 1))
        return Plan_Fail(error, line, "place wants three numbers for the position");
    while (!in.Done()) {
        const std::string key = in.Word();
        if (key == "rotate") {
            float angles[3];
            if (!in.Floats(angles, 3))
                return Plan_Fail(error, line, "rotate wants three angles in degrees");
            place.Rotation = {angles[0] * DEGREES, angles[1] * DEGREES, angles[2] * DEGREES};
        } else if (key == "scale") {
            if (!in.Floats(&place.Scale, 1))
                return Plan_Fail(error, line, "scale wants a number");
            if (!Scale_Check(place.Scale, line, error))
                return false;
        } else {
            return Plan_Fail(error, line, "unknown word \"" + key + "\" after place (rotate, scale)");
        }
    }
    plan->Places.push_back(place);
    return true;
}

bool Scatter_Parse(const std::vector<std::string>& words, unsigned line, T_ObjectPlan* plan, std::string* error)
{
    if (words.size() < 3)
        return Plan_Fail(error, line, "scatter wants N SKIN");
    T_ObjectScatter rule;
    rule.Line = line;
    uint64_t count = 0;
    if (!Unsigned_Parse(words[1], &count) || count == 0 || count > SCATTER_MAX)
        return Plan_Fail(error, line, "scatter wants a count from 1 to " + std::to_string(SCATTER_MAX));
    rule.Count = unsigned(count);
    rule.Skin = words[2];
    if (!Skin_Check(rule.Skin, line, error))
        return false;
    CWordReader in(words, 3);
    while (!in.Done()) {
        const std::string key = in.Word();
        if (key == "slope") {
            if (!in.Floats(&rule.MaxSlope, 1) || rule.MaxSlope <= 0.0f || rule.MaxSlope > 90.0f)
                return Plan_Fail(error, line, "slope wants degrees above 0, at most 90");
        } else if (key == "height") {
            float range[2];
            if (!in.Floats(range, 2) || range[0] > range[1])
                return Plan_Fail(error, line, "height wants MIN MAX with MIN <= MAX");
            rule.MinHeight = range[0];
            rule.MaxHeight = range[1];
        } else if (key == "seed") {
            if (in.Done() || !Unsigned_Parse(in.Word(), &rule.Seed))
                return Plan_Fail(error, line, "seed wants an unsigned number");
        } else if (key == "scale") {
            float range[2];
            if (!in.Floats(range, 2) || range[0] > range[1])
                return Plan_Fail(error, line, "scale wants MIN MAX with MIN <= MAX");
            if (!Scale_Check(range[0], line, error))
                return false;
            rule.MinScale = range[0];
            rule.MaxScale = range[1];
        } else {
            return Plan_Fail(error, line, "unknown word \"" + key + "\" after scatter (slope, height, seed, scale)");
        }
    }
    plan->Scatters.push_back(rule);
    return true;
}

// splitmix64: the same seed gives the same objects on every platform.
class CScatterRandom {
public:
    explicit CScatterRandom(uint64_t seed) : State(seed) {}
    uint64_t Next()
    {
        uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Unit() { return float(Next() >> 40) / float(1ull << 24); } // [0, 1)

private:
    uint64_t State;
};

// Height and slope (degrees) of the field at world (x, z), bilinear between the samples.
void Field_Sample(const T_ZoneHeightField& field, float x, float z, float* height, float* slope)
{
    const unsigned side = field.Width * 16 + 1;
    const float spacing = 2.0f;
    float fx = x / spacing, fz = z / spacing;
    unsigned c0 = unsigned(fx), r0 = unsigned(fz);
    if (c0 >= side - 1)
        c0 = side - 2;
    if (r0 >= side - 1)
        r0 = side - 2;
    const float tx = fx - float(c0), tz = fz - float(r0);
    auto at = [&](unsigned r, unsigned c) { return field.Heights[size_t(r) * side + c]; };
    const float h00 = at(r0, c0), h01 = at(r0, c0 + 1), h10 = at(r0 + 1, c0), h11 = at(r0 + 1, c0 + 1);
    *height = (h00 + (h01 - h00) * tx) * (1.0f - tz) + (h10 + (h11 - h10) * tx) * tz;
    const float dx = ((h01 - h00) * (1.0f - tz) + (h11 - h10) * tz) / spacing;
    const float dz = ((h10 - h00) * (1.0f - tx) + (h11 - h01) * tx) / spacing;
    *slope = std::atan(std::sqrt(dx * dx + dz * dz)) / DEGREES;
}

} // namespace

bool ObjectPlan_Parse(const std::string& text, T_ObjectPlan* plan, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    unsigned number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> words;
        if (!Line_Split(line, &words))
            return Plan_Fail(error, number, "unclosed double quote");
        if (words.empty() || words[0][0] == '#')
            continue;
        if (words[0] == "place") {
            if (!Place_Parse(words, number, plan, error))
                return false;
        } else if (words[0] == "scatter") {
            if (!Scatter_Parse(words, number, plan, error))
                return false;
        } else {
            return Plan_Fail(error, number, "unknown command \"" + words[0] + "\" (place, scatter)");
        }
    }
    return true;
}

std::vector<T_ObjectListEntry> ObjectPlan_Build(const T_ObjectPlan& plan, const T_ZoneHeightField& field,
                                                std::vector<float>* scales, std::vector<std::string>* warnings)
{
    std::vector<T_ObjectListEntry> entries;
    const float extent = float(field.Width) * float(ZONE_SECTOR_SIZE);
    for (const T_ObjectPlace& place : plan.Places) {
        T_ObjectListEntry entry;
        entry.Position = place.Position;
        entry.Rotation = place.Rotation;
        entry.Skin = place.Skin;
        entries.push_back(entry);
        scales->push_back(place.Scale);
        if (place.Position.x < 0 || place.Position.z < 0 || place.Position.x > extent || place.Position.z > extent)
            warnings->push_back("line " + std::to_string(place.Line) + ": " + place.Skin + " stands outside the zone (0 to " +
                                std::to_string(int(extent)) + " in x and z)");
    }
    if (field.Width == 0)
        return entries;
    for (const T_ObjectScatter& rule : plan.Scatters) {
        CScatterRandom random(rule.Seed);
        unsigned placed = 0;
        for (uint64_t tries = 0; placed < rule.Count && tries < uint64_t(rule.Count) * TRIES_PER_OBJECT; ++tries) {
            const float x = random.Unit() * extent, z = random.Unit() * extent;
            const float turn = random.Unit() * 360.0f * DEGREES;
            const float scale = rule.MinScale + (rule.MaxScale - rule.MinScale) * random.Unit();
            float height = 0.0f, slope = 0.0f;
            Field_Sample(field, x, z, &height, &slope);
            if (slope >= rule.MaxSlope || height < rule.MinHeight || height > rule.MaxHeight)
                continue;
            T_ObjectListEntry entry;
            entry.Position = {x, height, z};
            entry.Rotation = {0.0f, turn, 0.0f};
            entry.Skin = rule.Skin;
            entries.push_back(entry);
            scales->push_back(scale);
            ++placed;
        }
        if (placed < rule.Count)
            warnings->push_back("line " + std::to_string(rule.Line) + ": scatter " + rule.Skin + " found " +
                                std::to_string(placed) + " of " + std::to_string(rule.Count) +
                                " spots with slope below " + std::to_string(rule.MaxSlope) + " degrees in the height range");
    }
    return entries;
}
