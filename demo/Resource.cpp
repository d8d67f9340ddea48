// The start-up dialog's template (resource 101) and its picture (resource 102).
#include "Demo.h"

#include <cmath>
#include <vector>

namespace {

const char* const kWelcome =
    "Welcome to the Halvane Techdemo\nPart: Outdoor (Ver 1.0)\n\nPlease report bugs to bugs@quenta3d.org. "
    "For more information visit https://quenta3d.org ...";

const T_DialogControl kControls[] = {
    {IDOK, DIALOG_DEFPUSHBUTTON, "&Run Demo", 280, 110, 115, 16, 0},
    {IDC_ADAPTERS, DIALOG_DROPDOWNLIST, nullptr, 5, 60, 260, 55, 0},
    {IDC_STATIC, DIALOG_BITMAP, nullptr, 5, 5, 163, 48, IDB_PICTURE},
    {IDC_STATIC, DIALOG_CTEXT, kWelcome, 180, 5, 215, 50, 0},
    {IDC_STATIC, DIALOG_GROUPBOX, "Display Adapter", 5, 80, 125, 45, 0},
    {IDC_STATIC, DIALOG_LTEXT, "Treiber:", 15, 90, 35, 10, 0},
    {IDC_DRIVER, DIALOG_LTEXT, nullptr, 60, 90, 55, 10, 0},
    {IDC_MODES, DIALOG_DROPDOWNLIST, nullptr, 310, 60, 85, 100, 0},
    {IDC_STATIC, DIALOG_LTEXT, "Version:", 15, 100, 35, 10, 0},
    {IDC_VERSION, DIALOG_LTEXT, nullptr, 60, 100, 55, 10, 0},
    {IDC_STATIC, DIALOG_LTEXT, "HW-Build:", 15, 110, 35, 10, 0},
    {IDC_BUILD, DIALOG_LTEXT, nullptr, 60, 110, 55, 10, 0},
    {IDC_STATIC, DIALOG_LTEXT, "Resolution", 273, 63, 34, 10, 0},
    {IDC_STATIC, DIALOG_GROUPBOX, "Options", 140, 80, 125, 45, 0},
    {IDC_FULLSCREEN, DIALOG_AUTOCHECKBOX, "Fullscreen", 155, 95, 65, 10, 0},
    {IDC_FSAA, DIALOG_DROPDOWNLIST, nullptr, 339, 80, 56, 125, 0},
    {IDC_STATIC, DIALOG_LTEXT, "FSAA - Mode", 285, 83, 48, 10, 0},
    {IDC_VSYNC, DIALOG_AUTOCHECKBOX, "V-Sync", 155, 108, 65, 10, 0},
};

const T_DialogTemplate kStartup = {
    "Halvane TechDemo - Part: Outdoor (Ver 1.0)",
    8,
    "MS Sans Serif",
    405,
    129,
    DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    kControls,
    sizeof(kControls) / sizeof(kControls[0]),
};

uint32_t Color_Mix(uint32_t a, uint32_t b, float t)
{
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    auto channel = [&](int shift) {
        const float ca = float((a >> shift) & 0xff), cb = float((b >> shift) & 0xff);
        return uint32_t(ca + (cb - ca) * t + 0.5f) << shift;
    };
    return 0xff000000u | channel(16) | channel(8) | channel(0);
}

// An evening landscape: sky from deep blue to amber, a low sun, two ranges of hills and a lake
// that mirrors the sky. Drawn at the picture control's pixel size so it shows unscaled.
std::vector<uint32_t> Picture_Draw(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    const float horizon = float(height) * 0.62f;
    const float sunX = float(width) * 0.7f, sunY = horizon - float(height) * 0.1f, sunR = float(height) * 0.09f;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const float fx = float(x), fy = float(y);
            const float far = horizon - float(height) * (0.14f + 0.06f * std::sin(fx * 0.045f) +
                                                         0.03f * std::sin(fx * 0.13f + 1.0f));
            const float near = horizon - float(height) * (0.05f + 0.05f * std::sin(fx * 0.021f + 2.0f) +
                                                          0.02f * std::sin(fx * 0.09f));
            const float mirroredY = fy < horizon ? fy : 2.0f * horizon - fy;
            uint32_t c = Color_Mix(0xff1b2a5c, 0xffe8a050, mirroredY / horizon);
            const float sunDistance = std::hypot(fx - sunX, mirroredY - sunY);
            if (sunDistance < sunR)
                c = 0xfffff2c0;
            else if (sunDistance < sunR * 2.5f)
                c = Color_Mix(0xfffff2c0, c, (sunDistance - sunR) / (sunR * 1.5f));
            if (fy < horizon) {
                if (fy > far)
                    c = Color_Mix(0xff4a3f5c, 0xff3a3048, (fy - far) / (horizon - far + 1.0f));
                if (fy > near)
                    c = 0xff23283a;
            } else {
                c = Color_Mix(c, 0xff101828, 0.35f + 0.4f * (fy - horizon) / (float(height) - horizon));
                if ((y + x / 9) % 7 == 0)
                    c = Color_Mix(c, 0xffffffff, 0.12f); // ripples
            }
            pixels[size_t(y) * size_t(width) + size_t(x)] = c;
        }
    return pixels;
}

} // namespace

void Demo_RegisterResources()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Shim_RegisterDialog(IDD_STARTUP, &kStartup);
    const T_DialogControl& picture = kControls[2];
    int width = 0, height = 0;
    Shim_DialogUnitsToPixels(&kStartup, 0, 0, picture.Width, picture.Height, nullptr, nullptr, &width, &height);
    const std::vector<uint32_t> pixels = Picture_Draw(width, height);
    Shim_RegisterBitmap(IDB_PICTURE, unsigned(width), unsigned(height), pixels.data());
}
