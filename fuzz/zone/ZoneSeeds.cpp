// Writes the seed zone files of the zone fuzz target: valid zones and damaged variants.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Bytes_Put(std::vector<uint8_t>& out, const void* p, size_t n)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(p);
    out.insert(out.end(), bytes, bytes + n);
}

// width x width sectors of a gentle wave; little-endian floats as the host stores them.
std::vector<uint8_t> Zone_Wave(uint32_t width)
{
    std::vector<uint8_t> out;
    const uint32_t count = width * width, vertices = 289;
    Bytes_Put(out, &count, 4);
    for (uint32_t sz = 0; sz < width; ++sz)
        for (uint32_t sx = 0; sx < width; ++sx) {
            const float box[6] = {32.0f * sx, -3.0f, 32.0f * sz, 32.0f * (sx + 1), 3.0f, 32.0f * (sz + 1)};
            Bytes_Put(out, box, sizeof(box));
            Bytes_Put(out, &vertices, 4);
            for (unsigned r = 0; r < 17; ++r)
                for (unsigned c = 0; c < 17; ++c) {
                    const float x = 32.0f * sx + 2.0f * c, z = 32.0f * sz + 2.0f * r;
                    const float v[6] = {x, 3.0f * std::sin(x * 0.1f) * std::cos(z * 0.1f), z, 0, 1, 0};
                    Bytes_Put(out, v, sizeof(v));
                }
        }
    return out;
}

bool File_Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : std::string();
    std::vector<uint8_t> one = Zone_Wave(1), four = Zone_Wave(2);
    std::vector<uint8_t> cut = four;
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> badCount = four;
    badCount[0] = 5;
    bool ok = File_Write(folder + "zone_one.dat", one) && File_Write(folder + "zone_four.dat", four) &&
              File_Write(folder + "zone_cut.dat", cut) && File_Write(folder + "zone_count5.dat", badCount);
    if (!ok)
        std::fprintf(stderr, "cannot write the zone seeds into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
