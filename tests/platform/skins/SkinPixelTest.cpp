// Skins on the off-screen OpenGL device: winding against Direct3D culling, alpha-tested cards, the demo's skins.
#include "SkinTestSupport.h"

#include <cmath>

#include <stb_image.h>

#include "core/Camera.h"

namespace {

constexpr uint32_t kClear = 0xFFFF00FF; // magenta: nothing drawn there

uint32_t Texel_Orange(unsigned, unsigned) { return 0xFFE08020u; }
uint32_t Texel_RightHalf(unsigned x, unsigned) { return x < 4 ? 0x0000FF00u : 0xFF2040E0u; }

class SkinPixels : public SkinTest {
protected:
    bool UseRecording() const override { return false; }

    void Frame_Begin()
    {
        dx.RenderFlag_Set(0, true);
        dx.RenderFlag_Set(1, true);
        dx.RenderFlag_Set(2, true);
        dx.ClearColor_Set(0, kClear);
        dx.Render_Begin();
        dx.View_Set(camera.GetCameraMatrix());
        dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 300.0f, 0);
        dx.D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    }
    // Ends the frame and reads it back as 0xFFRRGGBB, top row first.
    std::vector<uint32_t> Frame_End(const std::string& png)
    {
        dx.Render_End();
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(dx.Screenshot_Save(png.c_str())) << png;
        int w, h, n;
        unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 3);
        if (!data)
            return pixels;
        for (int i = 0; i < w * h; ++i)
            pixels.push_back(0xFF000000u | data[i * 3] << 16 | data[i * 3 + 1] << 8 | data[i * 3 + 2]);
        stbi_image_free(data);
        Width = w;
        return pixels;
    }
    // Pixel of a world point under the current view and projection; false when behind or outside.
    bool Project(T_Vector3D p, int* x, int* y)
    {
        D3DMATRIX view, projection;
        dx.D3DDevice->GetTransform(D3DTS_VIEW, &view);
        dx.D3DDevice->GetTransform(D3DTS_PROJECTION, &projection);
        double v[4], c[4];
        const double in[4] = {p.x, p.y, p.z, 1.0};
        for (int col = 0; col < 4; ++col)
            v[col] = in[0] * view.m[0][col] + in[1] * view.m[1][col] + in[2] * view.m[2][col] + in[3] * view.m[3][col];
        for (int col = 0; col < 4; ++col)
            c[col] = v[0] * projection.m[0][col] + v[1] * projection.m[1][col] + v[2] * projection.m[2][col] +
                     v[3] * projection.m[3][col];
        if (c[3] <= 0)
            return false;
        *x = int(std::floor((c[0] / c[3] + 1) / 2 * 320));
        *y = int(std::floor((1 - c[1] / c[3]) / 2 * 240));
        return *x >= 0 && *y >= 0 && *x < 320 && *y < 240;
    }
    uint32_t At(const std::vector<uint32_t>& pixels, T_Vector3D p)
    {
        int x, y;
        if (!Project(p, &x, &y) || pixels.size() < 320u * 240u)
            return 0;
        return pixels[size_t(y) * 320 + x];
    }

    // A 2 x 2 quad facing -z (counter-clockwise seen from there, as OBJ has it), textured by texel.
    CSkin* Quad_Make(const std::string& name, uint32_t (*texel)(unsigned, unsigned))
    {
        EXPECT_TRUE(Tga_Write(Local(name + ".tga"), 8, texel));
        EXPECT_TRUE(File_Write(Local(name + ".mtl"), "newmtl m\nKd 1 1 1\nmap_Kd " + name + ".tga\n"));
        EXPECT_TRUE(File_Write(Local(name + ".obj"), "mtllib " + name + ".mtl\nv 1 -1 0\nv -1 -1 0\nv -1 1 0\nv 1 1 0\n"
                                                      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl m\nf 1/1 2/2 3/3 4/4\n"));
        return Add(name + ".obj");
    }
    // Draws the skin unlit 5 units ahead: facing the camera at x = -1.5, turned away at x = +1.5.
    std::vector<uint32_t> Quad_DrawPair(CSkin* skin, const std::string& png)
    {
        Frame_Begin();
        dx.RenderFlag_Set(7, false);
        dx.World_Set(-1.5f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f);
        skin->Render_Model();
        dx.World_Set(1.5f, 0.0f, 5.0f, 0.0f, 3.14159265f, 0.0f);
        skin->Render_Model_Again();
        std::vector<uint32_t> pixels = Frame_End(folder + "/" + png);
        dx.World_Set(0, 0, 0, 0, 0, 0);
        return pixels;
    }

    CCamera camera; // at the origin, looking along +z
    int Width = 0;
};

// Channels of a within tolerance of b.
bool Colour_Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace

TEST_F(SkinPixels, ObjFrontFacesStayFrontFacesUnderDirect3DCulling)
{
    CSkin* quad = Quad_Make("orange", Texel_Orange);
    ASSERT_NE(quad, nullptr);
    std::vector<uint32_t> pixels = Quad_DrawPair(quad, "winding.png");
    EXPECT_TRUE(Colour_Near(At(pixels, {-1.5f, 0.0f, 5.0f}), 0xFFE08020u, 8)) << std::hex << At(pixels, {-1.5f, 0, 5});
    EXPECT_EQ(At(pixels, {1.5f, 0.0f, 5.0f}), kClear) << "its back is culled";
}

TEST_F(SkinPixels, CardsShowOnlyTheirOpaqueTexelsFromBothSides)
{
    CSkin* card = Quad_Make("half", Texel_RightHalf);
    ASSERT_NE(card, nullptr);
    std::vector<uint32_t> pixels = Quad_DrawPair(card, "cards.png");
    // u runs against x on the front (vt 0 at x = +1), so the opaque half (u >= 0.5) lies at -x; the
    // turned card shows its back, mirrored.
    EXPECT_TRUE(Colour_Near(At(pixels, {-1.5f - 0.5f, 0.0f, 5.0f}), 0xFF2040E0u, 8));
    EXPECT_EQ(At(pixels, {-1.5f + 0.5f, 0.0f, 5.0f}), kClear) << "transparent texels are tested away";
    EXPECT_TRUE(Colour_Near(At(pixels, {1.5f + 0.5f, 0.0f, 5.0f}), 0xFF2040E0u, 8));
    EXPECT_EQ(At(pixels, {1.5f - 0.5f, 0.0f, 5.0f}), kClear);
}

TEST_F(SkinPixels, DemoSkinsStandLitOnTheirOrigin)
{
    std::snprintf(skins.LocalObjPath, sizeof(skins.LocalObjPath), "%s/World/Zone_001/lObj/", QUENTA_DATA_DIR);
    std::snprintf(skins.GlobalObjPath, sizeof(skins.GlobalObjPath), "%s/World/gObj/", QUENTA_DATA_DIR);
    const char* names[] = {"pine.obj", "oak.obj", "birch.obj", "bush.obj", "rock_large.obj",
                           "fence.obj", "house.obj", "cottage.obj", "fountain.obj", "rock_small.obj"};
    std::vector<CSkin*> loaded;
    for (const char* name : names) {
        CSkin* skin = Add(name);
        ASSERT_NE(skin, nullptr) << name;
        loaded.push_back(skin);
    }
    EXPECT_TRUE(LogLines("Texture").empty()) << "every texture loads";

    camera.SetPosition(0.0f, 7.0f, -30.0f);
    camera.Rotation = {0.12f, 0.0f, 0.0f};
    Frame_Begin();
    dx.RenderFlag_Set(7, true);
    D3DLIGHT9 sun = {};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {0.8f, 0.8f, 0.75f, 1.0f};
    sun.Direction = {-0.4f, -0.8f, 0.45f};
    sun.Range = 1000.0f;
    dx.D3DDevice->SetLight(0, &sun);
    dx.D3DDevice->LightEnable(0, TRUE);
    dx.D3DDevice->SetRenderState(D3DRS_AMBIENT, 0xFF606060);
    // Two rows: trees and rocks behind, buildings in front, each skin turned a little toward the camera.
    const T_Vector3D at[] = {{-16, 0, 12}, {-6, 0, 12}, {4, 0, 12}, {12, 0, 12}, {19, 0, 12},
                             {-17, 0, -4}, {-9, 0, 0}, {2, 0, 0}, {11, 0, -4}, {17, 0, -6}};
    for (size_t i = 0; i < loaded.size(); ++i) {
        dx.World_Set(at[i].x, at[i].y, at[i].z, 0.0f, 0.35f, 0.0f);
        loaded[i]->Render_Model();
    }
    std::vector<uint32_t> pixels = Frame_End(folder + "/demo_skins.png");
    dx.World_Set(0, 0, 0, 0, 0, 0);
    for (size_t i = 0; i < loaded.size(); ++i) {
        const T_BoundingData& b = loaded[i]->BoundingData;
        T_Vector3D middle = {at[i].x, at[i].y + b.Center.y * 0.8f, at[i].z};
        EXPECT_NE(At(pixels, middle), kClear) << names[i] << " is not drawn around its middle";
    }
}
