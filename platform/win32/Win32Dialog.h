// Win32-shaped modal dialog boxes: templates registered by resource id, the dialog procedure and the
// dialog-item calls. The controls live in an in-memory model; GTK 3 only shows and drives it, so a
// dialog procedure runs the same with or without a display.
#pragma once

#include <cstdint>

#include "win32/Win32Window.h"

typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDC_STATIC = -1;

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

constexpr WORD BN_CLICKED = 0;
constexpr WORD CBN_SELCHANGE = 1;

// Combo-box messages; results are indices, lengths or CB_ERR.
constexpr UINT CB_ADDSTRING = 0x0143;    // lParam: const char*; index of the new entry
constexpr UINT CB_DELETESTRING = 0x0144; // wParam: index; entries left
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;    // wParam: index, lParam: char* of CB_GETLBTEXTLEN + 1 bytes
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A; // wParam: index or -1 for the end
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;   // wParam: start after this index (-1: all); prefix, any case
constexpr UINT CB_SETCURSEL = 0x014E;    // wParam: index, -1 clears; CB_ERR out of range
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_ERR = -1;

// Dialog styles: accepted, the GTK window is always a modal frame with caption.
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CENTER = 0x0800;

#include "detail/Win32DialogTemplate.h"

// The pixel rectangle of a rectangle in dialog units of a template.
void Shim_DialogUnitsToPixels(const T_DialogTemplate* dialogTemplate, int x, int y, int width, int height, int* px,
                              int* py, int* pwidth, int* pheight);

// Runs the dialog modally: WM_INITDIALOG, then WM_COMMAND for every button, Escape and the close box
// (IDCANCEL), until the procedure calls EndDialog. Returns EndDialog's result; -1 for an unknown
// template or when no dialog can be shown (no display: see Shim_SetDialogAutoAnswer).
INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure);
BOOL EndDialog(HWND dialog, INT_PTR result);

// The dialog-item calls work on the model of a live dialog; unknown dialogs or ids give 0 / CB_ERR.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, char* text, int size); // characters copied, always terminated
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Without a display, DialogBox needs Shim_SetDialogAutoAnswer; an answer of 0 shows the dialog with
// GTK again.

// Driving a dialog by hand, as the GTK view does: create sends WM_INITDIALOG; select and click act as
// the user (the control changes, then WM_COMMAND with CBN_SELCHANGE / BN_CLICKED); ended tells
// whether EndDialog was called and with what. Null / FALSE for unknown templates, dialogs or ids.
HWND Shim_DialogCreate(LPCSTR templateName, DLGPROC procedure);
BOOL Shim_DialogSelect(HWND dialog, int id, int index);
BOOL Shim_DialogClick(HWND dialog, int id);
BOOL Shim_DialogEnded(HWND dialog, INT_PTR* result);
void Shim_DialogDestroy(HWND dialog);
