// CSkyDome: dome and cloud-cap geometry, their buffers, and the sky pass.
#include "sky/SkyDome.h"

#include <cmath>
#include <new>

#include "core/Camera.h"
#include "sky/SkyInternal.h"
#include "win32/Win32Core.h"

namespace {

constexpr unsigned DOME_RINGS = 30;   // 3-degree bands from the zenith to the horizon
constexpr unsigned CLOUD_RINGS = 12;  // the cap reaches 36 degrees from the zenith
constexpr unsigned RING_AZIMUTHS = 61; // 6-degree steps, the last equal to the first
constexpr unsigned DOME_VERTICES = DOME_RINGS * RING_AZIMUTHS * 2;
constexpr unsigned CLOUD_VERTICES = CLOUD_RINGS * RING_AZIMUTHS * 2;
constexpr uint32_t CLOUD_COLOR = 0x90FFFFFF;
constexpr float CLOUD_DRIFT_PER_MS = 0.0000033333333f; // texture widths per ms for layer 0

// Point (i, j) of a half-ellipsoid: polar angle a from the zenith, azimuth b. Built in double so that
// the horizon ring lies on y = 0 or just above it, not a hair below (which would colour it black).
struct SkyPoint {
    double x, y, z;
};

SkyPoint Sky_Point(double a, double b, double radius, double height, double lift)
{
    return {radius * sin(b) * sin(a), height * cos(a) + lift, radius * cos(b) * sin(a)};
}

double Sky_RingAngle(unsigned ring) { return ring * M_PI / 60.0; }
double Sky_Azimuth(unsigned j) { return j * M_PI / 30.0; }

void SkyDome_Free(CSkyDome& sky)
{
    delete[] sky.DomeVertices;
    sky.DomeVertices = nullptr;
    delete[] sky.CloudVertices;
    sky.CloudVertices = nullptr;
    Device_Release(sky.DomeBuffer);
    Device_Release(sky.CloudBuffer);
    sky.DomeVertexCount = sky.CloudVertexCount = 0;
}

} // namespace

CSkyDome::CSkyDome()
{
    Set_Turbolence(3.7f);
    Set_SunByTime(12, 0);
}

CSkyDome::~CSkyDome() { SkyDome_Free(*this); }

bool CSkyDome::Create(CRenderer* renderer)
{
    SkyDome_Free(*this); // a second Create rebuilds

    DomeVertices = new (std::nothrow) T_Vertex_PD[DOME_VERTICES];
    if (!DomeVertices) {
        Sky_Log(renderer, "Error!!! Allocate Sky Dome Vertices\n");
        return false;
    }
    for (unsigned i = 0; i < DOME_RINGS; i++) {
        for (unsigned j = 0; j < RING_AZIMUTHS; j++) {
            const double b = Sky_Azimuth(j);
            const SkyPoint pa = Sky_Point(Sky_RingAngle(i), b, 15.0, 7.5, 0.0);
            const SkyPoint pb = Sky_Point(Sky_RingAngle(i + 1), b, 15.0, 7.5, 0.0);
            T_Vertex_PD* v = &DomeVertices[(i * RING_AZIMUTHS + j) * 2];
            v[0] = {float(pa.x), float(pa.y), float(pa.z), 0};
            v[1] = {float(pb.x), float(pb.y), float(pb.z), 0};
        }
    }
    DomeVertexCount = DOME_VERTICES;
    Sun_Update(); // colours the array; the buffer does not exist yet
    if (renderer)
        DomeBuffer = Sky_CreateBuffer(renderer, DomeVertices, DOME_VERTICES * sizeof(T_Vertex_PD),
                                      D3DFVF_XYZ | D3DFVF_DIFFUSE, "Error!!! Create Sky Dome Vertex Buffer\n");

    CloudVertices = new (std::nothrow) T_Vertex_PDT1[CLOUD_VERTICES];
    if (!CloudVertices) {
        Sky_Log(renderer, "Error!!! Allocate Cloud Vertices\n");
        return false;
    }
    for (unsigned i = 0; i < CLOUD_RINGS; i++) {
        for (unsigned j = 0; j < RING_AZIMUTHS; j++) {
            const double b = Sky_Azimuth(j);
            const double a0 = Sky_RingAngle(i), a1 = Sky_RingAngle(i + 1);
            // The texture is projected straight down from the dome onto a flat sky: (tan a cos b, tan a sin b).
            const SkyPoint da = Sky_Point(a0, b, 15.0, 7.5, 0.0);
            const SkyPoint db = Sky_Point(a1, b, 15.0, 7.5, 0.0);
            const SkyPoint pc = Sky_Point(a0, b, 15.0, 10.0, -9.0);
            const SkyPoint pd = Sky_Point(a1, b, 15.0, 10.0, -9.0);
            T_Vertex_PDT1* v = &CloudVertices[(i * RING_AZIMUTHS + j) * 2];
            v[0] = {float(pc.x), float(pc.y), float(pc.z), CLOUD_COLOR, float(da.z / (2 * da.y)),
                    float(da.x / (2 * da.y))};
            v[1] = {float(pd.x), float(pd.y), float(pd.z), CLOUD_COLOR, float(db.z / (2 * db.y)),
                    float(db.x / (2 * db.y))};
        }
    }
    CloudVertexCount = CLOUD_VERTICES;
    if (renderer)
        CloudBuffer = Sky_CreateBuffer(renderer, CloudVertices, CLOUD_VERTICES * sizeof(T_Vertex_PDT1),
                                       D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                       "Error!!! Create Cloud Vertex Buffer\n");
    return true;
}

namespace {

// A strip from its buffer, or from memory when the buffer could not be made; without draw only the
// stream is bound.
void Strip_Draw(CRenderer* renderer, IDirect3DVertexBuffer9* buffer, const void* vertices, uint32_t count,
                UINT stride, bool draw)
{
    IDirect3DDevice9* device = renderer->D3DDevice;
    if (buffer)
        device->SetStreamSource(0, buffer, 0, stride);
    if (!draw)
        return;
    if (buffer)
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, count - 2);
    else
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, count - 2, vertices, stride);
    renderer->PolyCount += count - 2;
}

// The sky pass. Without draw it sets every device state the pass leaves behind and draws nothing:
// of the stars' states the flare and the clouds set all again but the world transform and depth writes.
void Sky_Pass(CSkyDome& sky, CRenderer* renderer, CCamera* camera, bool draw)
{
    if (!renderer || !renderer->D3DDevice || !camera || !sky.DomeVertices)
        return;
    IDirect3DDevice9* device = renderer->D3DDevice;

    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    renderer->RenderFlag_Set(7, false);
    renderer->RenderFlag_Set(2, false);
    renderer->VertexFormat_Set(1);
    renderer->Texture_Set(0, TEXTURE_CLEAR);

    // The sky is drawn from the dome's centre so that it surrounds the viewer wherever it stands.
    const T_Vector3D kept = camera->Position;
    camera->SetPosition(0, 1, 0);
    renderer->View_Set(camera->GetCameraMatrix());
    Strip_Draw(renderer, sky.DomeBuffer, sky.DomeVertices, sky.DomeVertexCount, sizeof(T_Vertex_PD), draw);

    camera->SetPosition(0, 0, 0);
    renderer->View_Set(camera->GetCameraMatrix());
    CStars& stars = sky.Stars;
    if (draw) {
        stars.Draw();
    } else if (stars.Get_Visible() && stars.VisibleCount > 0 && stars.Vertices && stars.Renderer &&
               stars.Renderer->D3DDevice) {
        stars.Renderer->World_Set(0, 0, 0, 0, 0, 0); // where Draw leaves them
        stars.Renderer->D3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    }

    // Sun flare: one additive sprite of fixed pixel size in the sun's direction.
    renderer->Texture_Set(0, sky.SunTexture);
    Sky_SetPointSprites(device, 0.0001f, 160.0f, false); // pixels
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x40);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    const T_Vector3D sun = sky.Get_SunDir();
    T_Vertex_PD flare = {sun.x, sun.y, sun.z, 0x10909090};
    if (draw)
        renderer->Draw_Points(&flare, 1, sizeof(T_Vertex_PD));

    camera->SetPosition(0, 0.2f, 0);
    renderer->View_Set(camera->GetCameraMatrix());
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    const DWORD t = GetTickCount() % 1000000;
    renderer->VertexFormat_Set(5);
    if (sky.CloudVertices) {
        for (unsigned k = 0; k < SKY_CLOUD_LAYERS; k++) {
            if (sky.CloudTextures[k] >= TEXTURE_NONE || !sky.CloudLayerOn[k])
                continue;
            T_Matrix4x4 drift = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
            drift.m[8] = float(double(2 * k + 1) * t * CLOUD_DRIFT_PER_MS);
            const D3DMATRIX transform = CRenderer::Matrix2D3D(drift);
            device->SetTransform(D3DTS_TEXTURE0, &transform);
            renderer->Texture_Set(0, sky.CloudTextures[k]);
            Strip_Draw(renderer, sky.CloudBuffer, sky.CloudVertices, sky.CloudVertexCount, sizeof(T_Vertex_PDT1),
                       draw);
        }
    }
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

    camera->SetPosition(kept);
    renderer->View_Set(camera->GetCameraMatrix());
}

} // namespace

void CSkyDome::Render(CRenderer* renderer, CCamera* camera) { Sky_Pass(*this, renderer, camera, true); }

void CSkyDome::Render_States(CRenderer* renderer, CCamera* camera) { Sky_Pass(*this, renderer, camera, false); }
