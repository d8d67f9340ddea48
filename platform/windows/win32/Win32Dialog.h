// The modal dialog box on Windows: the system's DialogBox over the templates the program's resource
// script holds. That script is written at build time from the registered templates and bitmaps.
#pragma once

#include "win32/Win32Window.h"

#include "win32/detail/Win32DialogTemplate.h"

// The id of controls a procedure never addresses, as resource editors name it (windows.h has none).
constexpr int IDC_STATIC = -1;

// The system's DialogBox (the module of the program when instance is null); with an answer set
// (Shim_SetDialogAutoAnswer), the dialog runs unseen and gets that button's WM_COMMAND right after
// WM_INITDIALOG; -1 then when the procedure does not end the dialog on it.
INT_PTR Shim_DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure);
#undef DialogBox
#define DialogBox Shim_DialogBox

// The resource script of every registered dialog and bitmap at path: DIALOGEX statements, each
// bitmap a 24-bit BMP file beside the script. False, with the reason on stderr, when a file cannot
// be written.
bool Shim_WriteResourceScript(const char* path);
