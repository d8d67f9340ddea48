// Frames, render flags, vertex formats, draws with PolyCount, texture stages, lights and the sky box.
#include "RendererFixture.h"

#include "formats/ImageWriter.h"
#include "d3d9/VertexFormat.h"
#include "core/Camera.h"
#include "core/Math3D.h"
#include "support/Expect3D.h"

namespace {

const T_Vertex_PD kQuad[4] = {
    {-1, 1, 0, 0xffff0000}, {1, 1, 0, 0xff00ff00}, {-1, -1, 0, 0xff0000ff}, {1, -1, 0, 0xffffffff}};

} // namespace

using Frames = RecordingRenderer;
using Draws = RecordingRenderer;
using States = RecordingRenderer;
using SkyBox = RecordingRenderer;

TEST_F(Frames, BeginClearsWhatTheFlagsAskAndZeroesPolyCount)
{
    const struct {
        bool Colour, Depth;
        DWORD Flags; // 0: no Clear call
    } cases[] = {{true, true, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER},
                 {true, false, D3DCLEAR_TARGET},
                 {false, true, D3DCLEAR_ZBUFFER},
                 {false, false, 0}};
    dx.ClearColor_Set(0, 0xff336699);
    for (const auto& c : cases) {
        Device()->ClearLog();
        dx.RenderFlag_Set(0, c.Colour);
        dx.RenderFlag_Set(1, c.Depth);
        dx.PolyCount = 77;
        dx.Render_Begin();
        EXPECT_EQ(0u, dx.PolyCount);
        EXPECT_EQ(1u, Device()->Count("BeginScene"));
        const T_DeviceCall* clear = Device()->Last("Clear");
        if (c.Flags == 0) {
            EXPECT_EQ(nullptr, clear);
        } else {
            ASSERT_NE(nullptr, clear);
            EXPECT_EQ(c.Flags, clear->Args[2]);
            EXPECT_EQ(0xff336699u, clear->Args[3]);
            EXPECT_EQ(D3D_FloatBits(1.0f), clear->Args[4]);
        }
        dx.Render_End();
        EXPECT_EQ(1u, Device()->Count("EndScene"));
        EXPECT_FALSE(Device()->InScene());
    }
    EXPECT_EQ(4u, Device()->Presents());
}

TEST_F(States, FlagsFillModeAndVertexFormatsSetTheirDeviceStates)
{
    const struct {
        int Flag;
        D3DRENDERSTATETYPE State;
    } flags[] = {{2, D3DRS_ZENABLE}, {7, D3DRS_LIGHTING}, {8, D3DRS_MULTISAMPLEANTIALIAS}};
    for (const auto& f : flags) {
        dx.RenderFlag_Set(f.Flag, false);
        EXPECT_EQ(0u, Device()->RenderState(f.State)) << f.Flag;
        dx.RenderFlag_Set(f.Flag, true);
        EXPECT_EQ(1u, Device()->RenderState(f.State)) << f.Flag;
    }
    dx.FillMode_Set(1);
    EXPECT_EQ(DWORD(D3DFILL_WIREFRAME), Device()->RenderState(D3DRS_FILLMODE));
    dx.FillMode_Set(2);
    EXPECT_EQ(DWORD(D3DFILL_SOLID), Device()->RenderState(D3DRS_FILLMODE));

    const struct {
        int Id;
        DWORD FVF;
        size_t Stride; // of the vertex record the format describes
    } formats[] = {{1, D3DFVF_XYZ | D3DFVF_DIFFUSE, sizeof(T_Vertex_PD)},
                   {3, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, sizeof(T_Vertex_PNT1)},
                   {5, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, sizeof(T_Vertex_PDT1)},
                   {6, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, sizeof(T_Vertex_PNT2)}};
    for (const auto& f : formats) {
        dx.VertexFormat_Set(f.Id);
        EXPECT_EQ(f.FVF, Device()->FVF()) << f.Id;
        T_VertexLayout layout;
        ASSERT_TRUE(VertexLayout_FromFVF(f.FVF, &layout));
        EXPECT_EQ(f.Stride, layout.Stride) << f.Id;
    }
    dx.VertexFormat_Set(2);
    EXPECT_EQ(DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2), Device()->FVF()) << "an unknown id changes nothing";
}

TEST_F(Draws, EachDrawIssuesItsPrimitiveAndCountsItsTriangles)
{
    dx.VertexFormat_Set(1);
    const struct {
        const char* Name;
        void (*Draw)(CDX&);
        D3DPRIMITIVETYPE Type;
        unsigned Primitives, Vertices, Triangles;
    } cases[] = {
        {"points", [](CDX& r) { r.Draw_Points((void*)kQuad, 3, 16); }, D3DPT_POINTLIST, 3, 3, 0},
        {"lines", [](CDX& r) { r.Draw_LineList((void*)kQuad, 2, 16); }, D3DPT_LINELIST, 2, 4, 0},
        {"line", [](CDX& r) { r.Draw_Line((void*)&kQuad[3], (void*)&kQuad[0], 16); }, D3DPT_LINELIST, 1, 2, 0},
        {"fan", [](CDX& r) { r.Draw_TriangleFan((void*)kQuad, 4, 16); }, D3DPT_TRIANGLEFAN, 2, 4, 2},
        {"strip", [](CDX& r) { r.Draw_TriangleStrip((void*)kQuad, 4, 16); }, D3DPT_TRIANGLESTRIP, 2, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Device()->ClearLog();
        dx.PolyCount = 10;
        c.Draw(dx);
        const std::vector<const T_DeviceCall*> draws = Device()->Draws();
        ASSERT_EQ(1u, draws.size());
        EXPECT_EQ("DrawPrimitiveUP", draws[0]->Name);
        EXPECT_EQ(uint64_t(c.Type), draws[0]->Args[0]);
        EXPECT_EQ(uint64_t(c.Primitives), draws[0]->Args[1]);
        ASSERT_EQ(size_t(c.Vertices), draws[0]->VertexCount());
        EXPECT_EQ(10u + c.Triangles, dx.PolyCount);
    }
    // Draw_Line hands the two vertices over in the order given.
    Device()->ClearLog();
    dx.Draw_Line((void*)&kQuad[3], (void*)&kQuad[0], 16);
    const T_DeviceCall* drawn = Device()->Draws()[0];
    EXPECT_EQ(kQuad[3].Color, drawn->Diffuse(0));
    EXPECT_EQ(kQuad[0].Color, drawn->Diffuse(1));
    EXPECT_EQ(kQuad[0].x, drawn->Position(1).x);

    // Too few vertices draw nothing and count nothing.
    Device()->ClearLog();
    dx.PolyCount = 0;
    dx.Draw_TriangleFan((void*)kQuad, 2, 16);
    dx.Draw_TriangleStrip(nullptr, 4, 16);
    dx.Draw_Points((void*)kQuad, 0, 16);
    EXPECT_TRUE(Device()->Draws().empty());
    EXPECT_EQ(0u, dx.PolyCount);
}

TEST_F(States, TextureSetBindsListEntriesAndUnbindsEverythingElse)
{
    const std::string path = Path("one.png");
    ASSERT_TRUE(File_Write(path, Image_Encode(E_ImageFormat::Png, 1, 1, {0xffffffff})));
    const unsigned id = Load(path);
    ASSERT_EQ(0u, id);
    IDirect3DTexture9* texture = dx.TextureList[id].Texture;
    for (int stage : {0, 1}) {
        for (unsigned none : {1u, TEXTURE_NONE, TEXTURE_CLEAR, 0xffffffffu}) {
            dx.Texture_Set(stage, id);
            EXPECT_EQ(texture, Device()->BoundTexture(stage));
            dx.Texture_Set(stage, none);
            EXPECT_EQ(nullptr, Device()->BoundTexture(stage)) << none;
        }
    }
}

TEST_F(States, LightsTakeTheNextIndexUntilResetAndStopAtEight)
{
    T_WorldLight light{};
    light.Light.Type = D3DLIGHT_POINT;
    light.Light.Range = 10.0f;
    light.Light.Attenuation0 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        light.Light.Position = D3DVECTOR{float(i), 0, 0};
        dx.Light_Set(light);
    }
    for (DWORD i = 0; i < 3; ++i) {
        EXPECT_TRUE(Device()->LightEnabled(i));
        EXPECT_EQ(float(i), Device()->Light(i).Position.x);
    }
    EXPECT_FALSE(Device()->LightEnabled(3));
    dx.Lights_Reset();
    for (DWORD i = 0; i < 3; ++i)
        EXPECT_FALSE(Device()->LightEnabled(i));

    for (int i = 0; i < 10; ++i) {
        light.Light.Position = D3DVECTOR{float(10 + i), 0, 0};
        dx.Light_Set(light);
    }
    EXPECT_EQ(10.0f, Device()->Light(0).Position.x) << "after a reset the indices start again at 0";
    for (DWORD i = 0; i < 8; ++i)
        EXPECT_TRUE(Device()->LightEnabled(i));
    EXPECT_EQ(1u, LogLines("more than 8 lights").size());

    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{0.6f, 0.5f, 0.4f, 0.3f};
    material.Power = 7.0f;
    dx.Material_Set(&material);
    EXPECT_EQ(0.5f, Device()->Material().Diffuse.g);
    EXPECT_EQ(7.0f, Device()->Material().Power);
}

TEST_F(SkyBox, DrawsSixFacesTurnedByTheCameraAnglesAndRestoresTheState)
{
    unsigned ids[6];
    for (int i = 0; i < 6; ++i) {
        const std::string path = Path("face" + std::to_string(i) + ".png");
        ASSERT_TRUE(File_Write(path, Image_Encode(E_ImageFormat::Png, 2, 2, std::vector<uint32_t>(4, 0xff000000u | i))));
        ids[i] = Load(path);
    }
    dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
    CCamera camera;
    camera.SetPosition(50, 5, -20);
    camera.Rotation = Vector_Set(0.2f, 1.1f, 0.0f);
    dx.View_Set(camera.GetCameraMatrix());
    dx.World_Set(3, 4, 5, 0, 0, 0);
    dx.VertexFormat_Set(6);
    dx.Texture_Set(0, ids[2]);
    dx.RenderFlag_Set(7, true);
    Device()->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    Device()->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    T_DeviceState before = Device()->State();
    Device()->ClearLog();
    dx.PolyCount = 0;

    dx.SkyBox_Draw(0.2f, 1.1f, 0.0f, ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]);

    const std::vector<const T_DeviceCall*> draws = Device()->Draws();
    ASSERT_EQ(6u, draws.size());
    EXPECT_EQ(12u, dx.PolyCount);
    const T_Matrix4x4 turned = CCamera(camera).GetCameraMatrix();
    const T_Vector3D faceAxis[6] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const T_DeviceState& s = *draws[face]->State;
        EXPECT_EQ(dx.TextureList[ids[face]].Texture, s.Texture[0]);
        EXPECT_EQ(0u, s.RenderState[D3DRS_ZENABLE]);
        EXPECT_EQ(0u, s.RenderState[D3DRS_ZWRITEENABLE]);
        EXPECT_EQ(0u, s.RenderState[D3DRS_LIGHTING]);
        EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), s.SamplerState[0][D3DSAMP_ADDRESSU]);
        EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), s.SamplerState[0][D3DSAMP_ADDRESSV]);
        EXPECT_EQ(DWORD(D3DTTFF_DISABLE), s.StageState[0][D3DTSS_TEXTURETRANSFORMFLAGS]);
        // The view turns as the camera does but stays at the origin.
        const T_Matrix4x4 view = CRenderer::D3D2Matrix(s.Transform[1]);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(turned.m[i], view.m[i], 1e-6f);
        EXPECT_TRUE(Vector_Near({view.m[12], view.m[13], view.m[14]}, {0, 0, 0}));
        // Four corners of the cube on the face's side; the side faces upright (v 0 at the top).
        ASSERT_EQ(4u, draws[face]->VertexCount());
        const float size = std::abs(draws[face]->Position(0).x);
        EXPECT_GT(size, 0.1f / 0.5f) << "clear of the near plane";
        EXPECT_LT(size * std::sqrt(3.0f), 200.0f) << "inside the far plane";
        for (size_t k = 0; k < 4; ++k) {
            const D3DVECTOR p = draws[face]->Position(k);
            EXPECT_TRUE(Vector_Near({std::abs(p.x), std::abs(p.y), std::abs(p.z)}, {size, size, size}));
            EXPECT_NEAR(size, p.x * faceAxis[face].x + p.y * faceAxis[face].y + p.z * faceAxis[face].z, 1e-4f);
            if (face < 4) {
                EXPECT_EQ(k < 2 ? 0.0f : 1.0f, draws[face]->TexCoord(k, 0, 1)) << k;
                EXPECT_EQ(k < 2, p.y > 0) << k;
            }
        }
    }

    const T_DeviceState& after = Device()->State();
    for (unsigned i = 0; i < D3DRS_STATE_COUNT; ++i)
        EXPECT_EQ(before.RenderState[i], after.RenderState[i]) << "render state " << i;
    for (unsigned stage = 0; stage < 2; ++stage)
        for (unsigned t = 0; t < D3DTSS_STATE_COUNT; ++t)
            EXPECT_EQ(before.StageState[stage][t], after.StageState[stage][t]) << stage << " " << t;
    EXPECT_EQ(before.SamplerState[0][D3DSAMP_ADDRESSU], after.SamplerState[0][D3DSAMP_ADDRESSU]);
    EXPECT_EQ(before.Texture[0], after.Texture[0]);
    EXPECT_EQ(before.FVF, after.FVF);
    EXPECT_EQ(0, std::memcmp(&before.Transform, &after.Transform, sizeof(before.Transform)));

    // A face without a texture is left out.
    Device()->ClearLog();
    dx.SkyBox_Draw(0, 0, 0, ids[0], TEXTURE_CLEAR, ids[2], ids[3], TEXTURE_NONE, ids[5]);
    EXPECT_EQ(4u, Device()->Draws().size());
}
