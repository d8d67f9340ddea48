// The start-up dialog's procedure: adapters, display modes and anti-aliasing modes, and the choice.
#include "Demo.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The choice on OK. False, leaving the dialog open, while no adapter or display mode is selected
// (an adapter without modes would have the device made from an entry that does not exist).
bool Dialog_TakeChoice(HWND dialog)
{
    const LRESULT adapter = SendDlgItemMessage(dialog, IDC_ADAPTERS, CB_GETCURSEL, 0, 0);
    const LRESULT mode = SendDlgItemMessage(dialog, IDC_MODES, CB_GETCURSEL, 0, 0);
    if (adapter < 0 || mode < 0 || mode >= LRESULT(RENDERER_MAX_DISPLAYMODES))
        return false;
    Demo_Adapter = int(adapter);
    Demo_DisplayMode = int(mode);
    Demo_Fullscreen = IsDlgButtonChecked(dialog, IDC_FULLSCREEN) == BST_CHECKED;
    Demo_VSync = IsDlgButtonChecked(dialog, IDC_VSYNC) == BST_CHECKED;
    Demo_Samples = 0;
    const LRESULT fsaa = SendDlgItemMessage(dialog, IDC_FSAA, CB_GETCURSEL, 0, 0);
    char text[256] = {};
    if (fsaa >= 0 && SendDlgItemMessage(dialog, IDC_FSAA, CB_GETLBTEXTLEN, WPARAM(fsaa), 0) < LRESULT(sizeof(text)) &&
        SendDlgItemMessage(dialog, IDC_FSAA, CB_GETLBTEXT, WPARAM(fsaa), LPARAM(text)) != CB_ERR)
        Demo_Samples = uint8_t(std::atoi(text)); // "no FSAA" reads as 0
    return true;
}

} // namespace

void Demo_FillAdapterInfo(HWND dialog, int adapter)
{
    char text[256] = {};
    Renderer->Adapter_GetDriver(adapter, text);
    SetDlgItemText(dialog, IDC_DRIVER, text);
    text[0] = '\0';
    Renderer->Adapter_GetVersion(adapter, text);
    SetDlgItemText(dialog, IDC_VERSION, text);
    text[0] = '\0';
    Renderer->Adapter_GetBuild(adapter, text);
    SetDlgItemText(dialog, IDC_BUILD, text);

    SendDlgItemMessage(dialog, IDC_MODES, CB_RESETCONTENT, 0, 0);
    const int count = Renderer->DisplayModes_Enum(adapter);
    for (int i = 0; i < count; i++) {
        const D3DDISPLAYMODE& mode = Renderer->DisplayModes[i];
        const int bits = (mode.Format == D3DFMT_A8R8G8B8 || mode.Format == D3DFMT_X8R8G8B8) ? 32 : 16;
        std::snprintf(text, sizeof(text), "%ix%i - %ibit", int(mode.Width), int(mode.Height), bits);
        SendDlgItemMessage(dialog, IDC_MODES, CB_ADDSTRING, 0, LPARAM(text));
    }
    LRESULT preset = SendDlgItemMessage(dialog, IDC_MODES, CB_FINDSTRING, WPARAM(-1), LPARAM("800x600 - 32bit"));
    SendDlgItemMessage(dialog, IDC_MODES, CB_SETCURSEL, WPARAM(preset == CB_ERR ? 0 : preset), 0);
}

void Demo_FillFsaaModes(HWND dialog, int adapter, int displayMode)
{
    SendDlgItemMessage(dialog, IDC_FSAA, CB_RESETCONTENT, 0, 0);
    if (displayMode < 0 || displayMode >= int(RENDERER_MAX_DISPLAYMODES))
        displayMode = 0;
    const uint32_t format = Renderer->DisplayModes[displayMode].Format;
    char text[32];
    for (int samples = 0; samples <= 16; samples++) {
        if (!Renderer->Multisample_IsSupported(adapter, format, samples))
            continue;
        if (samples == 0)
            std::snprintf(text, sizeof(text), "no FSAA");
        else
            std::snprintf(text, sizeof(text), "%ix FSAA", samples);
        SendDlgItemMessage(dialog, IDC_FSAA, CB_ADDSTRING, 0, LPARAM(text));
    }
    SendDlgItemMessage(dialog, IDC_FSAA, CB_SETCURSEL, 0, 0);
}

INT_PTR CALLBACK Demo_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        const int count = Renderer->Adapter_GetCount();
        char name[256];
        for (int i = 0; i < count; i++) {
            name[0] = '\0';
            Renderer->Adapter_GetName(i, name);
            SendDlgItemMessage(dialog, IDC_ADAPTERS, CB_ADDSTRING, 0, LPARAM(name));
        }
        SendDlgItemMessage(dialog, IDC_ADAPTERS, CB_SETCURSEL, 0, 0);
        Demo_FillAdapterInfo(dialog, 0);
        Demo_FillFsaaModes(dialog, 0, 0);
        CheckDlgButton(dialog, IDC_FULLSCREEN, BST_CHECKED);
        CheckDlgButton(dialog, IDC_VSYNC, BST_UNCHECKED);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (Dialog_TakeChoice(dialog))
                EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}
