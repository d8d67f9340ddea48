// Device set-up: adapters and display modes from SDL and OpenGL, the recording device's answers.
#include "RendererFixture.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

void Modes_ExpectSortedUnique(const CRenderer& r, unsigned count)
{
    for (unsigned i = 1; i < count; ++i) {
        const D3DDISPLAYMODE &a = r.DisplayModes[i - 1], &b = r.DisplayModes[i];
        EXPECT_LT(std::make_tuple(a.Format, a.Width, a.Height, a.RefreshRate),
                  std::make_tuple(b.Format, b.Width, b.Height, b.RefreshRate))
            << i;
    }
    for (unsigned i = count; i < RENDERER_MAX_DISPLAYMODES; ++i)
        EXPECT_EQ(0u, r.DisplayModes[i].Width) << "entries past the count are empty";
}

bool Modes_Contain(const CRenderer& r, unsigned count, UINT width, UINT height)
{
    return std::any_of(r.DisplayModes, r.DisplayModes + count, [&](const D3DDISPLAYMODE& m) {
        return m.Width == width && m.Height == height && m.Format == D3DFMT_X8R8G8B8;
    });
}

} // namespace

using RecordingSetup = RecordingRenderer;

TEST_F(RecordingSetup, TakesTheModeSizeAndAnswersWithoutADisplay)
{
    EXPECT_EQ(800u, dx.ScreenWidth);
    EXPECT_EQ(600u, dx.ScreenHeight);
    EXPECT_EQ(1, dx.Adapter_GetCount());
    char name[256];
    EXPECT_TRUE(dx.Adapter_GetName(0, name));
    EXPECT_STREQ("Recording device", name);
    EXPECT_FALSE(dx.Adapter_GetName(1, name));
    EXPECT_STREQ("", name);

    const unsigned count = dx.DisplayModes_Enum(0);
    EXPECT_GE(count, 5u);
    EXPECT_TRUE(Modes_Contain(dx, count, 640, 480));
    EXPECT_TRUE(Modes_Contain(dx, count, 800, 600));
    EXPECT_TRUE(Modes_Contain(dx, count, 1920, 1080));
    Modes_ExpectSortedUnique(dx, count);
    EXPECT_EQ(0u, dx.DisplayModes_Enum(1));
    EXPECT_EQ(0u, dx.DisplayModes[0].Width);

    EXPECT_TRUE(dx.Multisample_IsSupported(0, D3DFMT_X8R8G8B8, 0));
    EXPECT_FALSE(dx.Multisample_IsSupported(0, D3DFMT_X8R8G8B8, 1));

    EXPECT_FALSE(dx.Screenshot_Save(Path("shot.png").c_str()));
    EXPECT_EQ(1u, LogLines("recording device keeps no frame").size());
    uint32_t argb[4] = {1, 2, 3, 4};
    EXPECT_FALSE(dx.Screenshot_Read(argb));
    EXPECT_EQ(1u, argb[0]) << "untouched";

    D3DDISPLAYMODE small{320, 200, 60, D3DFMT_X8R8G8B8};
    ASSERT_TRUE(dx.Device_Init(nullptr, 0, small, false, false, 0));
    EXPECT_EQ(320u, dx.ScreenWidth);
    EXPECT_EQ(200u, Device()->Height());
}

// The device starts with Direct3D 9's POINT / POINT / NONE; the renderer asks for trilinear.
TEST_F(RecordingSetup, SetsTrilinearFilteringOnEveryStage)
{
    for (DWORD stage = 0; stage < D3DMAXTEXTURESTAGES; ++stage)
        for (D3DSAMPLERSTATETYPE type : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
            EXPECT_EQ(DWORD(D3DTEXF_LINEAR), Device()->SamplerState(stage, type)) << "stage " << stage << " " << type;
}

// Off-screen: SDL's video (the off-screen driver without a display) and a passing GL context.
TEST(OpenGLAdapter, NamesTheRendererAndListsModes)
{
    CDX dx;
    ASSERT_GE(dx.Adapter_GetCount(), 1);
    char name[256], vendor[256], version[256], build[256];
    ASSERT_TRUE(dx.Adapter_GetName(0, name));
    ASSERT_TRUE(dx.Adapter_GetDriver(0, vendor));
    ASSERT_TRUE(dx.Adapter_GetVersion(0, version));
    ASSERT_TRUE(dx.Adapter_GetBuild(0, build));
    EXPECT_GT(std::strlen(name), 0u);
    EXPECT_GT(std::strlen(vendor), 0u);
    EXPECT_TRUE(version[0] >= '2' && version[0] <= '9' && version[1] == '.') << version;
    EXPECT_EQ(0, std::strncmp(build, "SDL 2.", 6)) << build;
    EXPECT_FALSE(dx.Adapter_GetName(dx.Adapter_GetCount(), name));

    const unsigned count = dx.DisplayModes_Enum(0);
    ASSERT_GT(count, 0u);
    Modes_ExpectSortedUnique(dx, count);
    for (unsigned i = 0; i < count; ++i)
        EXPECT_TRUE(dx.DisplayModes[i].Format == D3DFMT_X8R8G8B8 || dx.DisplayModes[i].Format == D3DFMT_R5G6B5);

    EXPECT_TRUE(dx.Multisample_IsSupported(0, D3DFMT_X8R8G8B8, 0));
    EXPECT_FALSE(dx.Multisample_IsSupported(0, D3DFMT_X8R8G8B8, 1 << 20));
    // Supported counts form one range from 2 up to the context's limit.
    bool supported = true;
    for (int samples = 2; samples <= 64; samples *= 2) {
        const bool now = dx.Multisample_IsSupported(0, D3DFMT_X8R8G8B8, samples);
        EXPECT_TRUE(supported || !now) << samples;
        supported = now;
    }
}
