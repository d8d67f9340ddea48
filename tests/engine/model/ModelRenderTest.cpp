// Model drawing on the recording and the off-screen OpenGL device, and the placeholder MilkShape class.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ModelFixtures.h"
#include "d3d9/RecordingDevice.h"
#include "model/ModelMilkShape.h"
#include "model/QuentaModel.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#include "support/Posix.h"
#pragma GCC diagnostic pop

namespace {

bool LoadBlock(CQuentaModel& model, const T_ModelSource& source)
{
    std::vector<uint8_t> bytes;
    ModelBlock_Append(bytes, source);
    FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    const bool ok = model.LoadDataPart(stream);
    std::fclose(stream);
    return ok;
}

TEST(ModelRender, DrawsEachMeshWithItsMaterialTextureAndAlphaTest)
{
    ModelRendererFixture renderer("model_render_log.txt");
    ASSERT_TRUE(renderer.DeviceReady);
    Tga_Write("tex", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    CQuentaModel model;
    model.Renderer = &renderer.Dx;
    ASSERT_TRUE(LoadBlock(model, ModelSource_Sample()));
    auto* device = static_cast<CRecordingDevice*>(renderer.Dx.D3DDevice);
    device->ClearLog();
    const uint32_t polys = renderer.Dx.PolyCount;
    renderer.Dx.VertexFormat_Set(3);

    EXPECT_TRUE(model.RenderModel());
    const auto draws = device->Find("DrawIndexedPrimitiveUP");
    ASSERT_EQ(2u, draws.size());
    for (uint32_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        const T_DeviceCall& draw = *draws[m];
        const T_ModelMesh& mesh = model.Meshes[m];
        const T_ModelMaterial& material = model.Materials[mesh.MaterialID];
        ASSERT_EQ(D3D_OK, draw.Result);
        ASSERT_EQ(8u, draw.Args.size());
        EXPECT_EQ(D3DPT_TRIANGLELIST, draw.Args[0]);
        EXPECT_EQ(0u, draw.Args[1]);
        EXPECT_EQ(mesh.VertexCount, draw.Args[2]);
        EXPECT_EQ(mesh.FaceCount, draw.Args[3]);
        EXPECT_EQ(D3DFMT_INDEX16, draw.Args[5]);
        EXPECT_EQ(32u, draw.Args[7]);
        ASSERT_EQ(mesh.FaceCount * 3, draw.IndexCount());
        for (size_t i = 0; i < draw.IndexCount(); ++i)
            EXPECT_EQ(mesh.Indices[i], draw.Index(i));
        const T_DeviceState& state = *draw.State;
        EXPECT_EQ(static_cast<DWORD>(TRUE), state.RenderState[D3DRS_ALPHATESTENABLE]);
        EXPECT_EQ(8u, state.RenderState[D3DRS_ALPHAREF]);
        EXPECT_EQ(static_cast<DWORD>(D3DCMP_GREATEREQUAL), state.RenderState[D3DRS_ALPHAFUNC]);
        EXPECT_EQ(0, std::memcmp(&material.Material, &state.Material, sizeof(D3DMATERIAL9)));
        IDirect3DBaseTexture9* expected =
            material.Texture < TEXTURE_NONE ? renderer.Dx.TextureList[material.Texture].Texture : nullptr;
        EXPECT_EQ(expected, state.Texture[0]);
    }
    EXPECT_EQ(polys, renderer.Dx.PolyCount);
}

// The off-screen OpenGL device: a textured quad filling the view, whose texels have alpha 255, 8, 7
// and 0. The alpha test (reference 8, greater-or-equal) keeps the first two and drops the others,
// which leaves the clear colour.
TEST(ModelRender, TexturedQuadWithAlphaTestOnTheGLDevice)
{
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ModelRendererFixture renderer("model_pixels_log.txt", false);
    ASSERT_TRUE(renderer.DeviceReady);
    ASSERT_TRUE(Tga_Write("quad.tga", 2, 2, {0xFFFF0000u, 0x0800FF00u, 0x07FFFF00u, 0x00FFFFFFu}));

    T_ModelSource source;
    source.Materials.resize(1);
    source.Materials[0].Texture = "quad.tga";
    source.Materials[0].Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    source.Meshes.resize(1);
    source.Meshes[0].Vertices = {Vertex(-1, 1, 1, 0, 0), Vertex(1, 1, 1, 1, 0), Vertex(1, -1, 1, 1, 1),
                                 Vertex(-1, -1, 1, 0, 1)};
    source.Meshes[0].Indices = {0, 1, 2, 0, 2, 3};
    source.Bounds = {{-1, -1, 1}, {1, 1, 1}, {0, 0, 1}, 1.5f};
    CQuentaModel model;
    model.Renderer = &renderer.Dx;
    ASSERT_TRUE(LoadBlock(model, source));
    ASSERT_LT(model.Materials[0].Texture, TEXTURE_NONE);

    CDX& dx = renderer.Dx;
    dx.RenderFlag_Set(0, true);
    dx.RenderFlag_Set(1, true);
    dx.ClearColor_Set(0, 0xFF0000FFu);
    dx.Render_Begin();
    dx.RenderFlag_Set(7, false);
    dx.RenderFlag_Set(2, true);
    dx.Projection_SetPerspective(90.0f, 1, 1, 0.1f, 10.0f, 0);
    T_Matrix4x4 view = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    dx.View_Set(view);
    dx.World_Set(0, 0, 0, 0, 0, 0);
    dx.VertexFormat_Set(3);
    // Point sampling keeps each texel's alpha whole, so every quadrant shows one texel.
    dx.D3DDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    dx.D3DDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    EXPECT_TRUE(model.RenderModel());
    dx.Render_End();
    ASSERT_TRUE(dx.Screenshot_Save("model_alpha_test.png"));

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load("model_alpha_test.png", &width, &height, &channels, 3);
    ASSERT_NE(nullptr, pixels);
    ASSERT_EQ(64, width);
    ASSERT_EQ(64, height);
    struct Sample {
        int x, y;
        int r, g, b;
    };
    // Red (alpha 255) and green (alpha 8) stay, yellow (7) and white (0) show the clear colour; points
    // near the quadrant edges as well as at the centres.
    const Sample samples[] = {{16, 16, 255, 0, 0}, {2, 29, 255, 0, 0},  {48, 16, 0, 255, 0}, {61, 2, 0, 255, 0},
                              {16, 48, 0, 0, 255}, {29, 34, 0, 0, 255}, {48, 48, 0, 0, 255}, {34, 61, 0, 0, 255}};
    for (const Sample& s : samples) {
        SCOPED_TRACE(::testing::Message() << s.x << "," << s.y);
        const unsigned char* p = pixels + (size_t(s.y) * width + s.x) * 3;
        EXPECT_NEAR(s.r, p[0], 12);
        EXPECT_NEAR(s.g, p[1], 12);
        EXPECT_NEAR(s.b, p[2], 12);
    }
    stbi_image_free(pixels);
}

TEST(ModelMilkShape, WritesItsLineAndFails)
{
    const char* log = "milkshape_log.txt";
    std::remove(log);
    setenv("MilkShapeLogPath", log, 1);
    EXPECT_STREQ(log, MilkShape_GetLogPath());
    CModelMilkShape model;
    EXPECT_FALSE(model.LoadModel(nullptr, const_cast<char*>("any.ms3d"), 1.0f, nullptr));
    EXPECT_FALSE(model.LoadModel(nullptr, nullptr, 1.0f, nullptr));
    EXPECT_EQ(" start Loading Milkshape Modell... \n start Loading Milkshape Modell... \n", File_ReadAll(log));
    EXPECT_FALSE(model.RenderModel());

    setenv("MilkShapeLogPath", "no/such/folder/log.txt", 1);
    EXPECT_FALSE(model.LoadModel(nullptr, nullptr, 1.0f, nullptr));
    unsetenv("MilkShapeLogPath");
    EXPECT_STREQ("C:/windows/desktop/logbuch.txt", MilkShape_GetLogPath());

    // The block reader stays the base class's: it reads nothing.
    uint8_t bytes[4] = {1, 2, 3, 4};
    FILE* stream = fmemopen(bytes, sizeof(bytes), "rb");
    EXPECT_TRUE(model.LoadDataPart(stream));
    EXPECT_EQ(0, std::ftell(stream));
    std::fclose(stream);
    EXPECT_EQ(0u, model.MeshCount);
}

} // namespace
