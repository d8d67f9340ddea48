// OpenGL device: pixels against Direct3D 9's fixed-function results.
#include "GLTestContext.h"

#include <algorithm>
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
