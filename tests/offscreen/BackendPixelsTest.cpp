// The reference views drawn by the Linux build (our OpenGL device) and by the Windows build (the
// system's Direct3D 9) from the same input scripts, compared pixel by pixel. Each view's figures are
// printed and written beside its pictures (<view>.txt) for the comparison page.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Bounds, from the measured pairs (docs/WINDOWS.md): at most 15 of 480 000 pixels, single pixels at
// the ends of rain streaks and on alpha-tested leaves, lie beyond ±8, and the mean difference stays
// under 0.002. The bounds leave three to five times that, and stay below the smallest device fault
// seen: the sun flare cut to 64 pixels put 158 pixels (0.033 %) beyond ±8, with a mean of 0.016.
constexpr double kMaxShareBeyond = 0.0001; // of all pixels, any channel more than 8 apart
constexpr double kMaxMean = 0.01;          // mean absolute difference per channel, 0..255

struct T_Picture {
    int Width = 0, Height = 0;
    unsigned char* Rgb = nullptr;
    ~T_Picture() { stbi_image_free(Rgb); }
};

bool Picture_Load(const std::string& path, T_Picture* picture)
{
    int channels = 0;
    picture->Rgb = stbi_load(path.c_str(), &picture->Width, &picture->Height, &channels, 3);
    return picture->Rgb != nullptr;
}

struct T_Figures {
    int Max[3] = {};
    double Mean[3] = {};
    double ShareBeyond = 0; // pixels with a channel more than 8 apart, share of all
};

T_Figures Figures_Compute(const T_Picture& a, const T_Picture& b)
{
    T_Figures f;
    const size_t pixels = size_t(a.Width) * size_t(a.Height);
    double sum[3] = {};
    size_t beyond = 0;
    for (size_t i = 0; i < pixels; ++i) {
        bool far = false;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(a.Rgb[3 * i + c]) - int(b.Rgb[3 * i + c]));
            f.Max[c] = std::max(f.Max[c], d);
            sum[c] += d;
            far = far || d > 8;
        }
        beyond += far;
    }
    for (int c = 0; c < 3; ++c)
        f.Mean[c] = sum[c] / double(pixels);
    f.ShareBeyond = double(beyond) / double(pixels);
    return f;
}

class BackendPixels : public testing::TestWithParam<const char*> {};

TEST_P(BackendPixels, DirectThreeDNineAndTheGLDeviceDrawTheSameView)
{
    const std::string view = GetParam();
    T_Picture linux_, windows;
    ASSERT_TRUE(Picture_Load(std::string(LINUX_SHOTS) + "/" + view + ".png", &linux_))
        << "no picture from the Linux build; build the default preset first";
    ASSERT_TRUE(Picture_Load(std::string(WINDOWS_SHOTS) + "/" + view + ".png", &windows));
    ASSERT_EQ(linux_.Width, windows.Width);
    ASSERT_EQ(linux_.Height, windows.Height);
    const T_Figures f = Figures_Compute(linux_, windows);
    char line[256];
    std::snprintf(line, sizeof(line), "%s | %d / %d / %d | %.3f / %.3f / %.3f | %.4f %%\n", view.c_str(), f.Max[0],
        f.Max[1], f.Max[2], f.Mean[0], f.Mean[1], f.Mean[2], 100.0 * f.ShareBeyond);
    std::fputs(line, stdout);
    if (FILE* out = std::fopen((std::string(WINDOWS_SHOTS) + "/" + view + ".txt").c_str(), "w")) {
        std::fputs(line, out);
        std::fclose(out);
    }
    EXPECT_LE(f.ShareBeyond, kMaxShareBeyond);
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(f.Mean[c], kMaxMean) << "channel " << "RGB"[c];
}

INSTANTIATE_TEST_SUITE_P(, BackendPixels, testing::Values("noon", "dusk", "night", "indoor-mirror"),
    [](const testing::TestParamInfo<const char*>& info) {
        std::string name = info.param;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
