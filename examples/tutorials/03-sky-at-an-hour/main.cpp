// Tutorial 03: the sky dome at an hour of your choice: sun, daylight colours, clouds, stars at night.
// Usage: 03-sky-at-an-hour [hour 0..23] [minute 0..59]
#include "Tutorial.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    T_Tutorial tutorial;
    if (!Tutorial_Open(tutorial, argc, argv, "Quenta3D tutorial 03: the sky at an hour"))
        return 1;
    const std::vector<std::string>& args = tutorial.Arguments;
    const int hour = args.size() > 0 ? std::atoi(args[0].c_str()) % 24 : 17;
    const int minute = args.size() > 1 ? std::atoi(args[1].c_str()) % 60 : 0;
    CRenderer& renderer = tutorial.Renderer;
    T_Font font = {};
    Tutorial_LoadFont(tutorial, font);

    // The dome is coloured by a daylight model from the sun's position, which follows the hour.
    CSkyDome sky;
    sky.Set_SunByTime(float(hour), float(minute));
    sky.Create(&renderer);
    std::string path = Tutorial_DataPath(tutorial, "Visual/SunFlare.tga");
    sky.SunTexture = renderer.Texture_AddToList(&path[0]);
    path = Tutorial_DataPath(tutorial, "Sky/Layer0.tga");
    sky.CloudTextures[0] = renderer.Texture_AddToList(&path[0], 0);
    sky.CloudLayerOn[0] = true;

    // Stars and moon belong to the dome; they show between nine in the evening and nine in the morning.
    sky.Stars.Link_Renderer(&renderer);
    sky.Stars.Init(800);
    path = Tutorial_DataPath(tutorial, "Visual/stars.tga");
    sky.Stars.Set_StarTexture(renderer.Texture_AddToList(&path[0]));
    path = Tutorial_DataPath(tutorial, "Visual/moon.tga");
    sky.Stars.Set_MoonTexture(renderer.Texture_AddToList(&path[0]));
    sky.Stars.Set_Visible(hour >= 21 || hour < 9);

    // Look west, a little above the horizon, where the sun sets.
    CCamera camera;
    camera.Rotation = {-0.45f, -1.5708f, 0.0f};

    char caption[64];
    std::snprintf(caption, sizeof(caption), "%02d:%02d", hour, minute);
    renderer.RenderFlag_Set(0, true);
    renderer.RenderFlag_Set(1, true);
    renderer.ClearColor_Set(0, 0xFF000000);
    while (Tutorial_NextFrame(tutorial)) {
        renderer.Render_Begin();
        renderer.Projection_SetPerspective(70.0f, 4, 3, 0.1f, 1000.0f, 0);
        renderer.World_Set(0, 0, 0, 0, 0, 0);
        sky.Render(&renderer, &camera);
        Tutorial_Write(tutorial, font, -380.0f, -280.0f, caption, 0xFFFFFFFF);
        renderer.Render_End();
    }
    return Tutorial_Close(tutorial);
}
