// The Windows dialog tests' dialog and picture.
#include "DialogResources.h"

#include <vector>

namespace {

const T_DialogControl kControls[] = {
    {IDOK, DIALOG_DEFPUSHBUTTON, "&Run", 100, 80, 50, 14, 0},
    {IDCANCEL, DIALOG_PUSHBUTTON, "Cancel", 40, 80, 50, 14, 0},
    {1000, DIALOG_DROPDOWNLIST, nullptr, 5, 40, 90, 60, 0},
    {1001, DIALOG_BITMAP, nullptr, 5, 5, 20, 12, IDB_TEST_PICTURE},
    {1002, DIALOG_LTEXT, "Left \"quoted\" back\\slash", 40, 5, 110, 10, 0},
    {1003, DIALOG_CTEXT, "Two\nlines", 40, 17, 110, 20, 0},
    {1004, DIALOG_GROUPBOX, "Group", 100, 35, 55, 40, 0},
    {1005, DIALOG_AUTOCHECKBOX, "Check && see", 105, 47, 45, 10, 0},
};

} // namespace

const T_DialogTemplate kTestDialog = {
    "Dialog test - resource script", 8, "MS Sans Serif", 160, 100,
    DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls, sizeof(kControls) / sizeof(kControls[0]),
};

uint32_t TestPicture_Pixel(unsigned x, unsigned y)
{
    return 0xff000000u | (x * 8) << 16 | (y * 14) << 8 | ((x + y) % 2 ? 0xc0 : 0x30);
}

void DialogResources_Register()
{
    std::vector<uint32_t> pixels;
    for (unsigned y = 0; y < kTestPictureHeight; y++)
        for (unsigned x = 0; x < kTestPictureWidth; x++)
            pixels.push_back(TestPicture_Pixel(x, y));
    Shim_RegisterDialog(IDD_TEST_DIALOG, &kTestDialog);
    Shim_RegisterBitmap(IDB_TEST_PICTURE, kTestPictureWidth, kTestPictureHeight, pixels.data());
}
