// Bitmap font: the glyph table of a 16 x 16 cell atlas, ink advances, and the quads Font_Write draws.
#include "RendererFixture.h"

#include <algorithm>

#include "formats/ImageWriter.h"

namespace {

// Blank columns left of the ink of 'A', 'i' and 'W' in their cells.
struct T_Margins {
    int A, I, W;
};

// A 256 x 256 atlas of 16-texel cells with ink in three cells: 'A' 10 texels wide, 'i' 3, 'W' to
// the cell's edge, each starting its margin's columns into its cell. A faint texel (alpha 8) right
// of 'A' is below the ink threshold. An opaque atlas carries the same glyphs as white on black.
std::vector<uint32_t> Atlas_Make(bool opaque, T_Margins margins)
{
    std::vector<uint32_t> texels(256 * 256, opaque ? 0xff000000u : 0x00ffffffu);
    auto ink = [&](int code, int margin, int columns) {
        const int x0 = (code % 16) * 16, y0 = (code / 16) * 16;
        for (int y = 2; y < 14; ++y)
            for (int x = margin; x < std::min(16, margin + columns); ++x)
                texels[size_t(y0 + y) * 256 + size_t(x0 + x)] = 0xffffffffu;
    };
    ink('A', margins.A, 10);
    ink('i', margins.I, 3);
    ink('W', margins.W, 16);
    if (!opaque)
        texels[size_t(('A' / 16) * 16 + 5) * 256 + ('A' % 16) * 16 + size_t(margins.A + 11)] = 0x08ffffffu;
    return texels;
}

constexpr float kUnit = 18.0f / 16.0f; // virtual units per texel of a 16-texel cell drawn 18 high

} // namespace

using Font = RecordingRenderer;

TEST_F(Font, CreateFillsTheGridCellsOfTheRangeOnly)
{
    const std::string path = Path("font.png");
    ASSERT_TRUE(File_Write(path, Image_Encode(E_ImageFormat::Png, 256, 256, Atlas_Make(false, {0, 0, 0}))));
    T_Font font{};
    font.Texture = Load(path);
    font.Glyph[5].Width = 3.0f; // stale values are cleared
    dx.Font_Create(&font, 32, 255, 16, 16, 18, 256, 256);
    const T_Glyph& a = font.Glyph[int('A')]; // cell 65: column 1, row 4
    EXPECT_FLOAT_EQ(1.0f / 16, a.U0);
    EXPECT_FLOAT_EQ(4.0f / 16, a.V0);
    EXPECT_FLOAT_EQ(2.0f / 16, a.U1);
    EXPECT_FLOAT_EQ(5.0f / 16, a.V1);
    EXPECT_FLOAT_EQ(18.0f, a.Width);
    EXPECT_FLOAT_EQ(18.0f, a.Height);
    EXPECT_FLOAT_EQ(1.0f, font.Glyph[255].U1);
    EXPECT_FLOAT_EQ(1.0f, font.Glyph[255].V1);
    for (int c : {0, 5, 31}) {
        EXPECT_EQ(0.0f, font.Glyph[c].Width) << c;
        EXPECT_EQ(0.0f, font.Glyph[c].U1) << c;
    }
    // The atlas, loaded with mipmaps, keeps level 0 only (smaller levels mix neighbouring
    // cells), under the same id and path.
    IDirect3DTexture9* atlas = dx.TextureList[font.Texture].Texture;
    EXPECT_EQ(1u, atlas->GetLevelCount());
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, atlas->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + 70 * locked.Pitch);
    EXPECT_EQ(0xffffffffu, row[16 + 3]) << "ink of 'A'";
    EXPECT_EQ(0x00ffffffu, row[16 + 14]);
    atlas->UnlockRect(0);
    EXPECT_EQ(font.Texture, Load(path));
}

TEST_F(Font, WriteDrawsGradientQuadsAdvancingByTheInk)
{
    // The same ink positions whether glyphs carry their ink in alpha or in brightness, whether the
    // atlas keeps a blank column left of every glyph, and wherever each glyph sits in its cell.
    const struct {
        const char* Name;
        bool Opaque;
        T_Margins Margins;
    } atlases[] = {{"alpha.png", false, {0, 0, 0}},
                   {"opaque.png", true, {0, 0, 0}},
                   {"margin.png", false, {1, 1, 1}},
                   {"centred.png", false, {3, 6, 0}}};
    for (const auto& atlas : atlases) {
        SCOPED_TRACE(atlas.Name);
        const std::string path = Path(atlas.Name);
        ASSERT_TRUE(File_Write(path, Image_Encode(E_ImageFormat::Png, 256, 256, Atlas_Make(atlas.Opaque, atlas.Margins))));
        T_Font font{};
        font.Texture = Load(path);
        dx.Font_Create(&font, 32, 255, 16, 16, 18, 256, 256);
        dx.VertexFormat_Set(1);
        dx.PolyCount = 0;
        Device()->ClearLog();

        char text[] = "Ai\x05 W\nA";
        dx.Font_Write(font, -100.0f, 50.0f, text, 0xffff0000, 0xff0000ff, 2.0f, 1.0f);

        const std::vector<const T_DeviceCall*> draws = Device()->Draws();
        ASSERT_EQ(1u, draws.size());
        const T_DeviceCall& draw = *draws[0];
        EXPECT_EQ(uint64_t(D3DPT_TRIANGLELIST), draw.Args[0]);
        ASSERT_EQ(30u, draw.VertexCount()) << "five glyphs; the control code is skipped";
        EXPECT_EQ(10u, dx.PolyCount);
        EXPECT_EQ(DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), draw.FVF);
        EXPECT_EQ(dx.TextureList[font.Texture].Texture, draw.State->Texture[0]);
        EXPECT_EQ(DWORD(TRUE), draw.State->RenderState[D3DRS_ALPHABLENDENABLE]);
        EXPECT_EQ(DWORD(D3DBLEND_SRCALPHA), draw.State->RenderState[D3DRS_SRCBLEND]);
        EXPECT_EQ(DWORD(D3DBLEND_INVSRCALPHA), draw.State->RenderState[D3DRS_DESTBLEND]);

        // Pens: two blank texels between the ink of neighbours, scaled by 2; the space advances 6
        // texels; the line break returns 18 units lower. Each quad starts left of its pen by how much
        // further into its cell the glyph's ink lies than the atlas's smallest margin.
        const float pens[5] = {-100.0f, -100.0f + 12 * kUnit * 2, -100.0f + 17 * kUnit * 2,
                               -100.0f + (17 + 6) * kUnit * 2, -100.0f};
        const T_Margins& m = atlas.Margins;
        const int smallest = std::min({m.A, m.I, m.W});
        const int margins[5] = {m.A, m.I, smallest, m.W, m.A};
        float lefts[5];
        for (size_t g = 0; g < 5; ++g)
            lefts[g] = pens[g] - float(margins[g] - smallest) * kUnit * 2;
        const float tops[5] = {-50.0f, -50.0f, -50.0f, -50.0f, -68.0f};
        const char codes[5] = {'A', 'i', ' ', 'W', 'A'};
        for (size_t g = 0; g < 5; ++g) {
            SCOPED_TRACE(codes[g]);
            const size_t v = g * 6; // TL, TR, BL, BL, TR, BR
            EXPECT_NEAR(lefts[g], draw.Position(v).x, 1e-4f);
            EXPECT_NEAR(tops[g], draw.Position(v).y, 1e-4f);
            EXPECT_NEAR(lefts[g] + 36.0f, draw.Position(v + 5).x, 1e-4f) << "quads are the scaled cell width";
            EXPECT_NEAR(tops[g] - 18.0f, draw.Position(v + 5).y, 1e-4f);
            EXPECT_EQ(1.0f, draw.Position(v).z);
            EXPECT_EQ(0xffff0000u, draw.Diffuse(v));
            EXPECT_EQ(0xffff0000u, draw.Diffuse(v + 1));
            EXPECT_EQ(0xff0000ffu, draw.Diffuse(v + 2));
            EXPECT_EQ(0xff0000ffu, draw.Diffuse(v + 5));
            const T_Glyph& glyph = font.Glyph[int(codes[g])];
            EXPECT_EQ(glyph.U0, draw.TexCoord(v, 0, 0));
            EXPECT_EQ(glyph.V0, draw.TexCoord(v, 0, 1));
            EXPECT_EQ(glyph.U1, draw.TexCoord(v + 5, 0, 0));
            EXPECT_EQ(glyph.V1, draw.TexCoord(v + 5, 0, 1));
        }
        // Restored: blending off again, the format chosen before, no texture.
        EXPECT_EQ(DWORD(FALSE), Device()->RenderState(D3DRS_ALPHABLENDENABLE));
        EXPECT_EQ(DWORD(D3DBLEND_ONE), Device()->RenderState(D3DRS_SRCBLEND));
        EXPECT_EQ(DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE), Device()->FVF());
        EXPECT_EQ(nullptr, Device()->BoundTexture(0));
    }
}

TEST_F(Font, UnreadableTextureGivesFixedAdvancesAndALogLine)
{
    T_Font font{};
    font.Texture = TEXTURE_NONE;
    dx.Font_Create(&font, 32, 255, 16, 16, 18, 256, 256);
    EXPECT_EQ(1u, LogLines("Font_Create").size());
    char text[] = "AWA";
    dx.Font_Write(font, 0.0f, 0.0f, text, 0xffffffff, 0xffffffff, 1.0f, 1.0f);
    const T_DeviceCall* draw = Device()->Draws().at(0);
    EXPECT_NEAR(18.0f * 0.6f, draw->Position(6).x, 1e-4f);
    EXPECT_NEAR(18.0f * 0.6f + 18.0f * 0.8f, draw->Position(12).x, 1e-4f) << "wide letters advance 0.8";
}
