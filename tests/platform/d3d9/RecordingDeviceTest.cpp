// Recording device: Direct3D 9 defaults, state queries, in-memory resources, call log and draw capture.
#include "d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
struct T_ColouredVertex {
    float x, y, z;
    D3DCOLOR colour;
};
constexpr DWORD FVF_PD = D3DFVF_XYZ | D3DFVF_DIFFUSE;

IDirect3DVertexBuffer9* Buffer_Make(CRecordingDevice& dev, const T_ColouredVertex* v, UINT count)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    EXPECT_EQ(D3D_OK, dev.CreateVertexBuffer(count * sizeof(*v), D3DUSAGE_WRITEONLY, FVF_PD, D3DPOOL_DEFAULT, &vb,
                                             nullptr));
    void* p = nullptr;
    EXPECT_EQ(D3D_OK, vb->Lock(0, 0, &p, 0));
    std::memcpy(p, v, count * sizeof(*v));
    EXPECT_EQ(D3D_OK, vb->Unlock());
    return vb;
}
} // namespace

TEST(RecordingDevice, StartsWithDirect3D9Defaults)
{
    CRecordingDevice dev(320, 200);
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGSTART, D3D_FloatBits(0.0f)},
        {D3DRS_FOGEND, D3D_FloatBits(1.0f)},
        {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_AMBIENT, 0},
        {D3DRS_POINTSIZE, D3D_FloatBits(1.0f)},
        {D3DRS_POINTSCALE_A, D3D_FloatBits(1.0f)},
        {D3DRS_POINTSCALE_B, D3D_FloatBits(0.0f)},
        {D3DRS_POINTSPRITEENABLE, FALSE},
        {D3DRS_CLIPPLANEENABLE, 0},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_STENCILENABLE, FALSE},
        {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_STENCILREF, 0},
        {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    };
    for (const auto& c : renderStates) {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(D3D_OK, dev.GetRenderState(c.state, &value));
        EXPECT_EQ(c.value, value) << "render state " << c.state;
    }
    for (DWORD stage = 0; stage < D3DMAXTEXTURESTAGES; ++stage) {
        EXPECT_EQ(stage == 0 ? DWORD(D3DTOP_MODULATE) : DWORD(D3DTOP_DISABLE), dev.StageState(stage, D3DTSS_COLOROP));
        EXPECT_EQ(stage == 0 ? DWORD(D3DTOP_SELECTARG1) : DWORD(D3DTOP_DISABLE), dev.StageState(stage, D3DTSS_ALPHAOP));
        EXPECT_EQ(D3DTA_TEXTURE, dev.StageState(stage, D3DTSS_COLORARG1));
        EXPECT_EQ(D3DTA_CURRENT, dev.StageState(stage, D3DTSS_COLORARG2));
        EXPECT_EQ(stage, dev.StageState(stage, D3DTSS_TEXCOORDINDEX));
        EXPECT_EQ(DWORD(D3DTADDRESS_WRAP), dev.SamplerState(stage, D3DSAMP_ADDRESSU));
        EXPECT_EQ(DWORD(D3DTEXF_POINT), dev.SamplerState(stage, D3DSAMP_MAGFILTER));
        EXPECT_EQ(DWORD(D3DTEXF_POINT), dev.SamplerState(stage, D3DSAMP_MINFILTER));
        EXPECT_EQ(DWORD(D3DTEXF_NONE), dev.SamplerState(stage, D3DSAMP_MIPFILTER));
        EXPECT_EQ(nullptr, dev.BoundTexture(stage));
    }
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE7}) {
        const D3DMATRIX m = dev.Transform(t);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(r == c ? 1.0f : 0.0f, m.m[r][c]) << "transform " << t;
    }
    const D3DVIEWPORT9 vp = dev.Viewport();
    EXPECT_EQ(320u, vp.Width);
    EXPECT_EQ(200u, vp.Height);
    EXPECT_EQ(1.0f, vp.MaxZ);
}

TEST(RecordingDevice, RefusesOutOfRangeStateAndKeepsTheRest)
{
    CRecordingDevice dev;
    D3DMATRIX m = Matrix_Identity();
    float plane[4] = {0, 1, 0, 0};
    D3DLIGHT9 light{};
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3DRS_STATE_COUNT), 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.SetTextureStageState(D3DMAXTEXTURESTAGES, D3DTSS_COLOROP, D3DTOP_ADD));
    EXPECT_EQ(D3DERR_INVALIDCALL,
              dev.SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(D3DTSS_STATE_COUNT), 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(D3DSAMP_STATE_COUNT), 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(1), &m));
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.SetTransform(D3DTS_WORLD, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.SetClipPlane(D3DMAXUSERCLIPPLANES, plane));
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.SetLight(0, &light)); // light type 0 is no light type
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.GetLight(5, &light));  // never set
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.SetFVF(0x8000)); // no such format bit
    const D3DVIEWPORT9 outside = {700, 0, 200, 100, 0, 1};
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.SetViewport(&outside));
    EXPECT_EQ(0u, dev.StateChanges());
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.Calls().back().Result); // refused calls are logged with their result
}

TEST(RecordingDevice, AnswersQueriesWithWhatWasSet)
{
    CRecordingDevice dev;
    D3DMATRIX view = Matrix_Identity();
    view._41 = 5.0f;
    view._43 = -2.0f;
    ASSERT_EQ(D3D_OK, dev.SetTransform(D3DTS_VIEW, &view));
    D3DMATRIX got{};
    ASSERT_EQ(D3D_OK, dev.GetTransform(D3DTS_VIEW, &got));
    EXPECT_EQ(0, std::memcmp(&view, &got, sizeof(view)));

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    light.Direction = {0.0f, -1.0f, 0.0f};
    ASSERT_EQ(D3D_OK, dev.SetLight(3, &light));
    ASSERT_EQ(D3D_OK, dev.LightEnable(3, 7)); // any non-zero enables
    EXPECT_TRUE(dev.LightEnabled(3));
    EXPECT_FALSE(dev.LightEnabled(2));
    EXPECT_EQ(-1.0f, dev.Light(3).Direction.y);

    D3DMATERIAL9 material{};
    material.Diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
    ASSERT_EQ(D3D_OK, dev.SetMaterial(&material));
    EXPECT_EQ(0.3f, dev.Material().Diffuse.b);

    const float plane[4] = {1, 2, 3, 4};
    ASSERT_EQ(D3D_OK, dev.SetClipPlane(5, plane));
    float back[4] = {};
    ASSERT_EQ(D3D_OK, dev.GetClipPlane(5, back));
    EXPECT_EQ(4.0f, back[3]);

    ASSERT_EQ(D3D_OK, dev.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE));
    DWORD arg = 0;
    ASSERT_EQ(D3D_OK, dev.GetTextureStageState(1, D3DTSS_COLORARG1, &arg));
    EXPECT_EQ(D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, arg);
    ASSERT_EQ(D3D_OK, dev.SetRenderState(D3DRS_FOGEND, D3D_FloatBits(80.0f)));
    EXPECT_EQ(80.0f, dev.RenderStateFloat(D3DRS_FOGEND));
}

// Any index may hold a light; only the number enabled at once is limited. LightEnable at an index never set
// creates Direct3D's default light there.
TEST(RecordingDevice, LightsAtAnyIndexWithALimitOnlyOnEnabledOnes)
{
    CRecordingDevice dev;
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Range = 5.0f;
    ASSERT_EQ(D3D_OK, dev.SetLight(1000, &light));
    ASSERT_EQ(D3D_OK, dev.LightEnable(1000, TRUE));
    D3DLIGHT9 got{};
    ASSERT_EQ(D3D_OK, dev.GetLight(1000, &got));
    EXPECT_EQ(5.0f, got.Range);

    ASSERT_EQ(D3D_OK, dev.LightEnable(70000, TRUE));
    ASSERT_EQ(D3D_OK, dev.GetLight(70000, &got));
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, got.Type);
    EXPECT_EQ(1.0f, got.Diffuse.g);
    EXPECT_EQ(1.0f, got.Direction.z);

    for (DWORD i = 0; i < D3D9_MAX_ACTIVE_LIGHTS - 2; ++i)
        ASSERT_EQ(D3D_OK, dev.LightEnable(10 * i, TRUE));
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.LightEnable(5, TRUE)); // one more than lights at once
    BOOL on = TRUE;
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.GetLightEnable(5, &on)); // the refused enable created no light
    EXPECT_EQ(D3D_OK, dev.LightEnable(1000, TRUE)); // already on: no change needed
    ASSERT_EQ(D3D_OK, dev.LightEnable(1000, FALSE));
    EXPECT_EQ(D3D_OK, dev.LightEnable(5, TRUE)); // a place is free again
    ASSERT_EQ(D3D_OK, dev.GetLightEnable(1000, &on));
    EXPECT_FALSE(on);
    EXPECT_TRUE(dev.LightEnabled(5));
    EXPECT_TRUE(dev.LightEnabled(70000));
    EXPECT_FALSE(dev.LightEnabled(1000));
}

TEST(RecordingDevice, LogsRedundantSetsButCountsOnlyChanges)
{
    CRecordingDevice dev;
    dev.SetRenderState(D3DRS_LIGHTING, TRUE); // already the default
    dev.SetRenderState(D3DRS_LIGHTING, FALSE);
    dev.SetRenderState(D3DRS_LIGHTING, FALSE);
    dev.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE); // default
    D3DMATRIX identity = Matrix_Identity();
    dev.SetTransform(D3DTS_WORLD, &identity); // default
    EXPECT_EQ(3u, dev.Count("SetRenderState"));
    EXPECT_EQ(1u, dev.StateChanges());

    const T_DeviceCall* last = dev.Last("SetTransform");
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(uint64_t(D3DTS_WORLD), last->Args[0]);
    EXPECT_EQ(1.0f, last->DataAs<D3DMATRIX>()._44);

    const auto sets = dev.Find("SetRenderState");
    ASSERT_EQ(3u, sets.size());
    EXPECT_EQ((std::vector<uint64_t>{D3DRS_LIGHTING, FALSE}), sets[1]->Args);
    EXPECT_EQ(nullptr, dev.Last("DrawPrimitive"));
    dev.ClearLog();
    EXPECT_TRUE(dev.Calls().empty());
    EXPECT_EQ(1u, dev.StateChanges());
}

TEST(RecordingDevice, BuffersAndTexturesHoldWhatWasWritten)
{
    CRecordingDevice dev;
    const T_ColouredVertex quad[4] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}, {1, 1, 0, 4}};
    IDirect3DVertexBuffer9* vb = Buffer_Make(dev, quad, 4);
    D3DVERTEXBUFFER_DESC vbDesc{};
    ASSERT_EQ(D3D_OK, vb->GetDesc(&vbDesc));
    EXPECT_EQ(64u, vbDesc.Size);
    EXPECT_EQ(D3DRTYPE_VERTEXBUFFER, vbDesc.Type);
    void* p = nullptr;
    ASSERT_EQ(D3D_OK, vb->Lock(16, 16, &p, D3DLOCK_READONLY));
    EXPECT_EQ(0, std::memcmp(p, &quad[1], 16));
    EXPECT_EQ(D3D_OK, vb->Unlock());
    EXPECT_EQ(D3DERR_INVALIDCALL, vb->Unlock());          // not locked
    EXPECT_EQ(D3DERR_INVALIDCALL, vb->Lock(48, 32, &p, 0)); // past the end
    EXPECT_EQ(D3DERR_INVALIDCALL, vb->Lock(65, 0, &p, 0));
    vb->Release();

    IDirect3DIndexBuffer9* ib = nullptr;
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &ib, nullptr));
    EXPECT_EQ(nullptr, ib);
    ASSERT_EQ(D3D_OK, dev.CreateIndexBuffer(12, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib, nullptr));
    D3DINDEXBUFFER_DESC ibDesc{};
    ASSERT_EQ(D3D_OK, ib->GetDesc(&ibDesc));
    EXPECT_EQ(D3DFMT_INDEX32, ibDesc.Format);
    EXPECT_EQ(12u, ibDesc.Size);
    ib->Release();

    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(D3D_OK, dev.CreateTexture(8, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr));
    EXPECT_EQ(4u, tex->GetLevelCount()); // 8x2, 4x1, 2x1, 1x1
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(D3D_OK, tex->GetLevelDesc(2, &desc));
    EXPECT_EQ(2u, desc.Width);
    EXPECT_EQ(1u, desc.Height);
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
    D3DLOCKED_RECT rect{};
    const RECT part = {2, 1, 4, 2};
    ASSERT_EQ(D3D_OK, tex->LockRect(0, &rect, &part, 0));
    EXPECT_EQ(32, rect.Pitch);
    static_cast<uint32_t*>(rect.pBits)[0] = 0x80FF0000;
    EXPECT_EQ(D3DERR_INVALIDCALL, tex->LockRect(0, &rect, nullptr, 0)); // already locked
    ASSERT_EQ(D3D_OK, tex->UnlockRect(0));
    ASSERT_EQ(D3D_OK, tex->LockRect(0, &rect, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0x80FF0000u, static_cast<uint32_t*>(rect.pBits)[8 + 2]);
    tex->UnlockRect(0);
    const RECT outside = {6, 0, 9, 1};
    EXPECT_EQ(D3DERR_INVALIDCALL, tex->LockRect(0, &rect, &outside, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, tex->LockRect(4, &rect, nullptr, 0));
    tex->Release();
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr));
}

TEST(RecordingDevice, BoundResourcesStayAliveUntilUnbound)
{
    CRecordingDevice dev;
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(D3D_OK, dev.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr));
    ASSERT_EQ(D3D_OK, dev.SetTexture(1, tex));
    EXPECT_EQ(1u, tex->Release()); // the device still holds it
    IDirect3DBaseTexture9* got = nullptr;
    ASSERT_EQ(D3D_OK, dev.GetTexture(1, &got));
    EXPECT_EQ(tex, got);
    EXPECT_EQ(1u, got->Release());
    ASSERT_EQ(D3D_OK, dev.SetTexture(1, nullptr)); // last reference: freed (ASan watches)
    EXPECT_EQ(nullptr, dev.BoundTexture(1));
}

TEST(RecordingDevice, UserPointerDrawsCopyTheirVerticesAndState)
{
    CRecordingDevice dev;
    dev.SetFVF(FVF_PD);
    const T_ColouredVertex fan[4] = {
        {-1, -1, 0.5f, 0xFFFF0000}, {-1, 1, 0.5f, 0xFF00FF00}, {1, 1, 0.5f, 0xFF0000FF}, {1, -1, 0.5f, 0x80FFFFFF}};
    dev.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    ASSERT_EQ(D3D_OK, dev.DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(T_ColouredVertex)));
    dev.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

    const T_DeviceCall* draw = dev.Last("DrawPrimitiveUP");
    ASSERT_NE(nullptr, draw);
    ASSERT_EQ(4u, draw->VertexCount());
    EXPECT_EQ(1.0f, draw->Position(2).x);
    EXPECT_EQ(0.5f, draw->Position(3).z);
    EXPECT_EQ(0xFF00FF00u, draw->Diffuse(1));
    EXPECT_EQ(0x80FFFFFFu, draw->Diffuse(3));
    ASSERT_TRUE(draw->State);
    EXPECT_EQ(DWORD(TRUE), draw->State->RenderState[D3DRS_ALPHABLENDENABLE]); // state at the draw, not now

    struct T_TexturedVertex {
        float x, y, z, u, v;
    } tri[3] = {{0, 0, 0, 0.25f, 0.5f}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 0};
    dev.SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    ASSERT_EQ(D3D_OK, dev.DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 2, indices, D3DFMT_INDEX16, tri, 20));
    draw = dev.Last("DrawIndexedPrimitiveUP");
    ASSERT_EQ(6u, draw->IndexCount());
    EXPECT_EQ(2u, draw->Index(3));
    EXPECT_EQ(0.5f, draw->TexCoord(draw->Index(5), 0, 1));
    EXPECT_EQ(0u, draw->Diffuse(0)); // no colour in this format

    const uint16_t beyond[3] = {0, 1, 3}; // index 3 is past the 3 vertices given
    EXPECT_EQ(D3DERR_INVALIDCALL,
              dev.DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, beyond, D3DFMT_INDEX16, tri, 20));
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, 12)); // stride < format
    EXPECT_EQ(4u, dev.Draws().size());
}

TEST(RecordingDevice, BufferDrawsCopyTheVerticesTheyRead)
{
    CRecordingDevice dev;
    T_ColouredVertex v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = {float(i), 0, 0, D3DCOLOR(i)};
    IDirect3DVertexBuffer9* vb = Buffer_Make(dev, v, 6);
    dev.SetFVF(FVF_PD);
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)); // nothing bound
    dev.SetStreamSource(0, vb, 0, sizeof(T_ColouredVertex));
    vb->Release();

    ASSERT_EQ(D3D_OK, dev.DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2));
    const T_DeviceCall* draw = dev.Last("DrawPrimitive");
    ASSERT_EQ(4u, draw->VertexCount());
    EXPECT_EQ(2.0f, draw->Position(0).x);
    EXPECT_EQ(5u, draw->Diffuse(3));

    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(D3D_OK, dev.CreateIndexBuffer(8, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr));
    void* p = nullptr;
    ib->Lock(0, 0, &p, 0);
    const uint16_t idx[4] = {9, 0, 2, 1}; // the 9 lies outside the range drawn below
    std::memcpy(p, idx, sizeof(idx));
    ib->Unlock();
    dev.SetIndices(ib);
    ib->Release();
    ASSERT_EQ(D3D_OK, dev.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 3, 0, 3, 1, 1));
    draw = dev.Last("DrawIndexedPrimitive");
    ASSERT_EQ(3u, draw->IndexCount());
    EXPECT_EQ(2u, draw->Index(1));
    EXPECT_EQ(5.0f, draw->Position(draw->Index(1)).x); // base vertex 3 + index 2

    const struct {
        INT base;
        UINT start, count;
    } refused[] = {
        {0, 0, 1}, // index 9 reads past the six vertices
        {4, 1, 1}, // base 4 + index 2 = vertex 6, past the end
        {0, 2, 1}, // indices 2..4 past the four in the buffer
        {-1, 1, 1},
    };
    for (const auto& r : refused)
        EXPECT_EQ(D3DERR_INVALIDCALL, dev.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, r.base, 0, 3, r.start, r.count))
            << "base " << r.base << " start " << r.start;
    EXPECT_EQ(D3DERR_INVALIDCALL, dev.DrawPrimitive(D3DPT_TRIANGLELIST, 4, 1)); // vertices 4..6
}
