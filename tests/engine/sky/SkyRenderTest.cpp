// The sky pass on the recording device: draws, their states, cloud drift, polygon count, camera restore.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SkyTestSupport.h"
#include "support/StateDiff.h"
#include "core/Camera.h"
#include "sky/SkyDome.h"
#include "win32/Win32Core.h"

namespace {

// Treats a matrix as 16 consecutive floats starting at _11 and allows each an absolute difference
// of 1e-6, enough for rounding in separately built views.
bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b)
{
    for (int i = 0; i < 16; i++)
        if (std::fabs((&a._11)[i] - (&b._11)[i]) > 1e-6f)
            return false;
    return true;
}

class SkyRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(renderer.Device(), nullptr);
        ASSERT_TRUE(sky.Create(&renderer.dx));
        renderer.dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
        for (int k = 0; k < 2; k++) {
            const std::string path = Test_File("cloud" + std::to_string(k) + ".tga");
            // Layer 1 subtracts x from each texel, so the two files differ: at x = 3 it holds
            // 0x80FFFFFC where layer 0 holds 0x80FFFFFF.
            ASSERT_TRUE(Test_WriteTGA(path, 8, 8, [k](unsigned x, unsigned) { return 0x80FFFFFFu - k * x; }));
            cloud[k] = renderer.dx.Texture_AddToList(const_cast<char*>(path.c_str()), 0);
            // An id of 64000 would count as untextured and the layer would silently not be drawn.
            ASSERT_LT(cloud[k], 64000u);
        }
        // Far from the origin and turned, so a view taken from the dome's centre cannot be
        // confused with the camera's own, and a position that is not restored shows up.
        camera.SetPosition(413.5f, 16.55f, 170.9f);
        camera.AngleRotate(0.3f, 1.2f, 0.0f);
    }
    // The manual clock is shared by the process, so a test that sets it must not leave it on for
    // the next one.
    void TearDown() override { Shim_SetManualClock(false); }

    // Renders one pass and returns how much it added to PolyCount.
    uint32_t RenderOnce()
    {
        // Cleared first, so the draws read afterwards belong to this pass alone. PolyCount keeps
        // adding up over passes, which is why the result is a difference.
        renderer.Device()->ClearLog();
        const uint32_t before = renderer.dx.PolyCount;
        sky.Render(&renderer.dx, &camera);
        return renderer.dx.PolyCount - before;
    }
    // Moves a copy of the camera and keeps its rotation, giving the view Render should use when it
    // shifts only the eye. The fixture's camera stays where it is.
    D3DMATRIX ViewFrom(float x, float y, float z)
    {
        CCamera at = camera;
        at.SetPosition(x, y, z);
        return CRenderer::Matrix2D3D(at.GetCameraMatrix());
    }
    std::vector<const T_DeviceCall*> CloudDraws()
    {
        std::vector<const T_DeviceCall*> draws;
        // Cloud draws are recognised by the vertex buffer bound at the moment of the call. Clouds
        // drawn from memory go through another call and are not found here.
        for (const T_DeviceCall* call : renderer.Device()->Draws())
            if (call->State->Stream == sky.CloudBuffer && call->Name == "DrawPrimitive")
                draws.push_back(call);
        return draws;
    }

    T_RecordingRenderer renderer;
    CSkyDome sky;
    CCamera camera;
    unsigned cloud[2] = {};
};

TEST_F(SkyRender, PolyCountGrowsByDomeAndActiveLayers)
{
    struct Case {
        bool on[2];
        bool textured[2];
        uint32_t growth;
    };
    // A strip of n vertices has n - 2 triangles: 3658 for the dome and 1462 for each cloud layer.
    // A layer counts only when it is both switched on and textured; in the third row each layer
    // lacks one of the two.
    const Case cases[] = {
        {{false, false}, {true, true}, 3658},
        {{true, true}, {false, false}, 3658},
        {{true, false}, {false, true}, 3658},
        {{true, false}, {true, true}, 3658 + 1462},
        {{true, true}, {true, true}, 3658 + 2 * 1462},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 2; k++) {
            sky.CloudLayerOn[k] = c.on[k];
            sky.CloudTextures[k] = c.textured[k] ? cloud[k] : 64000;
        }
        EXPECT_EQ(RenderOnce(), c.growth);
        // Turns the growth back into a number of layers: (5120 - 3658) / 1462 = 1.
        EXPECT_EQ(CloudDraws().size(), (c.growth - 3658) / 1462);
    }
}

TEST_F(SkyRender, DrawsDomeStarsSunAndCloudsFromTheDomeCentre)
{
    sky.Stars.Link_Renderer(&renderer.dx);
    sky.Stars.Init(50);
    sky.CloudLayerOn[0] = true;
    sky.CloudTextures[0] = cloud[0];
    const T_Vector3D kept = camera.Position;
    // Taken before the pass, to compare with the view left on the device afterwards.
    const D3DMATRIX view = CRenderer::Matrix2D3D(camera.GetCameraMatrix());
    RenderOnce();
    CRecordingDevice* device = renderer.Device();
    const auto draws = device->Draws();
    // Fatal on a mismatch because the checks below index the draws by their order. Dome first and
    // clouds last matters too: with the depth test off, later draws cover earlier ones.
    ASSERT_EQ(draws.size(), 5u); // dome, stars, moon, sun flare, one cloud layer

    const T_DeviceCall& dome = *draws[0];
    EXPECT_EQ(dome.Name, "DrawPrimitive");
    EXPECT_EQ(dome.Args[0], uint64_t(D3DPT_TRIANGLESTRIP));
    EXPECT_EQ(dome.Args[2], 3658u);
    EXPECT_EQ(dome.State->Stream, sky.DomeBuffer);
    EXPECT_EQ(dome.State->RenderState[D3DRS_ZENABLE], DWORD(D3DZB_FALSE));
    EXPECT_EQ(dome.State->RenderState[D3DRS_LIGHTING], DWORD(FALSE));
    EXPECT_EQ(dome.State->RenderState[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
    EXPECT_EQ(dome.State->RenderState[D3DRS_ALPHABLENDENABLE], DWORD(FALSE));
    EXPECT_EQ(dome.State->Texture[0], nullptr);
    // The eye sits one unit above the plane of the dome's rim.
    EXPECT_TRUE(SameMatrix(dome.State->Transform[Transform_Slot(D3DTS_VIEW)], ViewFrom(0, 1, 0)));

    EXPECT_EQ(draws[1]->Args[0], uint64_t(D3DPT_POINTLIST)); // stars
    // Stars and sun are seen from the origin, because their positions are directions from that
    // point.
    EXPECT_TRUE(SameMatrix(draws[1]->State->Transform[Transform_Slot(D3DTS_VIEW)], ViewFrom(0, 0, 0)));

    const T_DeviceCall& sun = *draws[3];
    EXPECT_EQ(sun.Args[0], uint64_t(D3DPT_POINTLIST));
    ASSERT_EQ(sun.VertexCount(), 1u);
    const T_Vector3D dir = sky.Get_SunDir();
    // The flare is a single point placed at the unit sun direction, one unit from the eye.
    EXPECT_FLOAT_EQ(sun.Position(0).x, dir.x);
    EXPECT_FLOAT_EQ(sun.Position(0).y, dir.y);
    EXPECT_FLOAT_EQ(sun.Position(0).z, dir.z);
    // The source colour is multiplied by itself before being added. With a white texel, 0x90 or
    // 144 adds 144 * 144 / 255, about 81, to each channel.
    EXPECT_EQ(sun.Diffuse(0), 0x10909090u);
    EXPECT_FLOAT_EQ(D3D_BitsFloat(sun.State->RenderState[D3DRS_POINTSIZE]), 160.0f);
    EXPECT_FLOAT_EQ(D3D_BitsFloat(sun.State->RenderState[D3DRS_POINTSIZE_MIN]), 0.0001f);
    // With scaling off the point size is in pixels, so the flare stays 160 pixels wide whatever
    // its distance.
    EXPECT_EQ(sun.State->RenderState[D3DRS_POINTSCALEENABLE], DWORD(FALSE));
    EXPECT_EQ(sun.State->RenderState[D3DRS_POINTSPRITEENABLE], DWORD(TRUE));
    EXPECT_EQ(sun.State->RenderState[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCCOLOR));
    EXPECT_EQ(sun.State->RenderState[D3DRS_DESTBLEND], DWORD(D3DBLEND_ONE));
    EXPECT_EQ(sun.State->RenderState[D3DRS_ALPHABLENDENABLE], DWORD(TRUE));
    EXPECT_TRUE(SameMatrix(sun.State->Transform[Transform_Slot(D3DTS_VIEW)], ViewFrom(0, 0, 0)));

    const T_DeviceCall& clouds = *draws[4];
    EXPECT_EQ(clouds.Args[2], 1462u);
    EXPECT_EQ(clouds.State->Stream, sky.CloudBuffer);
    EXPECT_EQ(clouds.State->StreamStride, 24u);
    EXPECT_NE(clouds.State->Texture[0], nullptr);
    // Makes the device apply the texture matrix to two coordinates; without it the drift would
    // have no effect.
    EXPECT_EQ(clouds.State->StageState[0][D3DTSS_TEXTURETRANSFORMFLAGS], DWORD(D3DTTFF_COUNT2));
    EXPECT_EQ(clouds.State->RenderState[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(clouds.State->RenderState[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(clouds.State->RenderState[D3DRS_ALPHATESTENABLE], DWORD(FALSE));
    // The eye is 0.2 above the origin: the cap's centre at y = 1 is overhead, while its rim at
    // about -0.91 falls below eye level.
    EXPECT_TRUE(SameMatrix(clouds.State->Transform[Transform_Slot(D3DTS_VIEW)], ViewFrom(0, 0.2f, 0)));

    // Afterwards: the camera where it was, its view set again, texture transform and blending off.
    EXPECT_EQ(camera.Position.x, kept.x);
    EXPECT_EQ(camera.Position.y, kept.y);
    EXPECT_EQ(camera.Position.z, kept.z);
    EXPECT_TRUE(SameMatrix(device->Transform(D3DTS_VIEW), view));
    // Left on, this would shift the texture coordinates of whatever is drawn next on stage 0.
    EXPECT_EQ(device->StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_DISABLE));
    EXPECT_EQ(device->RenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
}

TEST_F(SkyRender, CloudLayersDriftWithTheTickCount)
{
    for (int k = 0; k < 2; k++) {
        sky.CloudLayerOn[k] = true;
        sky.CloudTextures[k] = cloud[k];
    }
    struct Case {
        DWORD ms;
        float u0, u1;
    };
    // t wraps every 1000 s, so 1150 s drifts like 150 s.
    const Case cases[] = {{0, 0, 0}, {150000, 0.5f, 1.5f}, {1150000, 0.5f, 1.5f}, {30000, 0.1f, 0.3f}};
    for (const Case& c : cases) {
        // Set before rendering, since the drift is worked out from the tick count during the pass.
        Shim_SetManualClock(true, c.ms);
        RenderOnce();
        const auto draws = CloudDraws();
        ASSERT_EQ(draws.size(), 2u);
        const float expected[2] = {c.u0, c.u1};
        for (int k = 0; k < 2; k++) {
            const D3DMATRIX& m = draws[k]->State->Transform[Transform_Slot(D3DTS_TEXTURE0)];
            // Two-dimensional texture coordinates are extended with a 1 in third place, so the
            // third row holds the shift: _31 moves u and _32 moves v.
            EXPECT_NEAR(m._31, expected[k], 1e-6) << c.ms << " layer " << k;
            EXPECT_EQ(m._11, 1.0f);
            EXPECT_EQ(m._22, 1.0f);
            EXPECT_EQ(m._32, 0.0f);
        }
    }
}

TEST_F(SkyRender, WithoutBuffersTheSkyIsDrawnFromMemory)
{
    CSkyDome bare;
    // Create must still return true when both buffers fail. Each failure only leaves its own line
    // in the log and a null buffer.
    const std::string text =
        Test_WithoutBuffers(renderer, "sky_render_nobuffer.log", [&] { EXPECT_TRUE(bare.Create(&renderer.dx)); });
    EXPECT_NE(text.find("Error!!! Create Sky Dome Vertex Buffer"), std::string::npos) << text;
    EXPECT_NE(text.find("Error!!! Create Cloud Vertex Buffer"), std::string::npos) << text;
    EXPECT_EQ(bare.DomeBuffer, nullptr);
    EXPECT_EQ(bare.CloudBuffer, nullptr);

    bare.CloudLayerOn[0] = true;
    bare.CloudTextures[0] = cloud[0];
    bare.Sun_Update(); // recolours the array alone
    renderer.Device()->ClearLog();
    const uint32_t before = renderer.dx.PolyCount;
    bare.Render(&renderer.dx, &camera);
    EXPECT_EQ(renderer.dx.PolyCount - before, 3658u + 1462u);
    const auto strips = renderer.Device()->Find("DrawPrimitiveUP");
    // The point sprites may use the same call, so the count is a lower bound; the dome is the
    // first entry and the clouds are the last.
    ASSERT_GE(strips.size(), 2u);
    EXPECT_EQ(strips[0]->Args[0], uint64_t(D3DPT_TRIANGLESTRIP));
    // DrawPrimitiveUP has no start vertex, so the triangle count is argument 1 here and argument 2
    // in DrawPrimitive.
    EXPECT_EQ(strips[0]->Args[1], 3658u);
    ASSERT_EQ(strips[0]->Data.size(), 3660u * 16);
    EXPECT_EQ(memcmp(strips[0]->Data.data(), bare.DomeVertices, 3660 * 16), 0);
    EXPECT_EQ(strips.back()->Args[1], 1462u);
}

// Render_States leaves a device as Render leaves an identical one, and draws nothing: every render,
// stage and sampler state, transform, light, the vertex format and the stage-0 texture (by its list
// entry), with and without stars and cloud layers.
TEST_F(SkyRender, RenderStatesLeavesTheDeviceAsRenderDoes)
{
    // Both devices must see the same tick count, or their cloud texture matrices would differ.
    Shim_SetManualClock(true, 40000);
    const struct {
        bool stars;
        bool layers[2];
    } cases[] = {{false, {false, false}}, {true, {true, true}}, {true, {false, true}}, {false, {true, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stars " << c.stars << " layers " << c.layers[0] << c.layers[1]);
        // Two separate devices with identical preparation, one for each method, so that neither
        // run can inherit states from the other.
        T_RecordingRenderer drawn, set;
        CSkyDome drawnSky, setSky;
        for (auto [r, s] : {std::pair{&drawn, &drawnSky}, std::pair{&set, &setSky}}) {
            ASSERT_NE(r->Device(), nullptr);
            ASSERT_TRUE(s->Create(&r->dx));
            r->dx.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 200.0f, 0);
            for (int k = 0; k < 2; k++) {
                // These files were written by SetUp and are only loaded again here, once for each
                // renderer.
                const std::string path = Test_File("cloud" + std::to_string(k) + ".tga");
                s->CloudTextures[k] = r->dx.Texture_AddToList(const_cast<char*>(path.c_str()), 0);
                s->CloudLayerOn[k] = c.layers[k];
            }
            s->SunTexture = s->CloudTextures[1];
            s->Stars.Link_Renderer(&r->dx);
            s->Stars.Init(20);
            s->Stars.Set_Visible(c.stars);
            r->Device()->ClearLog();
        }
        const T_Vector3D kept = camera.Position;
        drawnSky.Render(&drawn.dx, &camera);
        setSky.Render_States(&set.dx, &camera);
        EXPECT_FALSE(drawn.Device()->Draws().empty());
        EXPECT_TRUE(set.Device()->Draws().empty());
        EXPECT_EQ(camera.Position.x, kept.x);
        EXPECT_EQ(camera.Position.z, kept.z);

        T_DeviceState a = drawn.Device()->State(), b = set.Device()->State();
        // Texture pointers differ between the devices, so a texture is compared by its index in
        // the list. No texture gives -1 and one that is not in the list gives -2, which keeps the
        // two apart.
        auto entry = [](CDX& dx, IDirect3DBaseTexture9* texture) {
            for (unsigned id = 0; id < dx.Texture_GetCount(); id++)
                if (dx.TextureList[id].Texture == texture)
                    return int(id);
            return texture ? -2 : -1;
        };
        EXPECT_EQ(entry(drawn.dx, a.Texture[0]), entry(set.dx, b.Texture[0]));
        // Cleared after the comparison above because pointers from two devices can never match in
        // the state comparison.
        for (unsigned stage = 0; stage < D3DMAXTEXTURESTAGES; stage++)
            a.Texture[stage] = b.Texture[stage] = nullptr;
        EXPECT_EQ(State_Differences(a, b, nullptr, true), ""); // buffers are each device's own
    }
}

TEST_F(SkyRender, NothingIsDrawnBeforeCreateOrWithoutCamera)
{
    CSkyDome fresh;
    const T_Vector3D kept = camera.Position;
    // All three calls share one log, so a draw from any of them fails the check below.
    renderer.Device()->ClearLog();
    fresh.Render(&renderer.dx, &camera);
    sky.Render(&renderer.dx, nullptr);
    sky.Render(nullptr, &camera);
    EXPECT_TRUE(renderer.Device()->Draws().empty());
    // The early exits must leave the camera in place as well, not just skip the drawing.
    EXPECT_EQ(camera.Position.x, kept.x);
    EXPECT_EQ(camera.Position.y, kept.y);
    EXPECT_EQ(camera.Position.z, kept.z);
}

} // namespace
