// Tutorial 04: a GUI window with a slider and a check box that control a coloured square.
// Usage: 04-gui-slider-and-check-box [slider value 0..100] [on|off]
#include "Tutorial.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    T_Tutorial tutorial;
    if (!Tutorial_Open(tutorial, argc, argv, "Quenta3D tutorial 04: a slider and a check box"))
        return 1;
    CRenderer& renderer = tutorial.Renderer;
    T_Font font = {};
    Tutorial_LoadFont(tutorial, font);
    const std::vector<std::string>& args = tutorial.Arguments;

    // The GUI draws with the renderer and writes with the font; windows and controls go by name.
    CGUI gui;
    gui.SetRenderer(&renderer);
    gui.Font = &font;
    gui.Text.Font = &font;
    std::string cursor = Tutorial_DataPath(tutorial, "Visual/mouse.tga");
    gui.Mouse_SetData(renderer.Texture_AddToList(&cursor[0]), 20.0f, 20.0f);
    gui.Mouse_Show(true);
    gui.Mouse_SetPos(400.0f, 500.0f);
    gui.Window_Add("Settings", 60.0f, 60.0f, 300.0f, 160.0f);
    CWindow* settings = gui.Window_Find("Settings");
    settings->CloseByX = false;
    for (int corner = 0; corner < 4; corner++)
        gui.Window_SetColor("Settings", corner, 40, 48 + 8 * corner, 72);
    settings->Slider_Add("Red", "Red", 30.0f, 60.0f, 240.0f, 6.0f);
    gui.Slider_SetRange("Settings", "Red", 0.0f, 100.0f);
    gui.Slider_SetValue("Settings", "Red", args.size() > 0 ? float(std::atof(args[0].c_str())) : 70.0f);
    settings->Check_Add("Show", "Show the square", 30.0f, 110.0f, 14.0f, 14.0f);
    gui.Check_Mark("Settings", "Show", args.size() < 2 || args[1] != "off");

    // The window procedure hands the pointer and the left button to the GUI (client pixels).
    tutorial.OnMessage = [&gui](UINT message, WPARAM, LPARAM lParam) {
        if (message == WM_MOUSEMOVE)
            gui.Mouse_SetPos(float(LOWORD(uintptr_t(lParam))), float(HIWORD(uintptr_t(lParam))));
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
            gui.Mouse_SetKeys(message == WM_LBUTTONDOWN, false, false, false, false);
    };

    renderer.RenderFlag_Set(0, true);
    renderer.RenderFlag_Set(1, true);
    renderer.ClearColor_Set(0, 0xFF303030);
    char caption[64];
    while (Tutorial_NextFrame(tutorial)) {
        // Presses on controls arrive as a message naming the window and the control; moves and
        // closes of windows are carried out by Message_Progress.
        if (gui.Message_Recieve())
            gui.Message_Progress();
        const float red = gui.Slider_GetValue("Settings", "Red");
        const bool show = gui.Check_IsMark("Settings", "Show");

        renderer.Render_Begin();
        renderer.Projection_Set2D(renderer.ViewWidth, renderer.ViewHeight);
        renderer.RenderFlag_Set(7, false);
        renderer.RenderFlag_Set(2, false);
        renderer.D3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        if (show) {
            // Screen vertices: origin at the centre, y up; this square sits right of the window.
            const uint32_t colour = 0xFF000000 | uint32_t(red * 2.55f) << 16 | 0x2040;
            T_Vertex_PDT1 square[4] = {{100, 100, 0.5f, colour, 0, 0}, {300, 100, 0.5f, colour, 1, 0},
                                       {300, -100, 0.5f, colour, 1, 1}, {100, -100, 0.5f, colour, 0, 1}};
            renderer.VertexFormat_Set(5);
            renderer.Texture_Set(0, TEXTURE_CLEAR);
            renderer.Draw_TriangleFan(square, 4, sizeof(T_Vertex_PDT1));
        }
        gui.Draw();
        std::snprintf(caption, sizeof(caption), "red %.0f %%, square %s", double(red), show ? "shown" : "hidden");
        Tutorial_Write(tutorial, font, -340.0f, -20.0f, caption, 0xFFFFFFFF);
        renderer.Render_End();
    }
    return Tutorial_Close(tutorial);
}
