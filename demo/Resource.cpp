// The start-up dialog's template (resource 101) and its picture (resource 102, made at build time).
#include "Demo.h"
#include "Picture.h"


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

} // namespace

void Demo_RegisterResources()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Shim_RegisterDialog(IDD_STARTUP, &kStartup);
    Shim_RegisterBitmap(IDB_PICTURE, Demo_PictureWidth, Demo_PictureHeight, Demo_PicturePixels);
}
