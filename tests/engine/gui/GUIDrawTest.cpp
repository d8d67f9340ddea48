// CGUI drawing on the recording device: vertex order, positions, corner alphas and colours of every piece,
// and how the pieces are gathered into draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/Renderer.h"
#include "d3d9/RecordingDevice.h"
#include "gui/Button.h"
#include "gui/Check.h"
#include "gui/GUI.h"
#include "gui/GUIBatch.h"
#include "gui/Slider.h"
#include "gui/TextArea.h"

namespace {

constexpr uint32_t LIGHT = 0xFFA851, DARK = 0x7F5427, MARK = 0x3F2A13;

struct T_Draw {
    D3DPRIMITIVETYPE Type;
    unsigned Primitives;
    std::vector<T_Vertex_PDT1> V;
    IDirect3DBaseTexture9* Texture0; // bound at the draw
};

// A 2x2 white TGA so the font has a real texture to bind.
std::string Tga_Write(const char* path)
{
    unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
    FILE* f = fopen(path, "wb");
    if (!f)
        return path; // the texture then fails to load and the fixture says so
    fwrite(header, 1, sizeof(header), f);
    for (int i = 0; i < 16; ++i)
        fputc(0xFF, f);
    fclose(f);
    return path;
}

class GUIDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        dx.Device_UseRecording(true);
        D3DDISPLAYMODE mode{800, 600, 60, D3DFMT_X8R8G8B8};
        dx.Device_Init(nullptr, 0, mode, false, false, 0);
        device = static_cast<CRecordingDevice*>(dx.D3DDevice);
        ASSERT_NE(device, nullptr);
        // One file per test: ctest runs the cases of this fixture in parallel processes.
        const std::string name = std::string("gui_font_") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tga";
        std::string path = Tga_Write(name.c_str());
        font.Texture = dx.Texture_AddToList(path.data());
        ASSERT_LT(font.Texture, 64000u);
        // Glyph c: width 16, height 20 (22 for 'M'); texture coordinates that name the glyph.
        for (int c = 0; c < 256; ++c)
            font.Glyph[c] = T_Glyph{c / 256.0f, 0.25f, (c + 1) / 256.0f, 0.5f, 16, c == 'M' ? 22.0f : 20.0f};
        gui.SetRenderer(&dx);
        gui.Font = &font;
        gui.Text.Font = &font;
        dx.VertexFormat_Set(5); // as the manager's Draw leaves it for windows and text areas
        device->ClearLog();
    }

    IDirect3DBaseTexture9* FontTexture() const { return dx.TextureList[font.Texture].Texture; }

    // The device's draws as recorded.
    std::vector<T_Draw> Draws() const
    {
        std::vector<T_Draw> draws;
        for (const T_DeviceCall* call : device->Find("DrawPrimitiveUP")) {
            T_Draw d{D3DPRIMITIVETYPE(call->Args[0]), unsigned(call->Args[1]), {}, call->State->Texture[0]};
            EXPECT_EQ(call->Stride, sizeof(T_Vertex_PDT1));
            EXPECT_EQ(call->FVF, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
            for (size_t i = 0; i < call->VertexCount(); ++i) {
                T_Vertex_PDT1 v;
                std::memcpy(&v, call->Data.data() + i * call->Stride, sizeof(v));
                d.V.push_back(v);
            }
            draws.push_back(d);
        }
        return draws;
    }

    // The pieces the GUI drew, whatever draws gathered them: a triangle list as the four-vertex
    // strips it was made of ((a, b, c, d) is listed as a, b, c, b, d, c), a line list as its lines,
    // a fan as it is.
    std::vector<T_Draw> Pieces() const
    {
        std::vector<T_Draw> pieces;
        for (const T_Draw& d : Draws()) {
            if (d.Type == D3DPT_TRIANGLELIST) {
                EXPECT_EQ(d.V.size() % 6, 0u) << "a triangle list of whole quads";
                for (size_t i = 0; i + 6 <= d.V.size(); i += 6) {
                    const T_Vertex_PDT1* q = &d.V[i];
                    EXPECT_EQ(std::memcmp(&q[3], &q[1], sizeof(q[0])), 0);
                    EXPECT_EQ(std::memcmp(&q[5], &q[2], sizeof(q[0])), 0);
                    pieces.push_back(T_Draw{D3DPT_TRIANGLESTRIP, 2, {q[0], q[1], q[2], q[4]}, d.Texture0});
                }
            } else if (d.Type == D3DPT_LINELIST) {
                for (size_t i = 0; i + 2 <= d.V.size(); i += 2)
                    pieces.push_back(T_Draw{D3DPT_LINELIST, 1, {d.V[i], d.V[i + 1]}, d.Texture0});
            } else {
                pieces.push_back(d);
            }
        }
        return pieces;
    }

    // Type and primitive count of every draw, for the expected batching.
    std::vector<std::pair<D3DPRIMITIVETYPE, unsigned>> Shape() const
    {
        std::vector<std::pair<D3DPRIMITIVETYPE, unsigned>> shape;
        for (const T_Draw& d : Draws())
            shape.emplace_back(d.Type, d.Primitives);
        return shape;
    }

    CDX dx;
    CRecordingDevice* device = nullptr;
    T_Font font{};
    CGUI gui;
};

::testing::AssertionResult Vertex_Is(const T_Vertex_PDT1& v, float x, float y, uint32_t colour)
{
    if (std::fabs(v.x - x) <= 1e-4f && std::fabs(v.y - y) <= 1e-4f && v.z == 1.0f && v.Color == colour)
        return ::testing::AssertionSuccess();
    char text[160];
    snprintf(text, sizeof(text), "(%g, %g, %g, %08X) is not (%g, %g, 1, %08X)", v.x, v.y, v.z, v.Color, x, y, colour);
    return ::testing::AssertionFailure() << text;
}

uint32_t Argb(uint32_t alpha, uint32_t rgb) { return alpha << 24 | rgb; }

// A line drawn as a one-line list from a to b.
::testing::AssertionResult Line_Is(const T_Draw& d, float ax, float ay, uint32_t ca, float bx, float by, uint32_t cb)
{
    if (d.Type != D3DPT_LINELIST || d.Primitives != 1 || d.V.size() != 2)
        return ::testing::AssertionFailure() << "not a single line";
    ::testing::AssertionResult a = Vertex_Is(d.V[0], ax, ay, ca);
    if (!a)
        return a;
    return Vertex_Is(d.V[1], bx, by, cb);
}

// The demo's options window, centred on 800 x 600, with its "Leave Demo" button.
TEST_F(GUIDraw, LeaveDemoButtonBoxAndCaption)
{
    gui.Window_Add("Options", 100, 100, 200, 140);
    for (int corner = 0; corner < 4; ++corner)
        gui.Window_SetColor("Options", corner, corner < 2 ? 68 : 34, corner < 2 ? 68 : 34, corner < 2 ? 136 : 68);
    gui.Window_SetAlpha("Options", 220, 220, 240, 240);
    gui.Window_Center("Options");
    CWindow* options = gui.Window_Find("Options");
    EXPECT_FLOAT_EQ(options->X, 300);
    EXPECT_FLOAT_EQ(options->Y, 230);
    options->Button_Add("EXIT", "Leave Demo", 20, 100, 160, 20);

    ASSERT_TRUE(options->Buttons->Draw(&dx));
    // Three draws: the face, the bevel's four lines, the caption's glyphs (the font bound).
    using S = std::vector<std::pair<D3DPRIMITIVETYPE, unsigned>>;
    EXPECT_EQ(Shape(), (S{{D3DPT_TRIANGLELIST, 2}, {D3DPT_LINELIST, 4}, {D3DPT_TRIANGLELIST, 20}}));
    const std::vector<T_Draw> d = Pieces();
    ASSERT_EQ(d.size(), 1u + 4u + 10u); // face, bevel, one quad per caption character
    // Alphas 220 and 240 at factor 0.005f give 109 and 119; at 0.01f 219 and 239.
    ASSERT_EQ(d[0].Type, D3DPT_TRIANGLESTRIP);
    ASSERT_EQ(d[0].V.size(), 4u);
    EXPECT_TRUE(Vertex_Is(d[0].V[0], -80, -30, Argb(109, DARK)));
    EXPECT_TRUE(Vertex_Is(d[0].V[1], 80, -30, Argb(109, DARK)));
    EXPECT_TRUE(Vertex_Is(d[0].V[2], -80, -50, Argb(119, DARK)));
    EXPECT_TRUE(Vertex_Is(d[0].V[3], 80, -50, Argb(119, DARK)));
    EXPECT_EQ(d[0].Texture0, nullptr);
    EXPECT_TRUE(Line_Is(d[1], -80, -30, Argb(219, LIGHT), 80, -30, Argb(219, LIGHT)));  // top
    EXPECT_TRUE(Line_Is(d[2], -80, -30, Argb(219, LIGHT), -80, -50, Argb(239, LIGHT))); // left
    EXPECT_TRUE(Line_Is(d[3], 80, -50, Argb(239, DARK), 80, -30, Argb(219, DARK)));     // right
    EXPECT_TRUE(Line_Is(d[4], 80, -50, Argb(239, DARK), -80, -50, Argb(239, DARK)));    // bottom

    // The caption starts 3 right of and 2 below the top-left corner: text (-77, 32), vertex y -32.
    ASSERT_EQ(d[5].Type, D3DPT_TRIANGLESTRIP);
    EXPECT_TRUE(Vertex_Is(d[5].V[0], -77, -32, Argb(219, LIGHT)));
    EXPECT_TRUE(Vertex_Is(d[5].V[3], -77 + 14.4f, -32 - 18, Argb(219, LIGHT)));
    EXPECT_EQ(d[5].Texture0, FontTexture());
    EXPECT_FLOAT_EQ(d[5].V[0].u, 'L' / 256.0f);
    EXPECT_EQ(device->BoundTexture(0), nullptr); // the writer unbinds its font

    // Without a font the box is drawn and no text.
    gui.Font = nullptr;
    device->ClearLog();
    ASSERT_TRUE(options->Buttons->Draw(&dx));
    EXPECT_EQ(Pieces().size(), 5u);
    EXPECT_FALSE(options->Buttons->Draw(nullptr));
}

// Expected glyph: character, left x and top y in text coordinates (y down).
struct T_Glyph_At {
    char c;
    float x, y;
};

TEST_F(GUIDraw, TextLayoutBreaksAtSlashNAndSkipsControlBytes)
{
    struct Case {
        const char* text;
        std::vector<T_Glyph_At> glyphs;
    } cases[] = {
        {"AB/nC", {{'A', 10, 20}, {'B', 18.64f, 20}, {'C', 10, 38}}},
        {"MA", {{'M', 10, 20}, {'A', 21.52f, 20}}},                     // 'M' advances 0.8 of its width
        {"A\n\tB\x80\xff" "C", {{'A', 10, 20}, {'B', 18.64f, 20}, {'C', 27.28f, 20}}}, // skipped: no advance
        {"M/nA", {{'M', 10, 20}, {'A', 10, 20 + 19.8f}}},              // down by the last glyph's height
        {"A/", {{'A', 10, 20}, {'/', 18.64f, 20}}},                     // a trailing slash is a glyph
        {"/xn", {{'/', 10, 20}, {'x', 18.64f, 20}, {'n', 27.28f, 20}}},
        {"/n/nA", {{'A', 10, 56}}},                                     // before any glyph: a space's height
        {"\x7f", {{'\x7f', 10, 20}}},
    };
    for (const Case& c : cases) {
        device->ClearLog();
        ASSERT_TRUE(gui.Text.Write(c.text, 10, 20, 100, 100, 0x80FF0000, 0.9f));
        EXPECT_EQ(Draws().size(), 1u) << "one draw per string: " << c.text;
        const std::vector<T_Draw> d = Pieces();
        ASSERT_EQ(d.size(), c.glyphs.size()) << c.text;
        for (size_t i = 0; i < d.size(); ++i) {
            const T_Glyph_At& g = c.glyphs[i];
            const float w = 14.4f, h = g.c == 'M' ? 19.8f : 18.0f;
            const unsigned char code = static_cast<unsigned char>(g.c);
            ASSERT_EQ(d[i].Type, D3DPT_TRIANGLESTRIP);
            ASSERT_EQ(d[i].Primitives, 2u);
            EXPECT_TRUE(Vertex_Is(d[i].V[0], g.x, -g.y, 0x80FF0000)) << c.text << " glyph " << i;
            EXPECT_TRUE(Vertex_Is(d[i].V[1], g.x + w, -g.y, 0x80FF0000)) << c.text << " glyph " << i;
            EXPECT_TRUE(Vertex_Is(d[i].V[2], g.x, -(g.y + h), 0x80FF0000)) << c.text << " glyph " << i;
            EXPECT_TRUE(Vertex_Is(d[i].V[3], g.x + w, -(g.y + h), 0x80FF0000)) << c.text << " glyph " << i;
            const float u0 = code / 256.0f, u1 = (code + 1) / 256.0f;
            EXPECT_EQ(d[i].V[0].u, u0);
            EXPECT_EQ(d[i].V[0].v, 0.25f);
            EXPECT_EQ(d[i].V[1].u, u1);
            EXPECT_EQ(d[i].V[2].v, 0.5f);
            EXPECT_EQ(d[i].V[3].u, u1);
            EXPECT_EQ(d[i].V[3].v, 0.5f);
            EXPECT_EQ(d[i].Texture0, FontTexture());
        }
    }

    // Empty: binds the font, draws nothing, unbinds.
    device->ClearLog();
    EXPECT_TRUE(gui.Text.Write("", 0, 0, 100, 100, 0xFFFFFFFF, 1));
    const std::vector<const T_DeviceCall*> binds = device->Find("SetTexture");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0]->Args[1], reinterpret_cast<uint64_t>(FontTexture()));
    EXPECT_EQ(binds[1]->Args[1], 0u);
    EXPECT_TRUE(Draws().empty());

    // No font, renderer or text: false with nothing bound.
    CText bare;
    bare.Renderer = &dx;
    device->ClearLog();
    EXPECT_FALSE(bare.Write("A", 0, 0, 100, 100, 0xFFFFFFFF, 1));
    bare.Renderer = nullptr;
    bare.Font = &font;
    EXPECT_FALSE(bare.Write("A", 0, 0, 100, 100, 0xFFFFFFFF, 1));
    EXPECT_FALSE(gui.Text.Write(nullptr, 0, 0, 100, 100, 0xFFFFFFFF, 1));
    EXPECT_TRUE(device->Calls().empty());
}

TEST_F(GUIDraw, WindowFaceOutlinesAndCloseMark)
{
    gui.Window_Add("W", 100, 50, 200, 100);
    gui.Window_SetAlpha("W", 200, 100, 50, 255);
    gui.Window_SetColor("W", 0, 1, 2, 3);
    gui.Window_SetColor("W", 2, 0x10, 0x20, 0x30);
    CWindow* w = gui.Window_Find("W");
    // Corners at 0.01f: 200 -> 199, 100 -> 99, 50 -> 49, 255 -> 254.
    const uint32_t a0 = Argb(199, LIGHT), a1 = Argb(99, LIGHT), a2 = Argb(49, LIGHT), a3 = Argb(254, LIGHT);
    const float l = -300, r = -100, t = 250, b = 150; // corners in vertex coordinates

    struct Case {
        bool closeByX, sizeByBorder;
    } cases[] = {{true, true}, {false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        w->CloseByX = c.closeByX;
        w->SizeByBorder = c.sizeByBorder;
        device->ClearLog();
        ASSERT_TRUE(w->Draw(&dx));
        // Two draws: the face, then the outlines and the close mark as one line list.
        using S = std::vector<std::pair<D3DPRIMITIVETYPE, unsigned>>;
        EXPECT_EQ(Shape(), (S{{D3DPT_TRIANGLEFAN, 2}, {D3DPT_LINELIST, c.closeByX ? 13u : 11u}}));
        const std::vector<T_Draw> d = Pieces();
        ASSERT_EQ(d.size(), c.closeByX ? 14u : 12u);

        ASSERT_EQ(d[0].Type, D3DPT_TRIANGLEFAN);
        ASSERT_EQ(d[0].V.size(), 4u);
        EXPECT_TRUE(Vertex_Is(d[0].V[0], l, t, Argb(199, 0x010203)));
        EXPECT_TRUE(Vertex_Is(d[0].V[1], r, t, Argb(99, 0xC0C0C0)));
        EXPECT_TRUE(Vertex_Is(d[0].V[2], r, b, Argb(49, 0x102030)));
        EXPECT_TRUE(Vertex_Is(d[0].V[3], l, b, Argb(254, 0xC0C0C0)));

        EXPECT_TRUE(Line_Is(d[1], l, t, a0, r, t, a1));
        EXPECT_TRUE(Line_Is(d[2], r, t, a1, r, b, a2));
        EXPECT_TRUE(Line_Is(d[3], r, b, a2, l, b, a3));
        EXPECT_TRUE(Line_Is(d[4], l, t, a0, l, b, a3)); // by Draw_Line

        // Inner outline: four lines from P0, then three from P1, over the same eight points.
        const float tx = r - 2, ty = t - 2, bx = r - 2, by = b + 2;
        const T_Vertex_PDT1 p[8] = {
            {l + 2, t - 2, 1, a0, 0, 0},
            {tx - 10, ty, 1, a1, 0, 0},
            c.closeByX ? T_Vertex_PDT1{tx - 10, ty - 10, 1, a1, 0, 0} : T_Vertex_PDT1{tx, ty, 1, a1, 0, 0},
            {tx, ty - 10, 1, a1, 0, 0},
            {bx, by + 7, 1, a2, 0, 0},
            c.sizeByBorder ? T_Vertex_PDT1{bx - 7, by, 1, a2, 0, 0} : T_Vertex_PDT1{bx, by, 1, a2, 0, 0},
            {l + 2, b + 2, 1, a3, 0, 0},
            {l + 2, t - 2, 1, a0, 0, 0},
        };
        for (int i = 0; i < 4; ++i) // P0-P1, P2-P3, P4-P5, P6-P7
            EXPECT_TRUE(Line_Is(d[5 + i], p[2 * i].x, p[2 * i].y, p[2 * i].Color, p[2 * i + 1].x, p[2 * i + 1].y,
                                p[2 * i + 1].Color)) << "line from P" << 2 * i;
        for (int i = 0; i < 3; ++i) // P1-P2, P3-P4, P5-P6
            EXPECT_TRUE(Line_Is(d[9 + i], p[2 * i + 1].x, p[2 * i + 1].y, p[2 * i + 1].Color, p[2 * i + 2].x,
                                p[2 * i + 2].y, p[2 * i + 2].Color)) << "line from P" << 2 * i + 1;
        if (c.closeByX) {
            // Close mark: a cross inside the notch at the bottom-right corner's alpha.
            EXPECT_TRUE(Line_Is(d[12], tx - 1, ty - 1, a2, tx - 7, ty - 7, a2));
            EXPECT_TRUE(Line_Is(d[13], tx - 7, ty - 1, a2, tx - 1, ty - 7, a2));
        }
    }
}

TEST_F(GUIDraw, CloseFadeRunsOverTheDrawsAndHidesTheWindow)
{
    gui.Window_Add("W", 0, 0, 100, 100);
    gui.Window_Add("Below", 0, 0, 50, 50);
    CWindow* w = gui.Window_Find("W");
    gui.FramesPerSecond = 3.75f; // 100 / 3.75 / 1.0 * 1.5 = 40
    strcpy(gui.MessageWindow, "W");
    strcpy(gui.MessageControl, "*X");
    ASSERT_TRUE(gui.Message_Progress());
    EXPECT_NEAR(w->FadeStep, 40, 1e-4);
    w->FadeStep = 40; // exactly, so the sequence below is 100, 60, 20, -20

    // Each draw uses the fade it found, then steps it: alpha 144 at fade 100, 60, 20.
    const struct {
        uint32_t alpha;
        float fadeAfter;
        bool visibleAfter;
    } frames[] = {{143, 60, true}, {86, 20, true}, {28, 100, false}};
    for (const auto& f : frames) {
        device->ClearLog();
        ASSERT_TRUE(gui.Draw());
        const std::vector<T_Draw> d = Pieces();
        ASSERT_FALSE(d.empty());
        // "Below" is drawn first (bottom of the stack); W's face follows Below's 14 pieces.
        ASSERT_EQ(d.size(), 28u);
        EXPECT_EQ(d[14].Type, D3DPT_TRIANGLEFAN);
        EXPECT_EQ(d[14].V[0].Color >> 24, f.alpha);
        EXPECT_FLOAT_EQ(w->Fade, f.fadeAfter);
        EXPECT_EQ(w->Visible, f.visibleAfter);
    }
    EXPECT_FALSE(w->Closing);
    EXPECT_FALSE(w->Active);
    EXPECT_FLOAT_EQ(w->FadeStep, 40);
    device->ClearLog();
    gui.Draw();
    EXPECT_EQ(Pieces().size(), 14u); // only "Below"

    // At 0 frames per second the step is infinite and the close ends at the next draw; a negative
    // or NaN rate would never end the fade, so it ends at the next draw too.
    for (float fps : {0.0f, -30.0f, NAN}) {
        w->Visible = w->Active = true;
        gui.FramesPerSecond = fps;
        ASSERT_TRUE(gui.Message_Progress());
        if (fps == 0) {
            EXPECT_TRUE(std::isinf(w->FadeStep));
        }
        gui.Draw();
        EXPECT_FALSE(w->Visible) << fps;
        EXPECT_FALSE(w->Closing) << fps;
        EXPECT_FLOAT_EQ(w->Fade, 100) << fps;
    }
}

TEST_F(GUIDraw, CheckBoxBevelAndMark)
{
    gui.Window_Add("Video", 100, 100, 420, 225);
    gui.Window_SetAlpha("Video", 220, 220, 240, 240);
    CWindow* video = gui.Window_Find("Video");
    video->Check_Add("UseFSAA", "FSAA", 20, 75, 10, 10);
    CCheck* check = video->Checks;
    // Box: L -280, T 125, R -270, B 115.
    const float l = -280, t = 125, r = -270, b = 115;

    for (bool mark : {true, false}) {
        gui.Check_Mark("Video", "UseFSAA", mark);
        device->ClearLog();
        ASSERT_TRUE(check->Draw(&dx));
        const std::vector<T_Draw> d = Pieces();
        ASSERT_EQ(d.size(), 1u + 4u + 4u + (mark ? 2u : 0u)); // face, bevel, "FSAA", cross
        EXPECT_TRUE(Vertex_Is(d[0].V[0], l, t, Argb(109, LIGHT)));
        EXPECT_TRUE(Vertex_Is(d[0].V[3], r, b, Argb(119, LIGHT)));
        const uint32_t upper = mark ? DARK : LIGHT, lower = mark ? LIGHT : DARK;
        EXPECT_TRUE(Line_Is(d[1], l, t, Argb(219, upper), r, t, Argb(219, upper)));
        EXPECT_TRUE(Line_Is(d[4], r, b, Argb(239, lower), l, b, Argb(239, lower)));
        // Caption 5 right of the box, its top 2 above the box's top.
        EXPECT_TRUE(Vertex_Is(d[5].V[0], r + 5, t + 2, Argb(219, LIGHT)));
        EXPECT_TRUE(Vertex_Is(d[5].V[3], r + 5 + 12.8f, t + 2 - 16, Argb(219, LIGHT)));
        if (mark) {
            EXPECT_TRUE(Line_Is(d[9], l + 2, t - 2, Argb(219, MARK), r - 2, b + 2, Argb(219, MARK)));
            EXPECT_TRUE(Line_Is(d[10], r - 2, t - 2, Argb(239, MARK), l + 2, b + 2, Argb(239, MARK)));
            // The cross follows the caption: a draw of its own, with the font unbound.
            const std::vector<T_Draw> draws = Draws();
            ASSERT_EQ(draws.size(), 4u);
            EXPECT_EQ(draws[2].Texture0, FontTexture());
            EXPECT_EQ(draws[3].Texture0, nullptr);
        }
    }
}

TEST_F(GUIDraw, SliderMarkerSitsAtTheValue)
{
    gui.Window_Add("Video", 100, 100, 420, 225);
    gui.Window_SetAlpha("Video", 220, 220, 240, 240);
    CWindow* video = gui.Window_Find("Video");
    video->Slider_Add("TerraQuali", "Terrain Detail", 20, 55, 160, 1.0f);
    CSlider* slider = video->Sliders;
    const float l = -280, t = 145; // bar's left and top in vertex coordinates

    struct Case {
        float min, max, value;
        float k; // marker's distance from the left end
    } cases[] = {
        {0.5f, 2, 1, 53},          // 53.33 truncated
        {100, 400, 30, -37},       // value below the range: left of the bar, truncated toward zero
        {0.5f, 2, 2, 160},
        {5, 5, 5, 0},              // empty range: the left end
        {5, 5, 7, 0},
    };
    for (const Case& c : cases) {
        slider->Min = c.min;
        slider->Max = c.max;
        slider->Value = c.value;
        device->ClearLog();
        ASSERT_TRUE(slider->Draw(&dx));
        const std::vector<T_Draw> d = Pieces();
        ASSERT_EQ(d.size(), 1u + 4u + 14u + 3u); // face, bevel, "Terrain Detail", marker
        // Caption 15 left of and above the bar.
        EXPECT_TRUE(Vertex_Is(d[5].V[0], l - 15, t + 15, Argb(219, LIGHT)));
        const float px = l + c.k, h = t;
        const size_t m = d.size() - 3;
        EXPECT_TRUE(Line_Is(d[m], px, h - 3, Argb(219, LIGHT), px + 1, h - 6, Argb(219, LIGHT))) << c.value;
        EXPECT_TRUE(Line_Is(d[m + 1], px + 1, h - 6, Argb(219, LIGHT), px - 1, h - 6, Argb(239, LIGHT))) << c.value;
        EXPECT_TRUE(Line_Is(d[m + 2], px, h - 3, Argb(219, LIGHT), px - 1, h - 6, Argb(239, LIGHT))) << c.value;
    }

    // The marker's top is the bar's top truncated to a whole unit.
    video->Y = 100.5f; // bar top at vertex y 144.5
    slider->Min = 0.5f, slider->Max = 2, slider->Value = 1;
    device->ClearLog();
    slider->Draw(&dx);
    const std::vector<T_Draw> d = Pieces();
    EXPECT_TRUE(Line_Is(d[d.size() - 3], l + 53, 141, Argb(219, LIGHT), l + 54, 138, Argb(219, LIGHT)));
}

TEST_F(GUIDraw, TextAreaShowsTheCallersTextInASunkenBox)
{
    gui.Window_Add("Intro", 200, 200, 400, 200);
    CWindow* intro = gui.Window_Find("Intro");
    char text[] = "AB/nC";
    intro->TextArea_Add("INTROTXT", text, 10, 20, 380, 130);
    CTextArea* area = intro->TextAreas;
    const float l = -190, t = 80;

    ASSERT_TRUE(area->Draw(&dx));
    std::vector<T_Draw> d = Pieces();
    ASSERT_EQ(d.size(), 1u + 4u + 3u);
    EXPECT_TRUE(Line_Is(d[1], l, t, Argb(143, DARK), l + 380, t, Argb(143, DARK))); // sunken: dark on top
    EXPECT_TRUE(Vertex_Is(d[5].V[0], l + 3, t - 2, Argb(143, LIGHT)));
    EXPECT_TRUE(Vertex_Is(d[7].V[0], l + 3, t - 2 - 16, Argb(143, LIGHT))); // "C" one 0.8-scaled line lower

    text[0] = 'Z'; // the caller's buffer is read again at every draw
    device->ClearLog();
    area->Draw(&dx);
    EXPECT_FLOAT_EQ(Pieces()[5].V[0].u, 'Z' / 256.0f);

    area->Text = nullptr; // the box only
    device->ClearLog();
    ASSERT_TRUE(area->Draw(&dx));
    EXPECT_EQ(Pieces().size(), 5u);
}

TEST_F(GUIDraw, ManagerSetsBlendingDrawsBottomToTopAndTheCursor)
{
    gui.Window_Add("Top", 0, 0, 100, 100);
    gui.Window_Add("Bottom", 0, 0, 200, 200);
    gui.Window_Add("Hidden", 0, 0, 300, 300);
    gui.Window_Find("Hidden")->Visible = false;
    gui.Mouse_SetData(font.Texture, 32, 24);
    gui.Mouse_Show(true);
    gui.MouseX = 402;
    gui.MouseY = 300;
    gui.MouseOffsetX = 1;
    gui.MouseOffsetY = 2;

    ASSERT_TRUE(gui.Draw());
    EXPECT_EQ(device->RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(device->RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(device->RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(device->StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(device->StageState(0, D3DTSS_ALPHAARG1), DWORD(D3DTA_TEXTURE));
    EXPECT_EQ(device->StageState(0, D3DTSS_ALPHAARG2), DWORD(D3DTA_TEXTURE));

    const std::vector<T_Draw> d = Pieces();
    ASSERT_EQ(d.size(), 14u + 14u + 1u);
    EXPECT_FLOAT_EQ(d[0].V[1].x, -200); // "Bottom" first: its right edge at x 200
    EXPECT_FLOAT_EQ(d[14].V[1].x, -300); // then "Top"
    for (size_t i = 0; i < 28; ++i) { // windows draw with modulated alpha and no texture
        EXPECT_EQ(d[i].Texture0, nullptr);
    }
    const std::vector<const T_DeviceCall*> draws = device->Find("DrawPrimitiveUP");
    EXPECT_EQ(draws[0]->State->StageState[0][D3DTSS_ALPHAOP], DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(draws[0]->State->StageState[0][D3DTSS_ALPHAARG1], DWORD(D3DTA_DIFFUSE));

    const T_Draw& cursor = d.back();
    ASSERT_EQ(cursor.Type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(cursor.Texture0, FontTexture());
    // X0 = (402 - 2) - 400 - 1 = -1, Y0 = (600 - 300) - 300 + 2 = 2.
    EXPECT_TRUE(Vertex_Is(cursor.V[0], -1, 2, 0xFFFFFFFF));
    EXPECT_TRUE(Vertex_Is(cursor.V[1], 31, 2, 0xDDFFFFFF));
    EXPECT_TRUE(Vertex_Is(cursor.V[2], 31, -22, 0xBBFFFFFF));
    EXPECT_TRUE(Vertex_Is(cursor.V[3], -1, -22, 0xDDFFFFFF));
    EXPECT_FLOAT_EQ(cursor.V[2].u, 0.95f);
    EXPECT_FLOAT_EQ(cursor.V[2].v, 0.95f);
    EXPECT_EQ(device->BoundTexture(0), FontTexture()); // the cursor texture stays bound

    // A cursor id of 64000 or more draws no cursor.
    gui.Mouse_SetData(64000, 32, 24);
    device->ClearLog();
    gui.Draw();
    EXPECT_EQ(Pieces().size(), 28u);
}

// One frame of a window with a button and a marked check box: pieces that share the texture and
// the primitive kind are one draw; a change of either draws what came before it first.
TEST_F(GUIDraw, ManagerGathersPiecesUntilTheTextureOrKindChanges)
{
    gui.Window_Add("W", 100, 100, 300, 200);
    CWindow* w = gui.Window_Find("W");
    w->Button_Add("B", "AB", 10, 20, 50, 20);
    w->Check_Add("C", "X", 10, 60, 10, 10);
    gui.Check_Mark("W", "C", true);
    dx.PolyCount = 0;
    ASSERT_TRUE(gui.Draw());

    const IDirect3DBaseTexture9* font = FontTexture();
    const struct {
        D3DPRIMITIVETYPE type;
        unsigned primitives;
        const IDirect3DBaseTexture9* texture;
    } expected[] = {
        {D3DPT_TRIANGLEFAN, 2, nullptr},   // window face
        {D3DPT_LINELIST, 13, nullptr},     // both outlines and the close mark
        {D3DPT_TRIANGLELIST, 2, nullptr},  // button face
        {D3DPT_LINELIST, 4, nullptr},      // its bevel
        {D3DPT_TRIANGLELIST, 4, font},     // "AB"
        {D3DPT_TRIANGLELIST, 2, nullptr},  // check-box face, after the font is unbound
        {D3DPT_LINELIST, 4, nullptr},      // its bevel
        {D3DPT_TRIANGLELIST, 2, font},     // "X"
        {D3DPT_LINELIST, 2, nullptr},      // the cross
    };
    const std::vector<T_Draw> d = Draws();
    ASSERT_EQ(d.size(), std::size(expected));
    for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].Type, expected[i].type) << "draw " << i;
        EXPECT_EQ(d[i].Primitives, expected[i].primitives) << "draw " << i;
        EXPECT_EQ(d[i].Texture0, expected[i].texture) << "draw " << i;
    }
    // Triangles are counted as the strips and fans were: 2 + 2 + 4 + 2 + 2.
    EXPECT_EQ(dx.PolyCount, 12u);
    // Unbinding both stages at the start, then the font bound and unbound for each caption; the
    // controls' own requests for unbound stages change nothing and are not sent.
    EXPECT_EQ(device->Find("SetTexture").size(), 2u + 2u + 2u);
    EXPECT_EQ(device->BoundTexture(0), nullptr);
}

// Strips become triangle lists with each triangle's vertices in the rasteriser's order for the
// strip, (0, 1, 2), (1, 3, 2), (2, 3, 4); pieces outside any scope have no renderer and are dropped.
TEST_F(GUIDraw, BatchListsStripTrianglesInStripOrder)
{
    T_Vertex_PDT1 v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = T_Vertex_PDT1{float(i), 0, 1, 0xFF000000u | unsigned(i), 0, 0};
    const struct {
        unsigned count;
        std::vector<int> order;
    } cases[] = {
        {2, {}},
        {3, {0, 1, 2}},
        {4, {0, 1, 2, 1, 3, 2}},
        {5, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        CGUIBatch batch;
        device->ClearLog();
        dx.PolyCount = 0;
        batch.Begin(&dx);
        batch.Strip_Add(v, c.count);
        batch.End();
        const std::vector<T_Draw> d = Draws();
        if (c.order.empty()) {
            EXPECT_TRUE(d.empty()) << c.count;
            continue;
        }
        ASSERT_EQ(d.size(), 1u) << c.count;
        ASSERT_EQ(d[0].Type, D3DPT_TRIANGLELIST);
        ASSERT_EQ(d[0].V.size(), c.order.size());
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(d[0].V[i].x, float(c.order[i])) << c.count << " vertex " << i;
        EXPECT_EQ(dx.PolyCount, c.count - 2);
    }

    CGUIBatch outside;
    device->ClearLog();
    outside.Strip_Add(v, 4);
    outside.Lines_Add(v, 2);
    outside.Texture_Set(font.Texture);
    outside.Flush();
    EXPECT_TRUE(device->Calls().empty());
}

TEST_F(GUIDraw, FadeScalesEveryAlphaOfTheWindowAndItsControls)
{
    gui.Window_Add("W", 100, 100, 300, 200);
    gui.Window_SetAlpha("W", 200, 200, 200, 200);
    CWindow* w = gui.Window_Find("W");
    w->Button_Add("B", "", 10, 10, 50, 20);
    struct Case {
        float fade;
        uint32_t frame, control; // alpha at 0.01f and 0.005f
    } cases[] = {{100, 199, 99}, {50, 99, 49}, {0, 0, 0}, {-20, 0, 0}, {300, 255, 255}};
    for (const Case& c : cases) {
        w->Fade = c.fade;
        device->ClearLog();
        w->Draw(&dx);
        const std::vector<T_Draw> d = Pieces();
        ASSERT_EQ(d.size(), 14u + 5u);
        EXPECT_EQ(d[0].V[0].Color >> 24, c.frame) << c.fade;
        EXPECT_EQ(d[14].V[0].Color >> 24, c.control) << c.fade;
        EXPECT_EQ(d[15].V[0].Color >> 24, c.frame) << c.fade;
    }
}

TEST_F(GUIDraw, RendererSizesDriveCentringAndTheMouse)
{
    gui.Window_Add("W", 0, 0, 420, 225);
    EXPECT_TRUE(gui.Window_Center("W"));
    EXPECT_FLOAT_EQ(gui.Window_Find("W")->X, 190);
    EXPECT_FLOAT_EQ(gui.Window_Find("W")->Y, 187.5f);

    dx.ScreenWidth = 1600;
    dx.ScreenHeight = 1200;
    EXPECT_TRUE(gui.Mouse_SetPos(400, 300));
    EXPECT_FLOAT_EQ(gui.MouseX, 200);
    EXPECT_FLOAT_EQ(gui.MouseY, 150);
    dx.ScreenHeight = 0;
    EXPECT_FALSE(gui.Mouse_SetPos(10, 10));
    EXPECT_FLOAT_EQ(gui.MouseX, 200);
}

} // namespace
