// OpenGL device: pixels against Direct3D 9's fixed-function results.
#include "GLTestContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

TEST_F(GLDeviceTest, VertexColoursIn2D)
{
    Projection_Ortho();
    Quad_Draw(Device.get(), -1, 0, 0, 1, 0.5f, 0xFFFF0000); // top left quadrant
    const T_PDVertex gradient[4] = {{0, 0, 0.5f, 0xFF000000}, {1, 0, 0.5f, 0xFFFFFFFF}, {0, -1, 0.5f, 0xFF000000},
                                    {1, -1, 0.5f, 0xFFFFFFFF}};
    Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, gradient, sizeof(T_PDVertex)); // bottom right, dark to light
    Frame_Read();
    Png_Save("vertex_colours.png");
    EXPECT_TRUE(Colour_Near(Pixel(10, 10), 0xFFFF0000));
    EXPECT_TRUE(Colour_Near(Pixel(50, 10), 0xFF000000));
    EXPECT_TRUE(Colour_Near(Pixel(31, 31), 0xFFFF0000));
    EXPECT_TRUE(Colour_Near(Pixel(32, 32), 0xFF000000)); // gradient starts black at x 0
    // Direct3D 9 samples at whole pixel coordinates: pixel 48 lies at x = 0.5 exactly.
    EXPECT_TRUE(Colour_Near(Pixel(48, 40), Colour_Make(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(32u, Row_Count(10, 0xFFFF0000));
}

namespace {
D3DMATRIX Translation(float x, float y, float z)
{
    D3DMATRIX m = Matrix_Identity();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

D3DCOLOR Argb(int a, int r, int g, int b) { return D3DCOLOR_ARGB(a, r, g, b); }
float Byte(D3DCOLOR c, int shift) { return ((c >> shift) & 0xFF) / 255.0f; }
} // namespace

// Row vectors: p * World * View, translation in _41.._43, rotation rows as Direct3D writes them.
TEST_F(GLDeviceTest, RowVectorMatricesApplyWorldThenView)
{
    Projection_Ortho();
    D3DMATRIX world = Matrix_Identity(); // 90 degrees about z: x goes to y
    world._11 = 0;
    world._12 = 1;
    world._21 = -1;
    world._22 = 0;
    world._41 = -0.5f;
    const D3DMATRIX view = Translation(0, -0.25f, 0);
    Device->SetTransform(D3DTS_WORLD, &world);
    Device->SetTransform(D3DTS_VIEW, &view);
    Quad_Draw(Device.get(), 0.375f, -0.125f, 0.625f, 0.125f, 0.5f, 0xFF00FF00); // around (0.5, 0)
    Frame_Read();
    // (0.5, 0) -> rotated (0, 0.5) -> world (-0.5, 0.5) -> view (-0.5, 0.25): pixel (16, 24).
    EXPECT_TRUE(Colour_Near(Pixel(16, 24), 0xFF00FF00));
    EXPECT_TRUE(Colour_Near(Pixel(24, 16), 0xFF000000)); // where view-then-world would put it
    EXPECT_TRUE(Colour_Near(Pixel(48, 32), 0xFF000000)); // untransformed place
    EXPECT_EQ(8u, Row_Count(24, 0xFF00FF00));             // rotated: 0.25 tall becomes 0.25 wide
}

struct T_PNDVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
};

// Directional light + global ambient + material, vertex colour as material source.
TEST_F(GLDeviceTest, DirectionalLightAmbientAndMaterialSources)
{
    Projection_Ortho();
    // The view turns half way round y: the light and the quad's normal are in world space, so a device
    // that took the light in eye space would light the back.
    D3DMATRIX view = Matrix_Identity();
    view._11 = -1;
    view._33 = -1;
    const float amb = Byte(0x40, 0);
    const struct {
        const char* name;
        DWORD fvf;
        BOOL lighting, colourVertex;
        DWORD ambientSource;
        float lightZ; // light direction z (travels towards -z: lights the quad's front)
        float r, g, b;
    } cases[] = {
        {"material only", D3DFVF_XYZ | D3DFVF_NORMAL, TRUE, TRUE, D3DMCS_MATERIAL, -0.8f, 0.5f * amb + 0.8f * 0.8f,
         amb + 0.4f * 0.8f, 0.5f * amb + 0.2f * 0.8f},
        {"vertex colour as diffuse", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE, TRUE, TRUE, D3DMCS_MATERIAL, -0.8f,
         0.5f * amb, amb + 0.4f * 0.8f, 0.5f * amb + 0.8f * 0.8f},
        {"COLORVERTEX off", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE, TRUE, FALSE, D3DMCS_MATERIAL, -0.8f,
         0.5f * amb + 0.8f * 0.8f, amb + 0.4f * 0.8f, 0.5f * amb + 0.2f * 0.8f},
        {"vertex colour as ambient and diffuse", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE, TRUE, TRUE,
         D3DMCS_COLOR1, -0.8f, 0, 0.4f * amb + 0.4f * 0.8f, 0.8f * amb + 0.8f * 0.8f},
        {"light from behind: ambient only", D3DFVF_XYZ | D3DFVF_NORMAL, TRUE, TRUE, D3DMCS_MATERIAL, 0.8f,
         0.5f * amb, amb, 0.5f * amb},
        {"unlit without vertex colour is white", D3DFVF_XYZ | D3DFVF_NORMAL, FALSE, TRUE, D3DMCS_MATERIAL, -0.8f, 1,
         1, 1},
        {"unlit takes the vertex colour", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE, FALSE, TRUE, D3DMCS_MATERIAL,
         -0.8f, 0, 0.4f, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Device->SetTransform(D3DTS_VIEW, &view);
        Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        Device->SetRenderState(D3DRS_LIGHTING, c.lighting);
        Device->SetRenderState(D3DRS_AMBIENT, 0x00404040);
        Device->SetRenderState(D3DRS_COLORVERTEX, c.colourVertex);
        Device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, c.ambientSource);
        D3DMATERIAL9 material{};
        material.Diffuse = {0.8f, 0.4f, 0.2f, 1.0f};
        material.Ambient = {0.5f, 1.0f, 0.5f, 1.0f};
        Device->SetMaterial(&material);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {0.0f, -0.6f, c.lightZ};
        Device->SetLight(0, &light);
        Device->LightEnable(0, TRUE);
        // World normal +z faces the camera after the view's half turn; the quad sits at eye depth 0.5.
        const D3DCOLOR colour = 0xFF0066CC; // (0, 0.4, 0.8)
        const T_PNDVertex v[4] = {{-1, 1, -0.5f, 0, 0, 1, colour}, {1, 1, -0.5f, 0, 0, 1, colour},
                                  {-1, -1, -0.5f, 0, 0, 1, colour}, {1, -1, -0.5f, 0, 0, 1, colour}};
        Device->SetFVF(c.fvf);
        ASSERT_EQ(D3D_OK, Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(T_PNDVertex)));
        Frame_Read();
        EXPECT_TRUE(Colour_Near(Pixel(32, 32), Colour_Make(c.r, c.g, c.b)));
    }
}

// Linear fog between FOGSTART and FOGEND in view depth, per pixel (table) and per vertex.
TEST_F(GLDeviceTest, LinearFogFollowsViewDepth)
{
    Projection_Perspective(1.5707964f, 1.0f, 100.0f);
    for (DWORD table : {DWORD(TRUE), DWORD(FALSE)}) {
        SCOPED_TRACE(table ? "table fog" : "vertex fog");
        Clear();
        Device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        Device->SetRenderState(D3DRS_FOGTABLEMODE, table ? D3DFOG_LINEAR : D3DFOG_NONE);
        Device->SetRenderState(D3DRS_FOGVERTEXMODE, table ? D3DFOG_NONE : D3DFOG_LINEAR);
        Device->SetRenderState(D3DRS_FOGSTART, D3D_FloatBits(20.0f));
        Device->SetRenderState(D3DRS_FOGEND, D3D_FloatBits(60.0f));
        Device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
        const float depths[3] = {10.0f, 30.0f, 50.0f};
        for (int i = 0; i < 3; ++i) {
            const float z = depths[i], x0 = (-1.0f + i * 2.0f / 3.0f) * z, x1 = (-1.0f + (i + 1) * 2.0f / 3.0f) * z;
            Quad_Draw(Device.get(), x0, -z, x1, z, z, 0xFFFF0000);
        }
        Frame_Read();
        if (table)
            Png_Save("fog.png");
        for (int i = 0; i < 3; ++i) {
            const float f = std::min(1.0f, std::max(0.0f, (60.0f - depths[i]) / 40.0f));
            EXPECT_TRUE(Colour_Near(Pixel(10 + 21 * i, 32), Colour_Make(f, 0, 1 - f))) << "depth " << depths[i];
        }
    }
}

TEST_F(GLDeviceTest, BlendModesAndColourWriteMask)
{
    Projection_Ortho();
    const struct {
        D3DBLEND src, dst;
        D3DBLENDOP op;
        DWORD writeMask;
        D3DCOLOR source, dest;
    } cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0xF, Argb(64, 255, 0, 0), Argb(255, 0, 0, 255)},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, 0xF, Argb(128, 128, 255, 0), Argb(255, 51, 102, 204)},
        {D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xF, Argb(255, 128, 64, 255), Argb(255, 51, 51, 51)},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xF, Argb(255, 128, 64, 0), Argb(255, 64, 64, 64)},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0xF, Argb(255, 25, 51, 0), Argb(255, 128, 128, 128)},
        {D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x1 | 0x4, Argb(255, 255, 255, 255), Argb(255, 0, 100, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "src " << c.src << " dst " << c.dst << " op " << c.op);
        Clear(c.dest);
        Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        Device->SetRenderState(D3DRS_SRCBLEND, c.src);
        Device->SetRenderState(D3DRS_DESTBLEND, c.dst);
        Device->SetRenderState(D3DRS_BLENDOP, c.op);
        Device->SetRenderState(D3DRS_COLORWRITEENABLE, c.writeMask);
        Quad_Draw(Device.get(), -1, -1, 1, 1, 0.5f, c.source);
        Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        Frame_Read();
        float out[3];
        for (int ch = 0; ch < 3; ++ch) {
            const int shift = 16 - 8 * ch;
            const float s[4] = {Byte(c.source, 16), Byte(c.source, 8), Byte(c.source, 0), Byte(c.source, 24)};
            const float d[3] = {Byte(c.dest, 16), Byte(c.dest, 8), Byte(c.dest, 0)};
            auto factor = [&](D3DBLEND b) {
                switch (b) {
                case D3DBLEND_ZERO: return 0.0f;
                case D3DBLEND_ONE: return 1.0f;
                case D3DBLEND_SRCCOLOR: return s[ch];
                case D3DBLEND_INVSRCCOLOR: return 1 - s[ch];
                case D3DBLEND_SRCALPHA: return s[3];
                case D3DBLEND_INVSRCALPHA: return 1 - s[3];
                default: return -1.0f;
                }
            };
            const float a = s[ch] * factor(c.src), b = d[ch] * factor(c.dst);
            float v = c.op == D3DBLENDOP_REVSUBTRACT ? b - a : a + b;
            if (!((c.writeMask >> ch) & 1))
                v = Byte(c.dest, shift);
            out[ch] = v;
        }
        EXPECT_TRUE(Colour_Near(Pixel(32, 32), Colour_Make(out[0], out[1], out[2])));
    }
}

TEST_F(GLDeviceTest, AlphaTestAgainstReference)
{
    Projection_Ortho();
    const struct {
        BOOL enable;
        D3DCMPFUNC func;
        DWORD ref;
        int alpha;
        bool drawn;
    } cases[] = {
        {TRUE, D3DCMP_GREATEREQUAL, 128, 127, false}, {TRUE, D3DCMP_GREATEREQUAL, 128, 128, true},
        {TRUE, D3DCMP_GREATEREQUAL, 128, 200, true},  {TRUE, D3DCMP_LESS, 16, 8, true},
        {TRUE, D3DCMP_LESS, 16, 16, false},           {FALSE, D3DCMP_GREATEREQUAL, 128, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "func " << c.func << " ref " << c.ref << " alpha " << c.alpha);
        Clear();
        Device->SetRenderState(D3DRS_ALPHATESTENABLE, c.enable);
        Device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        Device->SetRenderState(D3DRS_ALPHAREF, c.ref);
        Quad_Draw(Device.get(), -1, -1, 1, 1, 0.5f, Argb(c.alpha, 0, 255, 0));
        Frame_Read();
        EXPECT_TRUE(Colour_Near(Pixel(32, 32), c.drawn ? 0xFF00FF00 : 0xFF000000));
    }
}

namespace {
struct T_PDT2Vertex {
    float x, y, z;
    D3DCOLOR colour;
    float u0, v0, u1, v1;
};
constexpr DWORD FVF_PDT2 = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// A texture of the given texels in one row, sampled by nearest texel.
IDirect3DTexture9* Texture_Row(IDirect3DDevice9* dev, std::initializer_list<uint32_t> texels, DWORD stage)
{
    IDirect3DTexture9* tex = nullptr;
    EXPECT_EQ(D3D_OK, dev->CreateTexture(static_cast<UINT>(texels.size()), 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                         &tex, nullptr));
    D3DLOCKED_RECT rect{};
    tex->LockRect(0, &rect, nullptr, 0);
    std::copy(texels.begin(), texels.end(), static_cast<uint32_t*>(rect.pBits));
    tex->UnlockRect(0);
    dev->SetTexture(stage, tex);
    dev->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    dev->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    tex->Release(); // the device holds it while bound
    return tex;
}

// 2x2 texels: red, green / blue, white.
void Texture_Quads(IDirect3DDevice9* dev)
{
    IDirect3DTexture9* tex = nullptr;
    EXPECT_EQ(D3D_OK, dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr));
    D3DLOCKED_RECT rect{};
    tex->LockRect(0, &rect, nullptr, 0);
    auto* texels = static_cast<uint32_t*>(rect.pBits);
    texels[0] = 0xFFFF0000;
    texels[1] = 0xFF00FF00;
    texels[2] = 0xFF0000FF;
    texels[3] = 0xFFFFFFFF;
    tex->UnlockRect(0);
    dev->SetTexture(0, tex);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    tex->Release();
}

// A full-screen strip: set 0 runs u 0..1 left to right, set 1 holds (u1, 0.5) everywhere.
void Strip_Draw(IDirect3DDevice9* dev, D3DCOLOR colour, float u1)
{
    const T_PDT2Vertex v[4] = {{-1, 1, 0.5f, colour, 0, 0.5f, u1, 0.5f},
                               {1, 1, 0.5f, colour, 1, 0.5f, u1, 0.5f},
                               {-1, -1, 0.5f, colour, 0, 0.5f, u1, 0.5f},
                               {1, -1, 0.5f, colour, 1, 0.5f, u1, 0.5f}};
    dev->SetFVF(FVF_PDT2);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(T_PDT2Vertex));
}
} // namespace

TEST_F(GLDeviceTest, TextureStageCascade)
{
    Projection_Ortho();
    const D3DCOLOR diffuse = Argb(255, 128, 128, 255);
    const struct {
        const char* name;
        void (*setup)(IDirect3DDevice9*);
        uint32_t expected;
    } cases[] = {
        {"stage 0 MODULATE texture by diffuse",
         [](IDirect3DDevice9* d) { Texture_Row(d, {0x80FF8040}, 0); }, Colour_Make(1.0f * 0.502f, 0.502f * 0.502f, 0.251f * 1.0f)},
        {"stage 0 SELECTARG1 texture",
         [](IDirect3DDevice9* d) {
             Texture_Row(d, {0x80FF8040}, 0);
             d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         },
         0xFFFF8040},
        {"COMPLEMENT", [](IDirect3DDevice9* d) {
             Texture_Row(d, {0x80FF8040}, 0);
             d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
             d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
         },
         0xFF007FBF},
        {"stage without texture passes the diffuse colour", [](IDirect3DDevice9*) {}, 0xFF8080FF},
        {"ADDSIGNED with the alpha of stage 1's texture at the second coordinate set",
         [](IDirect3DDevice9* d) {
             Texture_Row(d, {0x80FF8040}, 0);
             d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
             // Set 1 reads the left texel (alpha 0.75); set 0 would read the right one (alpha 0.25).
             Texture_Row(d, {0xC0000000, 0x40000000}, 1);
             d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
             d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
             d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
             d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
         },
         Colour_Make(1.0f, 0.502f + 0.251f, 0.251f + 0.251f)},
        {"stage 1 without texture passes stage 0 on; DISABLE on stage 2 ends the cascade",
         [](IDirect3DDevice9* d) {
             Texture_Row(d, {0x80FF8040}, 0);
             d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
             d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
             d->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
             d->SetTextureStageState(3, D3DTSS_COLORARG1, D3DTA_TFACTOR);
             d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
         },
         0xFFFF8040},
        {"TFACTOR", [](IDirect3DDevice9* d) {
             d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
             d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
             d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF20C040);
         },
         0xFF20C040},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device.reset(); // one device per context at a time
        Device = std::make_unique<CGLDevice>(SIZE, SIZE, 1); // fresh stage states
        Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        Projection_Ortho();
        Clear();
        c.setup(Device.get());
        Strip_Draw(Device.get(), diffuse, 0.25f);
        Frame_Read();
        EXPECT_TRUE(Colour_Near(Pixel(8, 32), c.expected));
        EXPECT_TRUE(Colour_Near(Pixel(56, 32), c.expected));
    }
}

TEST_F(GLDeviceTest, VertexAlphaSurvivesAStageWithoutTexture)
{
    Projection_Ortho();
    Clear(0xFF0000FF);
    Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Device->SetTexture(0, nullptr); // default stage 0: alpha SELECTARG1(TEXTURE)
    Quad_Draw(Device.get(), -1, -1, 1, 1, 0.5f, Argb(128, 255, 0, 0));
    Frame_Read();
    EXPECT_TRUE(Colour_Near(Pixel(32, 32), Colour_Make(0.502f, 0, 0.498f)));
}

// D3DTTFF_COUNT2: (u, v, 1) times the matrix, so the offset is in the third row.
TEST_F(GLDeviceTest, TwoDimensionalTextureTransformTakesOffsetFromThirdRow)
{
    const struct {
        const char* name;
        int row, column;
        float value;
        DWORD flags;
        uint32_t atLeft; // pixel 4: u about 0.07 untransformed
    } cases[] = {
        {"identity", 0, 0, 1.0f, D3DTTFF_COUNT2, 0xFFFF0000},
        {"u offset in _31", 2, 0, 0.25f, D3DTTFF_COUNT2, 0xFF00FF00},
        {"_41 is not used by 2D coordinates", 3, 0, 0.25f, D3DTTFF_COUNT2, 0xFFFF0000},
        {"u scaled by _11", 0, 0, 4.0f, D3DTTFF_COUNT2, 0xFF00FF00},
        {"transform disabled", 2, 0, 0.5f, D3DTTFF_DISABLE, 0xFFFF0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Projection_Ortho();
        Clear();
        Texture_Row(Device.get(), {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, 0);
        Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        D3DMATRIX m = Matrix_Identity();
        m.m[c.row][c.column] = c.value;
        Device->SetTransform(D3DTS_TEXTURE0, &m);
        Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
        Strip_Draw(Device.get(), 0xFFFFFFFF, 0);
        Frame_Read();
        EXPECT_TRUE(Colour_Near(Pixel(4, 32), c.atLeft));
    }
}

TEST_F(GLDeviceTest, CullModesWithClockwiseFrontFaces)
{
    Projection_Ortho();
    // Left: clockwise on screen (top left, top right, bottom left). Right: counter-clockwise.
    const T_PDVertex cw[3] = {{-1, 1, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000}, {-1, -1, 0.5f, 0xFFFF0000}};
    const T_PDVertex ccw[3] = {{0, 1, 0.5f, 0xFF00FF00}, {0, -1, 0.5f, 0xFF00FF00}, {1, 1, 0.5f, 0xFF00FF00}};
    const struct {
        D3DCULL mode;
        bool clockwiseShown, counterShown;
    } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cull mode " << c.mode);
        Clear();
        Device->SetRenderState(D3DRS_CULLMODE, c.mode);
        Device->SetFVF(FVF_PD);
        Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(T_PDVertex));
        Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(T_PDVertex));
        Frame_Read();
        EXPECT_TRUE(Colour_Near(Pixel(8, 8), c.clockwiseShown ? 0xFFFF0000 : 0xFF000000));
        EXPECT_TRUE(Colour_Near(Pixel(40, 8), c.counterShown ? 0xFF00FF00 : 0xFF000000));
    }
}

// Sprite size: POINTSIZE pixels without scaling; viewportHeight * size * sqrt(1 / (A + B d + C d^2)) with
// it, clamped to POINTSIZE_MIN..MAX pixels. Texture coordinates run 0..1 from the sprite's top left.
TEST_F(GLDeviceTest, PointSpriteSizeAndCoordinates)
{
    const struct {
        const char* name;
        BOOL scale;
        float size, a, c, max, depth;
        unsigned pixels;
    } cases[] = {
        {"unscaled: pixels", FALSE, 10.0f, 1, 0, 64, 2.0f, 10},
        {"unscaled, clamped to POINTSIZE_MAX", FALSE, 10.0f, 1, 0, 6, 2.0f, 6},
        {"scaled, C: shrinks with distance 2", TRUE, 0.25f, 0, 1, 64, 2.0f, 8},
        {"scaled, C: shrinks with distance 4", TRUE, 0.25f, 0, 1, 64, 4.0f, 4},
        {"scaled, A: viewport height times size", TRUE, 0.25f, 1, 0, 64, 4.0f, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Projection_Perspective(1.5707964f, 1.0f, 10.0f);
        Texture_Quads(Device.get());
        Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
        Device->SetRenderState(D3DRS_POINTSCALEENABLE, c.scale);
        Device->SetRenderState(D3DRS_POINTSIZE, D3D_FloatBits(c.size));
        Device->SetRenderState(D3DRS_POINTSIZE_MIN, D3D_FloatBits(0.0001f));
        Device->SetRenderState(D3DRS_POINTSIZE_MAX, D3D_FloatBits(c.max));
        Device->SetRenderState(D3DRS_POINTSCALE_A, D3D_FloatBits(c.a));
        Device->SetRenderState(D3DRS_POINTSCALE_B, D3D_FloatBits(0.0f));
        Device->SetRenderState(D3DRS_POINTSCALE_C, D3D_FloatBits(c.c));
        const T_PDVertex point = {0, 0, c.depth, 0xFFFFFFFF};
        Device->SetFVF(FVF_PD);
        ASSERT_EQ(D3D_OK, Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)));
        Frame_Read();
        // Pixel centres sit on whole coordinates: a sprite of n pixels at pixel 32 covers 32 - n/2 .. 32 + n/2 - 1.
        const unsigned top = 32 - c.pixels / 4, bottom = 32 + c.pixels / 4;
        EXPECT_EQ(c.pixels, Row_Count(top, 0xFFFF0000) + Row_Count(top, 0xFF00FF00));
        EXPECT_EQ(c.pixels, Column_Count(top, 0xFFFF0000) + Column_Count(top, 0xFF0000FF));
        EXPECT_TRUE(Colour_Near(Pixel(top, top), 0xFFFF0000)); // top left texel at the sprite's top left
        EXPECT_TRUE(Colour_Near(Pixel(bottom, top), 0xFF00FF00));
        EXPECT_TRUE(Colour_Near(Pixel(top, bottom), 0xFF0000FF));
        EXPECT_TRUE(Colour_Near(Pixel(bottom, bottom), 0xFFFFFFFF));
        EXPECT_FALSE(Colour_Near(Pixel(32 - c.pixels / 2, 32 - c.pixels / 2), 0xFF000000)); // corner covered
        EXPECT_TRUE(Colour_Near(Pixel(32 - c.pixels / 2 - 1, 32), 0xFF000000));
        EXPECT_TRUE(Colour_Near(Pixel(32, 32 - c.pixels / 2 - 1), 0xFF000000));
    }
    // With sprites still on, triangles keep their own texture coordinates.
    Clear();
    Projection_Ortho();
    Texture_Row(Device.get(), {0xFFFF0000, 0xFF00FF00}, 0);
    Strip_Draw(Device.get(), 0xFFFFFFFF, 0); // u 0..1 across: left half red, right half green
    Frame_Read();
    EXPECT_TRUE(Colour_Near(Pixel(8, 8), 0xFFFF0000));
    EXPECT_TRUE(Colour_Near(Pixel(56, 8), 0xFF00FF00));
}

// POINTSIZE_MAX starts where Direct3D 9 runtimes start it, at the largest point the device draws: a
// sprite larger than the documented 64 is not cut to 64 unless the caller asks.
TEST_F(GLDeviceTest, PointSizeMaxStartsAtTheLargestPoint)
{
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    DWORD max = 0;
    ASSERT_EQ(D3D_OK, Device->GetRenderState(D3DRS_POINTSIZE_MAX, &max));
    EXPECT_EQ(range[1], D3D_BitsFloat(max));

    // A 100-pixel sprite centred on the left edge covers columns 0..49 (less where GL draws less).
    const unsigned half = static_cast<unsigned>(std::min(100.0f, range[1])) / 2;
    Clear();
    Projection_Perspective(1.5707964f, 1.0f, 10.0f);
    Texture_Quads(Device.get());
    Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    Device->SetRenderState(D3DRS_POINTSIZE, D3D_FloatBits(100.0f));
    const T_PDVertex point = {-2.0f, 0, 2.0f, 0xFFFFFFFF};
    Device->SetFVF(FVF_PD);
    ASSERT_EQ(D3D_OK, Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)));
    Frame_Read();
    EXPECT_FALSE(Colour_Near(Pixel(half - 1, 32), 0xFF000000));
    EXPECT_TRUE(Colour_Near(Pixel(half + 1, 32), 0xFF000000));
}

// Clip planes are world-space: they stay put in the world when the view moves after SetClipPlane.
TEST_F(GLDeviceTest, UserClipPlanesInWorldSpace)
{
    Projection_Ortho();
    const float keepRight[4] = {1, 0, 0, 0.01f}; // world x >= -0.01 (edges clear of pixel centres)
    const float keepBelow[4] = {0, -1, 0, 0.52f}; // world y <= 0.52
    Device->SetClipPlane(0, keepRight);
    Device->SetClipPlane(1, keepBelow);
    const struct {
        float viewX;
        DWORD enable;
        unsigned firstDrawn; // column where drawing starts on row 40
        unsigned rowsDrawn;  // on column 60
    } cases[] = {
        {0.5f, D3DCLIPPLANE0, 48, 64}, // world x -0.01 sits at eye x 0.49: pixel 47.84
        {-0.5f, D3DCLIPPLANE0, 16, 64},
        {-0.5f, D3DCLIPPLANE0 | D3DCLIPPLANE1, 16, 48},
        {0.5f, 0, 0, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "view x " << c.viewX << " planes " << c.enable);
        Clear();
        const D3DMATRIX view = Translation(c.viewX, 0, 0);
        Device->SetTransform(D3DTS_VIEW, &view);
        Device->SetRenderState(D3DRS_CLIPPLANEENABLE, c.enable);
        Quad_Draw(Device.get(), -3, -3, 3, 3, 0.5f, 0xFFFFFFFF);
        Frame_Read();
        EXPECT_EQ(64 - c.firstDrawn, Row_Count(40, 0xFFFFFFFF));
        if (c.firstDrawn > 0) {
            EXPECT_TRUE(Colour_Near(Pixel(c.firstDrawn - 1, 40), 0xFF000000));
        }
        EXPECT_EQ(c.rowsDrawn, Column_Count(60, 0xFFFFFFFF));
    }
}

TEST_F(GLDeviceTest, DepthTestAndDepthWrites)
{
    Projection_Ortho();
    const struct {
        BOOL zenable;
        BOOL nearWrites;
        D3DCMPFUNC farFunc;
        uint32_t expected; // red near quad first, then green far quad
    } cases[] = {
        {TRUE, TRUE, D3DCMP_LESSEQUAL, 0xFFFF0000}, {TRUE, TRUE, D3DCMP_GREATER, 0xFF00FF00},
        {TRUE, FALSE, D3DCMP_LESSEQUAL, 0xFF00FF00}, {FALSE, TRUE, D3DCMP_LESSEQUAL, 0xFF00FF00},
        {TRUE, TRUE, D3DCMP_NEVER, 0xFFFF0000},     {TRUE, TRUE, D3DCMP_ALWAYS, 0xFF00FF00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zenable " << c.zenable << " writes " << c.nearWrites << " func " << c.farFunc);
        Clear();
        Device->SetRenderState(D3DRS_ZENABLE, c.zenable);
        Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        Device->SetRenderState(D3DRS_ZWRITEENABLE, c.nearWrites);
        Quad_Draw(Device.get(), -1, -1, 1, 1, 0.3f, 0xFFFF0000);
        Device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        Device->SetRenderState(D3DRS_ZFUNC, c.farFunc);
        Quad_Draw(Device.get(), -1, -1, 1, 1, 0.6f, 0xFF00FF00);
        Frame_Read();
        EXPECT_TRUE(Colour_Near(Pixel(32, 32), c.expected));
    }
}

// One marking quad over a cleared stencil, then the stencil read back by two probes: the left half
// drawn where the stencil equals the expected value, the right half where it equals that value ^ 1.
TEST_F(GLDeviceTest, StencilFunctionsOperationsAndMasks)
{
    Projection_Ortho();
    const struct {
        DWORD clear;
        BOOL enable;
        D3DCMPFUNC func;
        DWORD ref, mask, writeMask;
        bool depthFails; // ZFUNC NEVER for the marking quad
        BOOL zenable;
        D3DSTENCILOP fail, zfail, pass;
        DWORD expected;
        bool drawn; // the marking quad's colour passed both tests
    } cases[] = {
        {0, TRUE, D3DCMP_ALWAYS, 1, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_REPLACE, 1, true},
        {5, TRUE, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCRSAT, 6, true},
        {255, TRUE, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCRSAT, 255, true},
        {255, TRUE, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCR, 0, true},
        {0, TRUE, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_DECRSAT, 0, true},
        {0, TRUE, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR, 255, true},
        {0x0F, TRUE, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_INVERT, 0xF0, true},
        {7, TRUE, D3DCMP_ALWAYS, 0, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, 0, true},
        // The test compares (ref & mask) with (stencil & mask); a failed one runs the fail operation.
        {3, TRUE, D3DCMP_NEVER, 9, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_REPLACE, D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, 9, false},
        {3, TRUE, D3DCMP_LESS, 2, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_ZERO, D3DSTENCILOP_KEEP, D3DSTENCILOP_REPLACE, 2, true},
        {3, TRUE, D3DCMP_GREATER, 2, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_INCRSAT, D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, 4, false},
        {0x23, TRUE, D3DCMP_EQUAL, 0x13, 0x0F, 0xFF, false, TRUE, D3DSTENCILOP_ZERO, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCRSAT, 0x24, true},
        {0x23, TRUE, D3DCMP_NOTEQUAL, 0x13, 0x0F, 0xFF, false, TRUE, D3DSTENCILOP_ZERO, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCRSAT, 0, false},
        // The depth test decides between zfail and pass; without depth test every pixel passes it.
        {3, TRUE, D3DCMP_ALWAYS, 8, 0xFF, 0xFF, true, TRUE, D3DSTENCILOP_KEEP, D3DSTENCILOP_REPLACE, D3DSTENCILOP_ZERO, 8, false},
        {3, TRUE, D3DCMP_ALWAYS, 8, 0xFF, 0xFF, true, FALSE, D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, D3DSTENCILOP_REPLACE, 8, true},
        // Only the write mask's bits change; with the test off nothing does.
        {0xA0, TRUE, D3DCMP_ALWAYS, 0x0F, 0xFF, 0x03, false, TRUE, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_REPLACE, 0xA3, true},
        {3, FALSE, D3DCMP_ALWAYS, 9, 0xFF, 0xFF, false, TRUE, D3DSTENCILOP_REPLACE, D3DSTENCILOP_REPLACE, D3DSTENCILOP_REPLACE, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "clear " << c.clear << " func " << c.func << " ref " << c.ref << " ops "
                                        << c.fail << "/" << c.zfail << "/" << c.pass);
        // A Direct3D clear ignores the write mask.
        Device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        Device->SetRenderState(D3DRS_STENCILWRITEMASK, 0);
        Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, c.clear);

        Device->SetRenderState(D3DRS_STENCILENABLE, c.enable);
        Device->SetRenderState(D3DRS_STENCILFUNC, c.func);
        Device->SetRenderState(D3DRS_STENCILREF, c.ref);
        Device->SetRenderState(D3DRS_STENCILMASK, c.mask);
        Device->SetRenderState(D3DRS_STENCILWRITEMASK, c.writeMask);
        Device->SetRenderState(D3DRS_STENCILFAIL, c.fail);
        Device->SetRenderState(D3DRS_STENCILZFAIL, c.zfail);
        Device->SetRenderState(D3DRS_STENCILPASS, c.pass);
        Device->SetRenderState(D3DRS_ZENABLE, c.zenable);
        Device->SetRenderState(D3DRS_ZFUNC, c.depthFails ? D3DCMP_NEVER : D3DCMP_LESSEQUAL);
        Quad_Draw(Device.get(), -1, -1, 1, 1, 0.5f, 0xFF0000FF);

        Device->SetRenderState(D3DRS_ZENABLE, FALSE);
        Device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        Device->SetRenderState(D3DRS_STENCILMASK, 0xFF);
        Device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFF);
        Device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        Device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        Device->SetRenderState(D3DRS_STENCILREF, c.expected);
        Quad_Draw(Device.get(), -1, -1, 0, 1, 0.5f, 0xFF00FF00);
        Device->SetRenderState(D3DRS_STENCILREF, c.expected ^ 1);
        Quad_Draw(Device.get(), 0, -1, 1, 1, 0.5f, 0xFFFF0000);
        Device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        Device->SetRenderState(D3DRS_ZENABLE, TRUE);
        Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        Frame_Read();
        EXPECT_TRUE(Colour_Near(Pixel(16, 32), 0xFF00FF00)) << "stencil is not " << c.expected;
        EXPECT_TRUE(Colour_Near(Pixel(48, 32), c.drawn ? 0xFF0000FF : 0xFF000000)) << "stencil is " << (c.expected ^ 1);
    }
}

// A Direct3D projection maps view depth near..far to 0..1: geometry just beyond near and just before far is
// drawn, geometry before near or beyond far is clipped, and depth ordering holds near the far plane.
TEST_F(GLDeviceTest, DepthRangeZeroToOne)
{
    const struct {
        float depth;
        bool drawn;
    } cases[] = {{0.95f, false}, {1.02f, true}, {9.95f, true}, {10.05f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "view depth " << c.depth);
        Clear();
        Projection_Perspective(1.5707964f, 1.0f, 10.0f);
        Quad_Draw(Device.get(), -c.depth, -c.depth, c.depth, c.depth, c.depth, 0xFFFFFFFF);
        Frame_Read();
        EXPECT_TRUE(Colour_Near(Pixel(32, 32), c.drawn ? 0xFFFFFFFF : 0xFF000000));
    }
    Clear();
    Quad_Draw(Device.get(), -9, -9, 9, 9, 9.0f, 0xFFFF0000);
    Quad_Draw(Device.get(), -9.5f, -9.5f, 9.5f, 9.5f, 9.5f, 0xFF00FF00); // behind: hidden
    Frame_Read();
    EXPECT_TRUE(Colour_Near(Pixel(32, 32), 0xFFFF0000));
}

TEST_F(GLDeviceTest, BufferDrawsWithStartAndBaseVertex)
{
    Projection_Ortho();
    // Vertices 0..3: a left quad (red), 4..7: a right quad (green), as strips.
    const T_PDVertex v[8] = {{-1, 1, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000},  {-1, 0, 0.5f, 0xFFFF0000},
                             {0, 0, 0.5f, 0xFFFF0000},  {0, 0, 0.5f, 0xFF00FF00},  {1, 0, 0.5f, 0xFF00FF00},
                             {0, -1, 0.5f, 0xFF00FF00}, {1, -1, 0.5f, 0xFF00FF00}};
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(D3D_OK, Device->CreateVertexBuffer(sizeof(v), D3DUSAGE_WRITEONLY, FVF_PD, D3DPOOL_DEFAULT, &vb, nullptr));
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, v, sizeof(v));
    vb->Unlock();
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(D3D_OK, Device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr));
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, idx, sizeof(idx));
    ib->Unlock();
    Device->SetFVF(FVF_PD);
    Device->SetStreamSource(0, vb, 0, sizeof(T_PDVertex));
    Device->SetIndices(ib);
    vb->Release();
    ib->Release();

    ASSERT_EQ(D3D_OK, Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2));                // the green quad
    ASSERT_EQ(D3D_OK, Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2)); // the red quad
    Frame_Read();
    EXPECT_TRUE(Colour_Near(Pixel(16, 16), 0xFFFF0000));
    EXPECT_TRUE(Colour_Near(Pixel(48, 48), 0xFF00FF00));
    EXPECT_TRUE(Colour_Near(Pixel(48, 16), 0xFF000000));

    // Re-lock part of the buffer: the red quad turns blue; base vertex 4 draws the green one by indices.
    Clear();
    ASSERT_EQ(D3D_OK, vb->Lock(0, 4 * sizeof(T_PDVertex), &p, 0));
    for (int i = 0; i < 4; ++i)
        static_cast<T_PDVertex*>(p)[i].colour = 0xFF0000FF;
    vb->Unlock();
    ASSERT_EQ(D3D_OK, Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));
    ASSERT_EQ(D3D_OK, Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2));
    EXPECT_EQ(D3DERR_INVALIDCALL, Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 5, 0, 4, 0, 2)); // past the end
    Frame_Read();
    EXPECT_TRUE(Colour_Near(Pixel(16, 16), 0xFF0000FF));
    EXPECT_TRUE(Colour_Near(Pixel(48, 48), 0xFF00FF00));
}

// A draw before any SetFVF has no vertex layout: it is refused, not reported as drawn, and said once.
TEST_F(GLDeviceTest, DrawWithoutVertexFormatIsRefusedOnce)
{
    Projection_Ortho();
    const T_PDVertex quad[4] = {{-1, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0xFFFF0000}, {-1, -1, 0.5f, 0xFFFF0000},
                                {1, -1, 0.5f, 0xFFFF0000}};
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(D3D_OK, Device->CreateVertexBuffer(sizeof(quad), 0, FVF_PD, D3DPOOL_DEFAULT, &vb, nullptr));
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(D3D_OK, Device->CreateIndexBuffer(sizeof(idx), 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr));
    Device->SetStreamSource(0, vb, 0, sizeof(T_PDVertex));
    Device->SetIndices(ib);
    vb->Release();
    ib->Release();
    ASSERT_EQ(D3D_OK, Device->SetFVF(0));

    testing::internal::CaptureStderr();
    EXPECT_EQ(D3DERR_INVALIDCALL, Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    EXPECT_EQ(D3DERR_INVALIDCALL, Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));
    EXPECT_EQ(D3DERR_INVALIDCALL, Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(T_PDVertex)));
    EXPECT_EQ(D3DERR_INVALIDCALL, Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX16,
                                                                 quad, sizeof(T_PDVertex)));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_NE(std::string::npos, log.find("vertex format 0x0")) << log;
    Frame_Read();
    EXPECT_TRUE(Colour_Near(Pixel(32, 32), 0xFF000000));
}

TEST_F(GLDeviceTest, UnchangedStateIssuesNoGLCalls)
{
    Projection_Ortho();
    Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Quad_Draw(Device.get(), -1, -1, 1, 1, 0.5f, 0xFFFF0000);
    const unsigned before = Device->GLCallCount();
    Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    const D3DMATRIX identity = Matrix_Identity();
    Device->SetTransform(D3DTS_WORLD, &identity);
    Quad_Draw(Device.get(), -1, -1, 1, 1, 0.5f, 0xFFFF0000);
    EXPECT_EQ(before, Device->GLCallCount());

    // A real change still reaches GL, and setting it back costs a call again.
    Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    Quad_Draw(Device.get(), -1, -1, 1, 1, 0.5f, 0xFFFF0000);
    const unsigned changed = Device->GLCallCount();
    EXPECT_GT(changed, before);
    Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE); // back to what GL has: nothing to do
    Quad_Draw(Device.get(), -1, -1, 1, 1, 0.5f, 0xFFFF0000);
    EXPECT_EQ(changed, Device->GLCallCount());
}

// ReadPixels gives the frame being drawn until the first Present, then the presented one; multisampled
// frames are resolved.
TEST_F(GLDeviceTest, MultisampledFramePresentsAndReadsBack)
{
    Device.reset();
    Device = std::make_unique<CGLDevice>(SIZE, SIZE, 4);
    ASSERT_TRUE(Device->IsValid());
    EXPECT_EQ(4u, Device->Samples());
    Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    Projection_Ortho();
    Clear(0xFF000000);
    Quad_Draw(Device.get(), -1, -1, 0, 1, 0.5f, 0xFFFF0000); // left half
    std::vector<uint32_t> pixels(SIZE * SIZE);
    ASSERT_TRUE(Device->ReadPixels(pixels.data()));
    EXPECT_TRUE(Colour_Near(pixels[32 * SIZE + 10], 0xFFFF0000));
    EXPECT_TRUE(Colour_Near(pixels[32 * SIZE + 50], 0xFF000000));

    int presents = 0;
    Device->SetPresentCallback([](void* user) { ++*static_cast<int*>(user); }, &presents);
    Device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(1, presents);
    Clear(0xFF00FF00); // the next frame, not presented yet
    ASSERT_TRUE(Device->ReadPixels(pixels.data()));
    EXPECT_TRUE(Colour_Near(pixels[32 * SIZE + 10], 0xFFFF0000));
    EXPECT_TRUE(Colour_Near(pixels[32 * SIZE + 50], 0xFF000000));
    EXPECT_FALSE(Device->ReadPixels(nullptr));
}

// A full mipmap chain (levels 0) follows level 0: a one-texel checkerboard shrunk 16 times averages to grey
// with mipmapping and stays black or white without it.
TEST_F(GLDeviceTest, MipmapChainFollowsLevelZero)
{
    for (DWORD mipFilter : {DWORD(D3DTEXF_LINEAR), DWORD(D3DTEXF_NONE)}) {
        SCOPED_TRACE(testing::Message() << "mip filter " << mipFilter);
        Clear();
        Projection_Ortho();
        IDirect3DTexture9* tex = nullptr;
        ASSERT_EQ(D3D_OK, Device->CreateTexture(64, 64, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr));
        EXPECT_EQ(7u, tex->GetLevelCount());
        D3DLOCKED_RECT rect{};
        ASSERT_EQ(D3D_OK, tex->LockRect(0, &rect, nullptr, 0));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                static_cast<uint32_t*>(rect.pBits)[y * 64 + x] = ((x + y) & 1) ? 0x00FFFFFF : 0x00000000;
        tex->UnlockRect(0);
        Device->SetTexture(0, tex);
        tex->Release();
        Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        Device->SetSamplerState(0, D3DSAMP_MIPFILTER, mipFilter);
        Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        // 64 texels onto 4 pixels; X8R8G8B8 samples alpha as 1, so ALPHAOP TEXTURE keeps the quad opaque.
        const T_PDT2Vertex v[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0},
                                   {-0.875f, 1, 0.5f, 0xFFFFFFFF, 1, 0, 0, 0},
                                   {-1, 0.875f, 0.5f, 0xFFFFFFFF, 0, 1, 0, 0},
                                   {-0.875f, 0.875f, 0.5f, 0xFFFFFFFF, 1, 1, 0, 0}};
        Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        Device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        Device->SetRenderState(D3DRS_ALPHAREF, 255);
        Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        Device->SetFVF(FVF_PDT2);
        Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(T_PDT2Vertex));
        Frame_Read();
        const uint32_t p = Pixel(1, 1);
        if (mipFilter == D3DTEXF_LINEAR)
            EXPECT_TRUE(Colour_Near(p, Colour_Make(0.5f, 0.5f, 0.5f)));
        else
            EXPECT_TRUE(Colour_Near(p, 0xFF000000) || Colour_Near(p, 0xFFFFFFFF)) << std::hex << p;
    }
}

// XYZRHW vertices are pixels of the render target (centres on whole coordinates), drawn unlit.
TEST_F(GLDeviceTest, PretransformedVerticesArePixels)
{
    struct T_ScreenVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    const D3DCOLOR c = 0xFF00FFFF;
    // Pixels 10..19 across, 40..47 down.
    const T_ScreenVertex v[4] = {{9.5f, 39.5f, 0.5f, 1, c}, {19.5f, 39.5f, 0.5f, 1, c}, {9.5f, 47.5f, 0.5f, 1, c},
                                 {19.5f, 47.5f, 0.5f, 1, c}};
    Device->SetRenderState(D3DRS_LIGHTING, TRUE); // not applied to transformed vertices
    Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    ASSERT_EQ(D3D_OK, Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(T_ScreenVertex)));
    Frame_Read();
    EXPECT_EQ(10u, Row_Count(43, c));
    EXPECT_EQ(8u, Column_Count(15, c));
    EXPECT_TRUE(Colour_Near(Pixel(10, 40), c));
    EXPECT_TRUE(Colour_Near(Pixel(19, 47), c));
}

TEST_F(GLDeviceTest, WireframeDrawsEdgesOnly)
{
    Projection_Ortho();
    Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    Quad_Draw(Device.get(), -0.51f, -0.51f, 0.51f, 0.51f, 0.5f, 0xFFFFFFFF);
    Frame_Read();
    EXPECT_TRUE(Colour_Near(Pixel(20, 32), 0xFF000000)); // inside, off the diagonal
    EXPECT_GT(Column_Count(16, 0xFFFFFFFF), 20u);        // the left edge
    Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    Clear();
    Quad_Draw(Device.get(), -0.51f, -0.51f, 0.51f, 0.51f, 0.5f, 0xFFFFFFFF);
    Frame_Read();
    EXPECT_TRUE(Colour_Near(Pixel(20, 32), 0xFFFFFFFF));
}

namespace {
struct T_PSizeVertex {
    float x, y, z;
    float size;
    D3DCOLOR colour;
};

void Point_Draw(IDirect3DDevice9* dev, DWORD fvf, const void* vertex, UINT stride)
{
    dev->SetFVF(fvf);
    ASSERT_EQ(D3D_OK, dev->DrawPrimitiveUP(D3DPT_POINTLIST, 1, vertex, stride));
}
} // namespace

// Direct3D sizes a scaled point as viewportHeight * size * sqrt(1 / (A + B d + C d^2)) with d the full
// eye distance; the size comes from the vertex where it carries one; size 0 draws nothing.
TEST_F(GLDeviceTest, PointSizeFromFullEyeDistanceVertexAndZero)
{
    Projection_Perspective(1.5707964f, 1.0f, 10.0f);
    Device->SetRenderState(D3DRS_POINTSIZE_MIN, D3D_FloatBits(0.0f));
    // (2.4, 0, 3.2) lies 4 from the eye (3.2 deep): 64 * 1.1 * sqrt(1 / 21) = 15.4 pixels, centred on pixel 56
    // (eye depth alone would give 18.5).
    Device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    Device->SetRenderState(D3DRS_POINTSIZE, D3D_FloatBits(1.1f));
    for (D3DRENDERSTATETYPE s : {D3DRS_POINTSCALE_A, D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C})
        Device->SetRenderState(s, D3D_FloatBits(1.0f));
    const T_PDVertex offAxis = {2.4f, 0.0f, 3.2f, 0xFFFFFFFF};
    Point_Draw(Device.get(), FVF_PD, &offAxis, sizeof(offAxis));
    Frame_Read();
    Png_Save("point_scale.png");
    EXPECT_EQ(15u, Row_Count(32, 0xFFFFFFFF));
    EXPECT_EQ(15u, Column_Count(56, 0xFFFFFFFF));

    const struct {
        const char* name;
        bool vertexSize;
        float size;
        unsigned pixels;
    } cases[] = {
        {"POINTSIZE in pixels", false, 7.0f, 7},
        {"fractional POINTSIZE: the exact square", false, 6.4f, 7}, // covers 28.8 .. 35.2
        {"POINTSIZE 0 draws nothing", false, 0.0f, 0},
        {"per-vertex size wins over POINTSIZE", true, 5.0f, 5},
        {"per-vertex size 0 draws nothing", true, 0.0f, 0},
    };
    Device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Device->SetRenderState(D3DRS_POINTSIZE, D3D_FloatBits(11.0f)); // drawn once first: a stale size shows
        const T_PDVertex before = {-0.5f, -0.5f, 2.0f, 0xFF00FF00};
        Point_Draw(Device.get(), FVF_PD, &before, sizeof(before));
        Device->SetRenderState(D3DRS_POINTSIZE, D3D_FloatBits(c.vertexSize ? 9.0f : c.size));
        const T_PSizeVertex sized = {0.0f, 0.0f, 2.0f, c.size, 0xFFFFFFFF};
        const T_PDVertex plain = {0.0f, 0.0f, 2.0f, 0xFFFFFFFF};
        if (c.vertexSize)
            Point_Draw(Device.get(), D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE, &sized, sizeof(sized));
        else
            Point_Draw(Device.get(), FVF_PD, &plain, sizeof(plain));
        Frame_Read();
        EXPECT_EQ(c.pixels, Row_Count(32, 0xFFFFFFFF));
        EXPECT_EQ(11u, Row_Count(40, 0xFF00FF00)); // the earlier point at (24, 40)
    }
}

namespace {
struct T_PNDSVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse, specular;
};
constexpr DWORD FVF_PNDS = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// A quad x0..x1 across the frame's height at eye depth 0.5, facing the camera (normal -z).
void LitQuad_Draw(IDirect3DDevice9* dev, float x0, float x1, D3DCOLOR diffuse, D3DCOLOR specular, DWORD fvf = FVF_PNDS)
{
    const T_PNDSVertex v[4] = {{x0, 1, 0.5f, 0, 0, -1, diffuse, specular}, {x1, 1, 0.5f, 0, 0, -1, diffuse, specular},
                               {x0, -1, 0.5f, 0, 0, -1, diffuse, specular}, {x1, -1, 0.5f, 0, 0, -1, diffuse, specular}};
    dev->SetFVF(fvf);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(D3D_OK, dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(T_PNDSVertex)));
}

D3DLIGHT9 Light_Directional(float x, float y, float z)
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {x, y, z};
    return light;
}
} // namespace

// Beyond Range a point light gives nothing (ambient term included); lights live at any index.
TEST_F(GLDeviceTest, PointLightRangeCutOffAtAnyIndex)
{
    Projection_Ortho();
    Device->SetRenderState(D3DRS_LIGHTING, TRUE);
    Device->SetRenderState(D3DRS_AMBIENT, 0);
    D3DMATERIAL9 material{};
    material.Ambient = {1, 1, 1, 1};
    Device->SetMaterial(&material);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Position = {-3.0f, 0.0f, 0.0f};
    light.Ambient = {1.0f, 0.0f, 0.0f, 1.0f};
    light.Attenuation0 = 1.0f;
    light.Range = 3.0f;
    ASSERT_EQ(D3D_OK, Device->SetLight(100, &light));
    ASSERT_EQ(D3D_OK, Device->LightEnable(100, TRUE));
    D3DLIGHT9 green = light;
    green.Position = {3.0f, 0.0f, 0.0f};
    green.Ambient = {0.0f, 0.5f, 0.0f, 1.0f};
    ASSERT_EQ(D3D_OK, Device->SetLight(7000, &green));
    ASSERT_EQ(D3D_OK, Device->LightEnable(7000, TRUE));
    // Left quad: every vertex within 2.8 of the red light and beyond 3.5 of the green one; the right quad
    // the other way round.
    LitQuad_Draw(Device.get(), -1.0f, -0.5f, 0xFFFFFFFF, 0, D3DFVF_XYZ | D3DFVF_NORMAL);
    LitQuad_Draw(Device.get(), 0.5f, 1.0f, 0xFFFFFFFF, 0, D3DFVF_XYZ | D3DFVF_NORMAL);
    Frame_Read();
    EXPECT_TRUE(Colour_Near(Pixel(8, 32), 0xFFFF0000));
    EXPECT_TRUE(Colour_Near(Pixel(56, 32), Colour_Make(0, 0.5f, 0)));
}

// Specular: H = norm(V + L) with V towards the camera: (0, 0, -1) of the left-handed view space without a
// local viewer, norm(-position) with one.
TEST_F(GLDeviceTest, SpecularHalfwayVectorWithAndWithoutLocalViewer)
{
    Projection_Ortho();
    const struct {
        BOOL localViewer;
        float expected; // N.H ^ 10 at every vertex
    } cases[] = {
        {FALSE, 1.0f},
        // Vertex (±1, ±1, 0.5): V = (∓2, ∓2, -1) / 3, L = (0, 0, -1), N.H = 4 / sqrt(24).
        {TRUE, std::pow(4.0f / std::sqrt(24.0f), 10.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "local viewer " << c.localViewer);
        Clear();
        Device->SetRenderState(D3DRS_LIGHTING, TRUE);
        Device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        Device->SetRenderState(D3DRS_LOCALVIEWER, c.localViewer);
        D3DMATERIAL9 material{};
        material.Specular = {1, 1, 1, 1};
        material.Power = 10.0f;
        Device->SetMaterial(&material);
        D3DLIGHT9 light = Light_Directional(0, 0, 1); // travels away from the camera: lights the quad's front
        light.Specular = {1, 1, 1, 1};
        Device->SetLight(0, &light);
        Device->LightEnable(0, TRUE);
        LitQuad_Draw(Device.get(), -1, 1, 0xFFFFFFFF, 0, D3DFVF_XYZ | D3DFVF_NORMAL);
        Frame_Read();
        EXPECT_TRUE(Colour_Near(Pixel(32, 32), Colour_Make(c.expected, c.expected, c.expected)));
    }
}

// Each material colour may come from the vertex's first (diffuse) or second (specular) colour; a source the
// vertex lacks falls back to the material.
TEST_F(GLDeviceTest, MaterialSourcesFromEitherVertexColour)
{
    Projection_Ortho();
    const D3DCOLOR first = 0xFF3366CC, second = 0xFFCC6633;
    const float r1 = 0.2f, g1 = 0.4f, b1 = 0.8f, r2 = 0.8f, g2 = 0.4f, b2 = 0.2f;
    const struct {
        const char* name;
        DWORD diffuse, ambient, specular, emissive;
        DWORD fvf;
        float r, g, b; // material: diffuse (0.5, 0.5, 0.5), ambient 0, specular 0, emissive (0, 0, 0.25)
    } cases[] = {
        {"diffuse from the second colour", D3DMCS_COLOR2, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_MATERIAL, FVF_PNDS,
         0.5f * r2, 0.5f * g2, 0.5f * b2 + 0.25f},
        {"emissive from the second colour", D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_COLOR2, FVF_PNDS,
         0.25f + r2, 0.25f + g2, 0.25f + b2},
        {"ambient from the second, diffuse from the first", D3DMCS_COLOR1, D3DMCS_COLOR2, D3DMCS_MATERIAL,
         D3DMCS_MATERIAL, FVF_PNDS, 0.5f * r1 + 0.5f * r2, 0.5f * g1 + 0.5f * g2, 0.5f * b1 + 0.5f * b2 + 0.25f},
        {"specular from the first colour", D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_MATERIAL, FVF_PNDS,
         0.25f + r1, 0.25f + g1, 0.25f + 0.25f + b1},
        {"second colour missing: material", D3DMCS_COLOR2, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_COLOR2,
         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE, 0.25f, 0.25f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Device->SetRenderState(D3DRS_LIGHTING, TRUE);
        Device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        Device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
        Device->SetRenderState(D3DRS_AMBIENT, 0xFF808080);
        Device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuse);
        Device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, c.ambient);
        Device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, c.specular);
        Device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, c.emissive);
        D3DMATERIAL9 material{};
        material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
        material.Emissive = {0.0f, 0.0f, 0.25f, 1.0f};
        material.Power = 1.0f;
        Device->SetMaterial(&material);
        // Head-on light of diffuse 0.5 and specular 1: N.L = N.H = 1.
        D3DLIGHT9 light = Light_Directional(0, 0, 1);
        light.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
        light.Specular = {1, 1, 1, 1};
        Device->SetLight(0, &light);
        Device->LightEnable(0, TRUE);
        LitQuad_Draw(Device.get(), -1, 1, first, second, c.fvf);
        Frame_Read();
        EXPECT_TRUE(Colour_Near(Pixel(32, 32), Colour_Make(c.r, c.g, c.b)));
    }
}

namespace {
struct T_ScreenVertexDST {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};
constexpr DWORD FVF_SCREEN_DST = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
} // namespace

// Pre-transformed vertices: with vertex fog and no table fog the fog factor is the specular alpha; no
// texture transform applies to them.
TEST_F(GLDeviceTest, PretransformedFogFromSpecularAlphaAndNoTextureTransform)
{
    Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    Device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    Device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    Texture_Row(Device.get(), {0xFFFF0000, 0xFF00FF00}, 0); // u < 0.5 red, above green
    D3DMATRIX shift = Matrix_Identity();
    shift._31 = 0.5f; // would move u into the green half
    Device->SetTransform(D3DTS_TEXTURE0, &shift);
    Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    const D3DCOLOR specular = 0x40000000; // alpha 0.25: a quarter of the texture colour, the rest fog
    const T_ScreenVertexDST v[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, specular, 0.1f, 0.5f},
                                    {64, 0, 0.5f, 1, 0xFFFFFFFF, specular, 0.1f, 0.5f},
                                    {0, 64, 0.5f, 1, 0xFFFFFFFF, specular, 0.1f, 0.5f},
                                    {64, 64, 0.5f, 1, 0xFFFFFFFF, specular, 0.1f, 0.5f}};
    Device->SetFVF(FVF_SCREEN_DST);
    ASSERT_EQ(D3D_OK, Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(T_ScreenVertexDST)));
    Frame_Read();
    EXPECT_TRUE(Colour_Near(Pixel(32, 32), Colour_Make(0.251f, 0, 0.749f)));
}

// Table fog with a projection that is not perspective reads the projected z, with a perspective one the
// eye depth (the existing fog test).
TEST_F(GLDeviceTest, TableFogWithoutPerspectiveUsesProjectedZ)
{
    D3DMATRIX p = Matrix_Identity();
    p._33 = 0.5f; // projected z = 0.5 * eye z + 0.25
    p._43 = 0.25f;
    Device->SetTransform(D3DTS_PROJECTION, &p);
    Device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    Device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    Device->SetRenderState(D3DRS_FOGSTART, D3D_FloatBits(0.0f));
    Device->SetRenderState(D3DRS_FOGEND, D3D_FloatBits(1.0f));
    Device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    const float depths[3] = {0.1f, 0.5f, 0.9f};
    for (int i = 0; i < 3; ++i)
        Quad_Draw(Device.get(), -1.0f + i * 2.0f / 3.0f, -1, -1.0f + (i + 1) * 2.0f / 3.0f, 1, depths[i], 0xFFFF0000);
    Frame_Read();
    for (int i = 0; i < 3; ++i) {
        const float f = 1.0f - (0.5f * depths[i] + 0.25f);
        EXPECT_TRUE(Colour_Near(Pixel(10 + 21 * i, 32), Colour_Make(f, 0, 1 - f))) << "eye depth " << depths[i];
    }
}

namespace {
struct T_ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

// Two triangles of an 8-pixel square at (16, 16), split along a diagonal, as pre-transformed vertices or as
// the same pixels through the orthographic projection; drawn additively so that a pixel covered twice
// turns yellow.
void SplitSquare_Draw(IDirect3DDevice9* dev, bool transformed, bool antiDiagonal)
{
    const float o = 16, n = 8;
    // Corners: 0 top left, 1 top right, 2 bottom right, 3 bottom left (screen pixels, y down).
    const float corner[4][2] = {{o, o}, {o + n, o}, {o + n, o + n}, {o, o + n}};
    const int red[3] = {0, 2, 3}, diagonalGreen[3] = {0, 1, 2};
    const int antiRed[3] = {0, 1, 3}, antiGreen[3] = {1, 2, 3};
    const int* tris[2] = {antiDiagonal ? antiRed : red, antiDiagonal ? antiGreen : diagonalGreen};
    const D3DCOLOR colours[2] = {0xFFFF0000, 0xFF00FF00};
    for (int t = 0; t < 2; ++t) {
        if (transformed) {
            T_ScreenVertex v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = {corner[tris[t][i]][0], corner[tris[t][i]][1], 0.5f, 1.0f, colours[t]};
            dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
            dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(T_ScreenVertex));
        } else {
            T_PDVertex v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = {corner[tris[t][i]][0] / 32.0f - 1.0f, 1.0f - corner[tris[t][i]][1] / 32.0f, 0.5f, colours[t]};
            dev->SetFVF(FVF_PD);
            dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(T_PDVertex));
        }
    }
}
} // namespace

// Direct3D's top-left rule: a pixel centre exactly on an edge belongs to the triangle for which that edge is
// a top or a left edge; pixel centres sit on whole coordinates.
TEST_F(GLDeviceTest, PixelCentresOnSharedEdgesFollowTheTopLeftRule)
{
    for (bool transformed : {true, false})
        for (bool anti : {false, true}) {
            SCOPED_TRACE(testing::Message() << (transformed ? "XYZRHW" : "XYZ") << (anti ? " anti-diagonal" : " diagonal"));
            Clear();
            Projection_Ortho();
            Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
            Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            SplitSquare_Draw(Device.get(), transformed, anti);
            Frame_Read();
            if (!transformed && !anti)
                Png_Save("top_left_rule.png");
            const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, black = 0xFF000000;
            for (unsigned k = 1; k < 8; ++k) {
                SCOPED_TRACE(testing::Message() << "k " << k);
                // Diagonal (0,0)-(8,8): the left edge of the upper-right (green) triangle. Anti-diagonal
                // (8,0)-(0,8): the left edge of the lower-right (green) triangle.
                EXPECT_TRUE(Colour_Near(Pixel(16 + k, anti ? 24 - k : 16 + k), green));
                EXPECT_TRUE(Colour_Near(Pixel(24, 16 + k), black)); // right edge: nobody's
                EXPECT_TRUE(Colour_Near(Pixel(16 + k, 24), black)); // bottom edge: nobody's
                EXPECT_TRUE(Colour_Near(Pixel(16, 16 + k), red));   // left edge of the red one
                EXPECT_TRUE(Colour_Near(Pixel(16 + k, 16), anti ? red : green)); // top edge
            }
            EXPECT_TRUE(Colour_Near(Pixel(16, 16), anti ? red : green)); // top left corner: top and left edges
            EXPECT_TRUE(Colour_Near(Pixel(24, 16), black));
            EXPECT_TRUE(Colour_Near(Pixel(16, 24), black));
            EXPECT_TRUE(Colour_Near(Pixel(24, 24), black));
        }
}

// Spot light: full inside Theta, nothing outside Phi, ((rho - cos(Phi/2)) / (cos(Theta/2) - cos(Phi/2)))^Falloff
// between. Each point is one lit vertex, so its colour is the formula at that vertex.
TEST_F(GLDeviceTest, SpotLightConeBetweenThetaAndPhi)
{
    Projection_Perspective(1.5707964f, 1.0f, 10.0f);
    Device->SetRenderState(D3DRS_LIGHTING, TRUE);
    Device->SetRenderState(D3DRS_POINTSIZE, D3D_FloatBits(3.0f));
    D3DMATERIAL9 material{};
    material.Ambient = {1, 1, 1, 1};
    Device->SetMaterial(&material);
    D3DLIGHT9 spot{};
    spot.Type = D3DLIGHT_SPOT;
    spot.Ambient = {1, 1, 1, 1};
    spot.Direction = {0, 0, 1};
    spot.Attenuation0 = 1.0f;
    spot.Range = 100.0f;
    spot.Theta = 0.4f;
    spot.Phi = 0.8f;
    spot.Falloff = 2.0f;
    Device->SetLight(0, &spot);
    Device->LightEnable(0, TRUE);
    const float angles[3] = {0.1f, 0.3f, 0.5f};
    struct T_PNVertex {
        float x, y, z, nx, ny, nz;
    };
    Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    for (float a : angles) {
        const T_PNVertex v = {2.0f * std::sin(a), 0.0f, 2.0f * std::cos(a), 0, 0, -1};
        ASSERT_EQ(D3D_OK, Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &v, sizeof(v)));
    }
    Frame_Read();
    const float between = std::pow((std::cos(0.3f) - std::cos(0.4f)) / (std::cos(0.2f) - std::cos(0.4f)), 2.0f);
    const float expected[3] = {1.0f, between, 0.0f};
    for (int i = 0; i < 3; ++i) {
        const unsigned x = static_cast<unsigned>(std::lround(32.0f + 32.0f * std::tan(angles[i])));
        EXPECT_TRUE(Colour_Near(Pixel(x, 32), Colour_Make(expected[i], expected[i], expected[i])))
            << "angle " << angles[i];
    }
}
