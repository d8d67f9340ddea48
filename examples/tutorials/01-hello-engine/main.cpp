// Tutorial 01: open a window, clear it and write a line of text with the engine's bitmap font.
#include "Tutorial.h"

int main(int argc, char** argv)
{
    T_Tutorial tutorial;
    if (!Tutorial_Open(tutorial, argc, argv, "Quenta3D tutorial 01: hello, engine"))
        return 1;
    CRenderer& renderer = tutorial.Renderer;

    // The font is an image of 16 x 16 glyph cells; Font_Create measures each glyph in it.
    T_Font font = {};
    if (!Tutorial_LoadFont(tutorial, font))
        return 1;

    // Clear colour and depth at the start of every frame.
    renderer.RenderFlag_Set(0, true);
    renderer.RenderFlag_Set(1, true);
    renderer.ClearColor_Set(0, 0xFF203050);

    while (Tutorial_NextFrame(tutorial)) {
        renderer.Render_Begin();
        // Text positions are virtual-screen units (800 x 600) from the centre, y down: this line
        // starts 300 units left of the centre and 60 above it, at twice the font's size.
        Tutorial_Write(tutorial, font, -300.0f, -60.0f, "Hello, Quenta3D!", 0xFFFFE080, 2.0f);
        Tutorial_Write(tutorial, font, -300.0f, 10.0f, "Escape or the close box ends the program.", 0xFFB0C0D0);
        renderer.Render_End();
    }
    return Tutorial_Close(tutorial);
}
