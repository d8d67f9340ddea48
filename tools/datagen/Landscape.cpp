// CLandscape: fractal hills, a valley and a snowy ridge, with the start meadow, the plaza and the
// building pads shaped into them.
#include "Landscape.h"

#include <algorithm>
#include <cmath>

#include "Image.h"
#include "Noise.h"
#include "Random.h"

namespace {

float Place_Distance(T_Place a, float x, float z)
{
    return std::hypot(x - a.x, z - a.z);
}

} // namespace

float Segment_Distance(T_Place p, T_Place a, T_Place b)
{
    float abx = b.x - a.x, abz = b.z - a.z;
    float length2 = abx * abx + abz * abz;
    float t = length2 > 0.0f ? Clamp01(((p.x - a.x) * abx + (p.z - a.z) * abz) / length2) : 0.0f;
    return std::hypot(p.x - (a.x + t * abx), p.z - (a.z + t * abz));
}

CLandscape::CLandscape(uint64_t seed)
{
    CRandom random(seed);
    for (int i = 0; i < 8; ++i) {
        OffsetX[i] = random.Range(0.0f, 200.0f);
        OffsetZ[i] = random.Range(0.0f, 200.0f);
    }
    FountainLift = FountainHeight - Natural(Fountain.x, Fountain.z);

    // The main path winds from the start meadow east to the plaza.
    PathPoints.push_back(Start);
    const T_Place bends[] = {{305.0f, 171.0f}, {340.0f, 160.0f}, {377.0f, 167.0f}};
    for (T_Place bend : bends)
        PathPoints.push_back({bend.x + random.Range(-5.0f, 5.0f), bend.z + random.Range(-5.0f, 5.0f)});
    PathPoints.push_back(Fountain);

    // Three buildings around the plaza, facing it, on pads levelled to the ground they stand on.
    const float bearings[] = {2.2f, 0.75f, 4.6f};
    for (float bearing : bearings) {
        float angle = bearing + random.Range(-0.25f, 0.25f);
        float distance = random.Range(33.0f, 40.0f);
        T_Place centre = {Fountain.x + distance * std::cos(angle), Fountain.z + distance * std::sin(angle)};
        BuildingPads.push_back({centre, 7.5f, Height(centre.x, centre.z)});
    }

    const unsigned side = SamplesPerSide;
    Heights.resize(size_t(side) * side);
    Normals.resize(Heights.size());
    // One extra ring of samples outside the zone gives central differences at the border too.
    const unsigned ring = side + 2;
    std::vector<float> extended(size_t(ring) * ring);
    for (unsigned r = 0; r < ring; ++r)
        for (unsigned c = 0; c < ring; ++c)
            extended[size_t(r) * ring + c] = Height((float(c) - 1.0f) * 2.0f, (float(r) - 1.0f) * 2.0f);
    for (unsigned r = 0; r < side; ++r) {
        for (unsigned c = 0; c < side; ++c) {
            auto at = [&](unsigned rr, unsigned cc) { return extended[size_t(rr) * ring + cc]; };
            float dx = (at(r + 1, c + 2) - at(r + 1, c)) / 4.0f;
            float dz = (at(r + 2, c + 1) - at(r, c + 1)) / 4.0f;
            float length = std::sqrt(dx * dx + 1.0f + dz * dz);
            Heights[size_t(r) * side + c] = at(r + 1, c + 1);
            Normals[size_t(r) * side + c] = {-dx / length, 1.0f / length, -dz / length};
        }
    }
}

float CLandscape::Fbm(float x, float z, float frequency, int octaves, int layer) const
{
    return Noise_Fbm(x * frequency + OffsetX[layer], z * frequency + OffsetZ[layer], float(layer) * 19.1f, octaves);
}

float CLandscape::Ridged(float x, float z, float frequency, int octaves, int layer) const
{
    return Noise_Ridged(x * frequency + OffsetX[layer], z * frequency + OffsetZ[layer], float(layer) * 19.1f, octaves);
}

float CLandscape::Natural(float x, float z) const
{
    float hills = 12.0f + 16.0f * Fbm(x, z, 1.0f / 200.0f, 5, 0) + 3.0f * Fbm(x, z, 1.0f / 45.0f, 3, 6);

    // The ridge runs west to east near the northern edge: summits of varying height along its crest,
    // craggy detail on its flanks, a longer slope behind it than in front.
    float crest = 415.0f + 30.0f * Fbm(x, 0.0f, 1.0f / 140.0f, 3, 1);
    float across = (z - crest) / (z < crest ? 55.0f : 85.0f);
    float profile = std::exp(-across * across);
    float summits = 0.55f + 0.6f * Fbm(x, 0.0f, 1.0f / 70.0f, 3, 5);
    float crags = Ridged(x, z, 1.0f / 45.0f, 4, 2);
    float height = hills * (1.0f - 0.5f * profile) + profile * (46.0f * summits + 14.0f * crags);

    // A broad valley between the meadows and the ridge, its floor near zero.
    float course = 292.0f + 20.0f * std::sin(x / 100.0f + OffsetX[3]) + 14.0f * Fbm(x, 0.0f, 1.0f / 90.0f, 2, 3);
    float valley = (z - course) / 38.0f;
    float floor = 1.0f + 1.5f * (Fbm(x, z, 1.0f / 40.0f, 2, 4) + 0.5f);
    return Mix(height, floor, 0.92f * std::exp(-valley * valley));
}

float CLandscape::Height(float x, float z) const
{
    float height = Natural(x, z);
    float fromFountain = Place_Distance(Fountain, x, z);
    height += FountainLift * (1.0f - SmoothStep(30.0f, 130.0f, fromFountain));
    height = Mix(StartHeight, height, SmoothStep(10.0f, 60.0f, Place_Distance(Start, x, z)));
    height = Mix(FountainHeight, height, SmoothStep(PlazaRadius, PlazaRadius + 24.0f, fromFountain));
    for (const T_Pad& pad : BuildingPads)
        height = Mix(pad.Height, height, SmoothStep(pad.Radius, pad.Radius * 2.0f, Place_Distance(pad.Centre, x, z)));
    return height;
}

float CLandscape::Grid_Height(float x, float z) const
{
    const unsigned side = SamplesPerSide;
    float gx = std::clamp(x, 0.0f, Size) / 2.0f, gz = std::clamp(z, 0.0f, Size) / 2.0f;
    unsigned c = std::min(unsigned(gx), side - 2), r = std::min(unsigned(gz), side - 2);
    float fx = gx - float(c), fz = gz - float(r);
    auto at = [&](unsigned rr, unsigned cc) { return Heights[size_t(rr) * side + cc]; };
    return Mix(Mix(at(r, c), at(r, c + 1), fx), Mix(at(r + 1, c), at(r + 1, c + 1), fx), fz);
}

T_Vector3D CLandscape::Grid_Normal(float x, float z) const
{
    const unsigned side = SamplesPerSide;
    float gx = std::clamp(x, 0.0f, Size) / 2.0f, gz = std::clamp(z, 0.0f, Size) / 2.0f;
    unsigned c = std::min(unsigned(gx), side - 2), r = std::min(unsigned(gz), side - 2);
    float fx = gx - float(c), fz = gz - float(r);
    T_Vector3D n = {0.0f, 0.0f, 0.0f};
    const float weights[4] = {(1 - fx) * (1 - fz), fx * (1 - fz), (1 - fx) * fz, fx * fz};
    const T_Vector3D* corners[4] = {&Normals[size_t(r) * side + c], &Normals[size_t(r) * side + c + 1],
                                    &Normals[size_t(r + 1) * side + c], &Normals[size_t(r + 1) * side + c + 1]};
    for (int i = 0; i < 4; ++i) {
        n.x += weights[i] * corners[i]->x;
        n.y += weights[i] * corners[i]->y;
        n.z += weights[i] * corners[i]->z;
    }
    float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x / length, n.y / length, n.z / length};
}

float CLandscape::Path_Distance(float x, float z) const
{
    T_Place p = {x, z};
    float nearest = 1e9f;
    for (size_t i = 0; i + 1 < PathPoints.size(); ++i)
        nearest = std::min(nearest, Segment_Distance(p, PathPoints[i], PathPoints[i + 1]));
    for (const T_Pad& pad : BuildingPads)
        nearest = std::min(nearest, Segment_Distance(p, Fountain, pad.Centre));
    return nearest;
}

T_ZoneHeightField CLandscape::Field() const
{
    T_ZoneHeightField field;
    field.Width = SectorsPerSide;
    field.Heights = Heights;
    field.Normals = Normals;
    return field;
}

float CLandscape::Lowest() const
{
    return *std::min_element(Heights.begin(), Heights.end());
}

float CLandscape::Highest() const
{
    return *std::max_element(Heights.begin(), Heights.end());
}
