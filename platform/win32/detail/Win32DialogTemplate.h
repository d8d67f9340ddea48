// Dialog templates and pictures registered by resource id, and the unseen answer: the same on every
// platform (the Linux shim shows its model of them, the Windows build writes them as its resource script).
#pragma once

#include <cstdint>

#include "win32/Win32Window.h"

enum T_DialogControlKind {
    DIALOG_PUSHBUTTON,
    DIALOG_DEFPUSHBUTTON, // Enter presses it
    DIALOG_DROPDOWNLIST,  // unsorted: entries keep the order they were added in
    DIALOG_BITMAP,        // Resource names a bitmap registered with Shim_RegisterBitmap
    DIALOG_LTEXT,
    DIALOG_CTEXT,
    DIALOG_GROUPBOX,
    DIALOG_AUTOCHECKBOX,
};

struct T_DialogControl {
    int Id;                   // IDC_STATIC for controls the procedure never addresses
    T_DialogControlKind Kind;
    const char* Text;         // "&" marks the mnemonic, "&&" is one "&"; may be null
    short X, Y, Width, Height; // dialog units
    int Resource;             // bitmap id for DIALOG_BITMAP, else 0
};

struct T_DialogTemplate {
    const char* Caption;
    int FontSize;              // points; one horizontal dialog unit is FontSize * 3/16 pixels
    const char* FontName;      // a family the font system may substitute
    short Width, Height;       // dialog units
    DWORD Style;
    const T_DialogControl* Controls; // not copied: the template must outlive its dialogs
    unsigned ControlCount;
};

// A template under a resource id (kept by pointer); false for a null template or a taken id.
bool Shim_RegisterDialog(int id, const T_DialogTemplate* dialogTemplate);
// A picture under a resource id: width x height pixels 0xAARRGGBB, top row first (copied).
bool Shim_RegisterBitmap(int id, unsigned width, unsigned height, const uint32_t* pixels);
// The answer (IDOK, IDCANCEL) DialogBox gives at once, unseen, after WM_INITDIALOG, as if the user
// pressed that button; 0 shows the dialog again.
void Shim_SetDialogAutoAnswer(int commandId);
