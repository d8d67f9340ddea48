// The in-memory model of a live dialog, shared by the dialog-item calls and the GTK view.
#pragma once

#include <string>
#include <vector>

#include "win32/Win32Dialog.h"
#include "win32/Win32WindowInternal.h"

struct Shim_DialogItem {
    T_DialogControl Control;         // from the template
    std::string Text;                // label, static text or button text
    std::vector<std::string> Entries; // drop-down lists
    int Selection = -1;              // drop-down lists; -1 none
    bool Checked = false;            // check boxes
};

struct Shim_Dialog {
    const T_DialogTemplate* Template = nullptr;
    DLGPROC Procedure = nullptr;
    std::vector<Shim_DialogItem> Items; // in template order
    bool Ended = false;
    INT_PTR Result = 0;
    unsigned Revision = 0; // counts changes made through the dialog-item calls, for the view
};

struct T_BitmapPixels {
    unsigned Width = 0, Height = 0;
    std::vector<uint32_t> Pixels; // 0xAARRGGBB, top row first
};

Shim_DialogItem* Dialog_FindItem(HWND dialog, int id);
const T_BitmapPixels* Bitmap_Find(int id);
// Sends a user action's WM_COMMAND; the procedure's side effects land in the model.
void Dialog_SendCommand(HWND dialog, int id, WORD notification);
// Shows the dialog with GTK until it ends; false (and a reason in Shim_GetLastError) without a display.
bool Dialog_RunGtk(HWND dialog);
