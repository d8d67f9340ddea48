// CText with the demo's font on the off-screen OpenGL device: the ink of neighbouring glyphs keeps
// even gaps inside a word and never touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Renderer.h"
#include "gui/Text.h"

namespace {

// A strip of the 800-unit-wide virtual screen, two device pixels per unit so that gaps resolve to
// half a unit.
constexpr int kZoom = 2;
constexpr float kViewWidth = 800.0f, kViewHeight = 40.0f;
constexpr unsigned kWidth = unsigned(kViewWidth) * kZoom, kHeight = unsigned(kViewHeight) * kZoom;
constexpr float kLeft = -390.0f, kTop = -12.0f; // text origin from the strip's centre, y downward
constexpr unsigned kInk = 64;                   // brightness from which a pixel counts as ink

class TextSpacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        D3DDISPLAYMODE mode{kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
        dx.Device_Init(nullptr, 0, mode, false, false, 0);
        ASSERT_NE(dx.D3DDevice, nullptr) << "no off-screen OpenGL device";
        std::string atlas = QUENTA_DEMO_FONT_ATLAS;
        font.Texture = dx.Texture_AddToList(&atlas[0]);
        ASSERT_LT(font.Texture, 64000u) << atlas;
        dx.Font_Create(&font, 32, 255, 16, 16, 18, 256, 256);
        text.Renderer = &dx;
        text.Font = &font;
    }

    // The columns of the frame that hold ink after writing text white on black, as the GUI draws it;
    // the frame is kept as png unless that is null. Empty when the frame cannot be read.
    std::vector<bool> Columns_Ink(const std::string& line, float scale, const char* png)
    {
        dx.ClearColor_Set(0, 0xFF000000);
        dx.RenderFlag_Set(0, true);
        dx.Render_Begin();
        IDirect3DDevice9* device = dx.D3DDevice;
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
        dx.RenderFlag_Set(7, false);
        dx.RenderFlag_Set(2, false);
        dx.Projection_Set2D(kViewWidth, kViewHeight);
        dx.VertexFormat_Set(5);
        EXPECT_TRUE(text.Write(line.c_str(), kLeft, kTop, 100, 100, 0xFFFFFFFF, scale));
        dx.Render_End();
        std::vector<uint32_t> frame(size_t(kWidth) * kHeight);
        std::vector<bool> ink;
        if (!dx.Screenshot_Read(frame.data()) || (png && !dx.Screenshot_Save(png)))
            return ink;
        ink.assign(kWidth, false);
        for (size_t i = 0; i < frame.size(); ++i)
            if ((frame[i] & 0xFF) >= kInk)
                ink[i % kWidth] = true;
        return ink;
    }

    CDX dx;
    T_Font font{};
    CText text;
};

int Ink_Last(const std::vector<bool>& ink)
{
    for (int x = int(ink.size()) - 1; x >= 0; --x)
        if (ink[size_t(x)])
            return x;
    return -1;
}

struct T_Gap {
    std::string Pair; // the two characters, with the spaces between them
    int Pixels;       // blank columns between their ink; 0 when they touch
};

TEST_F(TextSpacing, NeighbouringGlyphsKeepEvenGapsAndNeverTouch)
{
    // Captions of the demo's screens and its overlay, at the GUI's two scales.
    const struct {
        const char* Text;
        float Scale;
    } captions[] = {{"View Distance (200m)", 0.8f}, {"Terrain Detail", 0.8f}, {"FPS: 60", 0.8f}, {"Terrain Detail", 0.9f}};
    for (const auto& caption : captions) {
        const std::string line = caption.Text;
        SCOPED_TRACE(line + " at scale " + std::to_string(caption.Scale));
        const std::string shot = "text_spacing_" + std::to_string(&caption - captions) + ".png";
        // Ink of each prefix: the columns a glyph adds right of the ones before it are its own.
        std::vector<std::vector<bool>> prefixes;
        for (size_t n = 0; n <= line.size(); ++n) {
            prefixes.push_back(Columns_Ink(line.substr(0, n), caption.Scale, n == line.size() ? shot.c_str() : nullptr));
            ASSERT_FALSE(prefixes.back().empty());
        }
        // From each glyph's ink to the next glyph's, over any spaces between them.
        std::vector<T_Gap> inWords, betweenWords;
        size_t previous = line.size();
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == ' ')
                continue;
            if (previous < line.size()) {
                const int before = Ink_Last(prefixes[previous + 1]);
                ASSERT_GE(before, 0);
                const std::vector<bool>& with = prefixes[i + 1];
                int x = before + 1;
                while (x < int(with.size()) && !with[size_t(x)])
                    ++x;
                ASSERT_LT(x, int(with.size())) << "no ink for '" << line[i] << "'";
                const T_Gap gap{line.substr(previous, i + 1 - previous), x - before - 1};
                (i == previous + 1 ? inWords : betweenWords).push_back(gap);
            }
            previous = i;
        }
        ASSERT_FALSE(inWords.empty());
        auto byWidth = [](const T_Gap& a, const T_Gap& b) { return a.Pixels < b.Pixels; };
        const T_Gap narrowest = *std::min_element(inWords.begin(), inWords.end(), byWidth);
        const T_Gap widest = *std::max_element(inWords.begin(), inWords.end(), byWidth);
        std::string all;
        for (const T_Gap& gap : inWords)
            all += " " + gap.Pair + ":" + std::to_string(gap.Pixels);
        SCOPED_TRACE("gaps in pixels of half a unit:" + all);
        for (const T_Gap& gap : inWords) {
            EXPECT_GT(gap.Pixels, 0) << "'" << gap.Pair << "' touch";
            // About twice: one pixel more for the rounding of both edges.
            EXPECT_LE(gap.Pixels, 2 * narrowest.Pixels + 1)
                << "'" << gap.Pair << "' stand " << gap.Pixels << " pixels apart, '" << narrowest.Pair << "' "
                << narrowest.Pixels;
        }
        for (const T_Gap& gap : betweenWords)
            EXPECT_GT(gap.Pixels, 2 * widest.Pixels)
                << "the space of '" << gap.Pair << "' (" << gap.Pixels << " pixels) parts words less than '"
                << widest.Pair << "' (" << widest.Pixels << ") parts letters";
    }
}

} // namespace
