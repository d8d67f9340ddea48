// CStars: star field and moon sprites, drawn as point sprites from a static buffer.
#include "sky/Stars.h"

#include <cstdlib>
#include <new>

#include "sky/SkyInternal.h"

namespace {

void Stars_Free(T_Vertex_PD*& vertices, IDirect3DVertexBuffer9*& buffer, bool& hasBuffer)
{
    Device_Release(buffer);
    hasBuffer = false;
    delete[] vertices;
    vertices = nullptr;
}

} // namespace

CStars::CStars() = default;

CStars::~CStars()
{
    Stars_Free(Vertices, Buffer, HasBuffer);
    Renderer = nullptr;
}

bool CStars::Link_Renderer(CRenderer* renderer)
{
    Renderer = renderer;
    return renderer != nullptr;
}

bool CStars::Init(int count)
{
    // A second Init replaces the first field rather than leaking it.
    Stars_Free(Vertices, Buffer, HasBuffer);
    StarCount = VisibleCount = 0;

    // A negative count is no table that can be allocated; for 0 the device refuses the empty buffer.
    // The buffer's length is a 32-bit byte count.
    if (count >= 0 && static_cast<uint64_t>(count) * sizeof(T_Vertex_PD) <= UINT32_MAX)
        Vertices = new (std::nothrow) T_Vertex_PD[static_cast<size_t>(count)];
    if (!Vertices) {
        Sky_Log(Renderer, "Error!!! Create Stars Vertices\n");
        return false;
    }
    StarCount = VisibleCount = static_cast<uint32_t>(count);

    for (uint32_t i = 0; i < StarCount; i++) {
        const int r1 = rand();
        const int r2 = rand();
        const int r3 = rand();
        Vertices[i].x = static_cast<float>((r1 % 40) * 0.1 - 2.0);
        Vertices[i].y = static_cast<float>((r2 % 20) * 0.1);
        Vertices[i].z = static_cast<float>((r3 % 40) * 0.1 - 2.0);
        Vertices[i].Color = 0xFFDCDCFF;
    }

    Buffer = Renderer ? Sky_CreateBuffer(Renderer, Vertices, StarCount * sizeof(T_Vertex_PD),
                                         D3DFVF_XYZ | D3DFVF_DIFFUSE, "Error!!! Create Stars Vertex Buffer\n")
                      : nullptr;
    if (!Buffer)
        return false; // drawn from memory
    HasBuffer = true;
    return false;
}

unsigned CStars::Set_StarTexture(unsigned id)
{
    StarTexture = id;
    return id;
}

unsigned CStars::Set_MoonTexture(unsigned id)
{
    MoonTexture = id;
    return id;
}

unsigned CStars::Set_Visible(unsigned count)
{
    VisibleCount = count < StarCount ? count : StarCount;
    return VisibleCount;
}

void CStars::Set_Visible(bool visible) { Visible = visible; }

bool CStars::Get_Visible() { return Visible; }

uint8_t CStars::Set_AlphaRef(unsigned ref)
{
    AlphaRef = static_cast<uint8_t>(ref & 0xFF);
    return AlphaRef;
}

bool CStars::Draw()
{
    if (!Visible || VisibleCount == 0 || !Vertices)
        return false;
    if (!Renderer || !Renderer->D3DDevice)
        return false;
    IDirect3DDevice9* device = Renderer->D3DDevice;

    Renderer->World_Set(0, 0, 0, 0, 0, 0);
    Renderer->VertexFormat_Set(1);
    Renderer->Texture_Set(0, StarTexture);

    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, AlphaRef);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    Sky_SetPointSprites(device, 0.0001f, 0.02f, true); // sprites shrink with distance

    if (HasBuffer) {
        device->SetStreamSource(0, Buffer, 0, sizeof(T_Vertex_PD));
        device->DrawPrimitive(D3DPT_POINTLIST, 0, VisibleCount);
    } else {
        Renderer->Draw_Points(Vertices, VisibleCount, sizeof(T_Vertex_PD));
    }

    // The moon: one larger sprite where star 0 is, blended so that its dark parts let the sky through.
    Sky_SetFloatState(device, D3DRS_POINTSIZE, 0.25f);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    device->SetRenderState(D3DRS_ALPHAREF, 16);
    Renderer->Texture_Set(0, MoonTexture);
    Renderer->Draw_Points(Vertices, 1, sizeof(T_Vertex_PD));

    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    Sky_EndPointSprites(device);
    return true;
}
