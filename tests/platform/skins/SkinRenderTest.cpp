// Skin drawing on the recording device: the calls of Render_Model, the state-free redraw, alpha-tested cards.
#include "SkinTestSupport.h"

namespace {

uint32_t Texel_HalfClear(unsigned x, unsigned) { return x < 4 ? 0x00000000u : 0xFF20C040u; }
uint32_t Texel_Opaque(unsigned, unsigned) { return 0xFF806040u; }

// A trunk (opaque) and a card (texture with alpha, no map_d) in one skin.
void Tree_Write(const std::string& folder)
{
    ASSERT_TRUE(Tga_Write(folder + "leaf.tga", 8, Texel_HalfClear));
    ASSERT_TRUE(Tga_Write(folder + "bark.tga", 8, Texel_Opaque));
    ASSERT_TRUE(File_Write(folder + "tree.mtl", "newmtl leaf\nKd 1 1 1\nmap_Kd leaf.tga\nnewmtl bark\nKd 1 1 1\nmap_Kd bark.tga\n"));
    ASSERT_TRUE(File_Write(folder + "tree.obj", "mtllib tree.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\n"
                                                "usemtl leaf\nf 1/1 2/2 4/4 3/3\nusemtl bark\nf 1/1 3/3 2/2\n"));
}

} // namespace

TEST_F(SkinTest, RenderModelSetsFormatStreamMaterialTextureAndCountsTriangles)
{
    ASSERT_TRUE(File_Write(Local("box.obj"), kBoxObj));
    CSkin* skin = Add("box.obj");
    ASSERT_NE(skin, nullptr);
    Device()->ClearLog();
    dx.PolyCount = 5;
    EXPECT_TRUE(skin->Render_Model());
    EXPECT_EQ(Device()->FVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_NE(Device()->Stream(), nullptr);
    EXPECT_EQ(Device()->StreamStride(), 32u);
    EXPECT_NE(Device()->BoundIndices(), nullptr);
    EXPECT_EQ(Device()->Count("SetMaterial"), 1u);
    EXPECT_EQ(Device()->Count("SetTexture"), 1u);
    EXPECT_EQ(Device()->BoundTexture(0), nullptr) << "no material, no texture";
    EXPECT_FLOAT_EQ(Device()->Material().Diffuse.r, 0.8f);
    ASSERT_EQ(Device()->Count("DrawIndexedPrimitive"), 1u);
    EXPECT_EQ(Device()->Last("DrawIndexedPrimitive")->Args[0], uint64_t(D3DPT_TRIANGLELIST));
    EXPECT_EQ(dx.PolyCount, 5u + 12u);
}

TEST_F(SkinTest, RenderModelAgainOfOneOpaqueMaterialIsOnlyItsDraw)
{
    ASSERT_TRUE(File_Write(Local("box.obj"), kBoxObj));
    CSkin* skin = Add("box.obj");
    ASSERT_NE(skin, nullptr);
    skin->Render_Model();
    const T_DeviceCall first = *Device()->Last("DrawIndexedPrimitive");
    Device()->ClearLog();
    dx.PolyCount = 0;
    dx.World_Set(4.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f); // the terrain moves the skin between draws
    Device()->ClearLog();
    EXPECT_TRUE(skin->Render_Model_Again());
    ASSERT_EQ(Device()->Calls().size(), 1u) << "no state call at all, only the draw";
    const T_DeviceCall& again = Device()->Calls()[0];
    EXPECT_EQ(again.Name, "DrawIndexedPrimitive");
    EXPECT_EQ(again.Args, first.Args);
    EXPECT_EQ(again.Data, first.Data) << "the same vertex buffer is still bound";
    EXPECT_EQ(dx.PolyCount, 12u);
}

TEST_F(SkinTest, AlphaCardsDrawLastWithAlphaTestAndNoCullingThenStatesComeBack)
{
    Tree_Write(folder + "/local/");
    CSkin* skin = Add("tree.obj");
    ASSERT_NE(skin, nullptr);
    const DWORD before[][2] = {{D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_ALPHAREF, 0x20}, {D3DRS_ALPHAFUNC, D3DCMP_LESS},
                               {D3DRS_CULLMODE, D3DCULL_CCW}};
    for (const auto& s : before)
        dx.D3DDevice->SetRenderState(D3DRENDERSTATETYPE(s[0]), s[1]);

    for (int pass = 0; pass < 2; ++pass) {
        Device()->ClearLog();
        if (pass == 0)
            skin->Render_Model();
        else
            skin->Render_Model_Again(); // two materials: the full path again
        std::vector<const T_DeviceCall*> draws = Device()->Find("DrawIndexedPrimitive");
        ASSERT_EQ(draws.size(), 2u) << "pass " << pass;
        const DWORD* bark = draws[0]->State->RenderState;
        const DWORD* leaf = draws[1]->State->RenderState;
        EXPECT_EQ(draws[0]->Args[5], 1u) << "the opaque trunk first";
        EXPECT_EQ(bark[D3DRS_ALPHATESTENABLE], DWORD(FALSE));
        EXPECT_EQ(bark[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
        EXPECT_EQ(draws[1]->Args[5], 2u) << "then the card";
        EXPECT_EQ(leaf[D3DRS_ALPHATESTENABLE], DWORD(TRUE));
        EXPECT_EQ(leaf[D3DRS_ALPHAREF], 0x80u);
        EXPECT_EQ(leaf[D3DRS_ALPHAFUNC], DWORD(D3DCMP_GREATEREQUAL));
        EXPECT_EQ(leaf[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
        EXPECT_NE(draws[0]->State->Texture[0], draws[1]->State->Texture[0]);
        for (const auto& s : before)
            EXPECT_EQ(Device()->RenderState(D3DRENDERSTATETYPE(s[0])), s[1]) << "state " << s[0] << " pass " << pass;
    }
}

TEST_F(SkinTest, MapDMarksACardEvenWithAnOpaqueTextureAndOneAlphaMaterialRedrawsInFull)
{
    ASSERT_TRUE(Tga_Write(Local("card.tga"), 8, Texel_Opaque));
    ASSERT_TRUE(File_Write(Local("card.mtl"), "newmtl card\nKd 1 1 1\nmap_Kd card.tga\nmap_d card.tga\n"));
    ASSERT_TRUE(File_Write(Local("card.obj"), "mtllib card.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl card\nf 1 2 3\n"));
    CSkin* skin = Add("card.obj");
    ASSERT_NE(skin, nullptr);
    skin->Render_Model();
    Device()->ClearLog();
    skin->Render_Model_Again();
    const T_DeviceCall* draw = Device()->Last("DrawIndexedPrimitive");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->State->RenderState[D3DRS_ALPHATESTENABLE], DWORD(TRUE));
    EXPECT_EQ(Device()->RenderState(D3DRS_ALPHATESTENABLE), DWORD(FALSE));
}

TEST_F(SkinTest, EmptySkinDrawsNothing)
{
    CSkin empty;
    Device()->ClearLog();
    EXPECT_FALSE(empty.Render_Model());
    EXPECT_FALSE(empty.Render_Model_Again());
    EXPECT_TRUE(Device()->Calls().empty());
}
