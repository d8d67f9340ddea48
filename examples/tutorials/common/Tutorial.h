// The frame every tutorial runs in: window, renderer, log, input and main loop, with the options
// that let a tutorial run off-screen for a fixed number of frames and save its last one.
#pragma once

#include <Quenta3D.h>

#include <functional>
#include <string>
#include <vector>

struct T_Tutorial {
    CDX Renderer;                 // the device is started by Tutorial_Open
    CLogfile Log;                 // Tutorial_Log.txt in the working folder
    HWND Window = nullptr;
    std::string Data;             // the data folder with a trailing '/': World/, Sky/, Visual/, Indoor/
    unsigned Frames = 0;          // frames to run; 0 runs until the window closes
    unsigned FrameIndex = 0;      // frames finished so far
    unsigned StepMs = 40;         // clock step per frame when Frames is given (25 frames a second)
    std::string Screenshot;       // the last frame is saved here as PNG when set
    std::vector<uint8_t> Held;    // keys held down from the first frame (--hold)
    bool Offscreen = false;       // no window: draw into an off-screen surface
    bool Quit = false;            // set by the window's close box or Escape
    std::vector<std::string> Arguments; // what the options above leave, for the tutorial itself
    // Called with every window message (mouse moves and buttons) before the default handling.
    std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> OnMessage;
};

// Reads the options (--data DIR, --frames N, --step MS, --screenshot FILE, --hold KEY, --offscreen),
// opens an 800 x 600 window titled title and starts the renderer on it. With --frames the clock is
// manual: each frame lasts exactly --step milliseconds, so runs repeat. False, with the reason on
// standard error, when an option is wrong or the window or device cannot start.
bool Tutorial_Open(T_Tutorial& tutorial, int argc, char** argv, const char* title);
// Dispatches the window's messages, reads the keyboard, and moves the clock on. False when the
// tutorial should stop: the window was closed, Escape pressed, or the frame count reached.
bool Tutorial_NextFrame(T_Tutorial& tutorial);
// Saves the screenshot (when asked for), releases the device and returns the exit status.
int Tutorial_Close(T_Tutorial& tutorial);
// Data + relative as a writable string, the form the engine's loaders take.
std::string Tutorial_DataPath(const T_Tutorial& tutorial, const char* relative);
// Calls load with the file name of path from inside path's folder and returns its result (false when
// the folder cannot be entered). Models and worlds name their textures relative to their folder.
bool Tutorial_LoadInFolder(const std::string& path, const std::function<bool(char* file)>& load);
// Loads the 16 x 16 font atlas of the data folder (Visual/Font1.tga) into font.
bool Tutorial_LoadFont(T_Tutorial& tutorial, T_Font& font);
// Sets the 2D screen space and the texture stages text needs, then writes text at x, y (virtual
// screen units from the centre, y down), scale times the font's size.
void Tutorial_Write(T_Tutorial& tutorial, T_Font& font, float x, float y, const char* text, uint32_t argb,
                    float scale = 1.0f);
