// The title: the black fade-in, the title and subtitle that rise and fade out, and the loading line.
#include "Overlay.h"

#include "Demo.h"

namespace {

const float kPerMs = 0.00033333333f; // 1 / 3000 ms, as a single-precision constant

// trunc(factor x 255), kept within a byte (the factor stays within 0..1 for times of 0..3000 ms).
uint32_t Alpha_FromFactor(float factor)
{
    const float alpha = factor * 255.0f;
    return alpha <= 0.0f ? 0u : alpha >= 255.0f ? 255u : uint32_t(alpha);
}

char g_Title[] = "Halvane Techdemo";
char g_Subtitle[] = "Part: Outdoor  (Ver 1.0)";
char g_Loading[] = ">> Loading <<";

void Title_Set2D()
{
    Renderer->RenderFlag_Set(7, false);
    Renderer->RenderFlag_Set(2, false);
    Renderer->Projection_Set2D(800.0f, 600.0f);
    Renderer->VertexFormat_Set(5);
}

} // namespace

void Demo_DrawTitle(bool loading, float fadeOut, float fadeIn)
{
    IDirect3DDevice9* device = Renderer->D3DDevice;
    if (!device)
        return;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    const uint32_t black = Alpha_FromFactor(1.0f - fadeIn * kPerMs) << 24;
    T_Vertex_PDT1 quad[4] = {
        {-401.0f, -301.0f, 1.0f, black, 0.0f, 0.0f},
        {401.0f, -301.0f, 1.0f, black, 1.0f, 0.0f},
        {401.0f, 301.0f, 1.0f, black, 1.0f, 1.0f},
        {-401.0f, 301.0f, 1.0f, black, 0.0f, 1.0f},
    };
    // In a normal frame the overlay has set the 2D state already; the loading frame comes before any
    // overlay, and without a vertex format the device would refuse the quad.
    if (loading)
        Title_Set2D();
    Renderer->Texture_Set(0, TEXTURE_NONE);
    Renderer->Draw_TriangleFan(quad, 4, sizeof(T_Vertex_PDT1));

    const float k = 1.0f - fadeOut * kPerMs;
    Title_Set2D();
    const uint32_t a = Alpha_FromFactor(k) << 24;
    Renderer->Font_Write(Demo_Font, -220.0f, -100.0f - 150.0f * (1.0f - k), g_Title, a | 0xf0f5f5, a | 0x704040, 2.0f,
                         2.0f);
    Renderer->Font_Write(Demo_Font, -120.0f, -60.0f - 125.0f * (1.0f - k), g_Subtitle, a | 0x909590, a | 0x909090,
                         1.0f, 1.2f);
    if (loading)
        Renderer->Font_Write(Demo_Font, -100.0f, 100.0f, g_Loading, 0xfff5f5f0, 0xff404070, 1.5f, 1.5f);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}
