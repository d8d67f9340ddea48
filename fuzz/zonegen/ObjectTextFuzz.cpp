// Fuzz target: Quenta3DZoneGen's object text, parsed and placed on a small hilly field.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ObjectPlan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const T_ZoneHeightField field = [] {
        T_ZoneHeightField f;
        f.Width = 2;
        for (unsigned r = 0; r < 33; ++r)
            for (unsigned c = 0; c < 33; ++c)
                f.Heights.push_back(10.0f * std::sin(0.3f * c) * std::cos(0.2f * r));
        return f;
    }();
    T_ObjectPlan plan;
    std::string error;
    if (!ObjectPlan_Parse(std::string(reinterpret_cast<const char*>(data), size), &plan, &error)) {
        if (error.rfind("line ", 0) != 0)
            std::abort(); // a refusal names its line
        return 0;
    }
    unsigned asked = unsigned(plan.Places.size());
    for (T_ObjectScatter& rule : plan.Scatters) {
        rule.Count = rule.Count > 200 ? 200 : rule.Count; // the search is bounded; keep runs short
        asked += rule.Count;
    }
    std::vector<float> scales;
    std::vector<std::string> warnings;
    const std::vector<T_ObjectListEntry> entries = ObjectPlan_Build(plan, field, &scales, &warnings);
    if (entries.size() != scales.size() || entries.size() > asked)
        std::abort();
    for (size_t i = 0; i < entries.size(); ++i)
        if (!(scales[i] > 0.0f) || !std::isfinite(entries[i].Position.x) || !std::isfinite(entries[i].Position.z))
            std::abort();
    ObjectList_Format(entries, &error);
    return 0;
}
