// A dialog with one control of each kind and its picture, registered as a program registers its own:
// the resource script of the Windows dialog tests is written from them.
#pragma once

#include "win32/Win32.h"

constexpr int IDD_TEST_DIALOG = 101;
constexpr int IDB_TEST_PICTURE = 102;
constexpr unsigned kTestPictureWidth = 30, kTestPictureHeight = 18;

extern const T_DialogTemplate kTestDialog;
uint32_t TestPicture_Pixel(unsigned x, unsigned y); // 0xFFRRGGBB

void DialogResources_Register();
