// Tutorial 07: your own terrain and your own model: a zone made by Quenta3DZoneGen from a height map,
// and a model made by Quenta3DModelConv, standing on it in front of the camera.
// Usage: 07-your-own-content --data ZONE_DIR [MODEL.q3m]
#include "Tutorial.h"

#include <cstdio>

namespace {

constexpr float EYE_HEIGHT = 1.65f;    // units above the ground
constexpr float MODEL_DISTANCE = 12.0f; // units ahead of the camera

} // namespace

int main(int argc, char** argv)
{
    T_Tutorial tutorial;
    if (!Tutorial_Open(tutorial, argc, argv, "Quenta3D tutorial 07: your own terrain and model"))
        return 1;
    CRenderer& renderer = tutorial.Renderer;

    // Quenta3DZoneGen --out DIR wrote the zone and its ground textures where OutdoorDemo looks for them.
    COutdoor outdoor;
    outdoor.Link_Renderer(&renderer);
    outdoor.Link_Logfile(&tutorial.Log);
    std::string path = Tutorial_DataPath(tutorial, "World/Zone_001/area.dat");
    if (!outdoor.Zone_Load(&path[0])) {
        std::fprintf(stderr, "%s: no zone in %s (see Tutorial_Log.txt)\n", argv[0], path.c_str());
        Tutorial_Close(tutorial);
        return 1;
    }
    path = Tutorial_DataPath(tutorial, "!final.bmp");
    outdoor.TerrainTexture = renderer.Texture_AddToList(&path[0]);
    path = Tutorial_DataPath(tutorial, "dm.bmp");
    outdoor.DetailTexture = renderer.Texture_AddToList(&path[0]);
    outdoor.SkyDome.Create(&renderer);
    T_World_Time afternoon = {15, 0, 0};
    outdoor.World_Time_Set(&afternoon);
    outdoor.World_Time_SetDayInSec(0);
    outdoor.SkyDome.Set_SunByTime(15.0f, 0.0f);
    outdoor.SkyDome.Sun_Update();
    outdoor.Set_SunLight();

    // The camera in the middle of the zone's first 256 units, looking along +z.
    CCamera camera;
    camera.SetPosition(128.0f, 0.0f, 100.0f);
    camera.Position.y = outdoor.Terrain_GetHeight(camera.Position) + EYE_HEIGHT;
    camera.Rotation.x = 0.08f; // a little down, onto the ground the model stands on

    // Quenta3DModelConv stored the texture names as it wrote them (with the folder of --out), so the
    // model loads from the working folder the conversion ran in.
    CQuentaModel model;
    model.Renderer = &renderer;
    const bool withModel = !tutorial.Arguments.empty();
    if (withModel && !model.LoadModel(nullptr, &tutorial.Arguments[0][0], 1.0f, nullptr)) {
        std::fprintf(stderr, "%s: the model %s does not load (see Tutorial_Log.txt)\n", argv[0],
                     tutorial.Arguments[0].c_str());
        Tutorial_Close(tutorial);
        return 1;
    }
    // On the ground ahead: the lowest point of the model's box touches the terrain.
    T_Vector3D place = {camera.Position.x, 0.0f, camera.Position.z + MODEL_DISTANCE};
    place.y = outdoor.Terrain_GetHeight(place) - model.Bounds.Min.y;

    while (Tutorial_NextFrame(tutorial)) {
        renderer.RenderFlag_Set(0, true);
        renderer.RenderFlag_Set(1, true);
        renderer.ClearColor_Set(0, 0xFF000000 | outdoor.LightColor);
        renderer.Render_Begin();
        renderer.World_Set(0, 0, 0, 0, 0, 0);
        renderer.View_Set(camera.GetCameraMatrix());
        renderer.Projection_SetPerspective(70.0f, 4, 3, 0.1f, outdoor.ViewDistance, 0);
        renderer.RenderFlag_Set(7, true);
        outdoor.Terrain_Render(&camera);
        if (withModel) {
            // The terrain pass leaves the sun's light set; the model is lit by it too.
            renderer.View_Set(camera.GetCameraMatrix());
            renderer.World_Set(place.x, place.y, place.z, 0.0f, 0.6f, 0.0f);
            renderer.VertexFormat_Set(3);
            renderer.D3DDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
            model.RenderModel();
        }
        renderer.Render_End();
    }
    return Tutorial_Close(tutorial);
}
