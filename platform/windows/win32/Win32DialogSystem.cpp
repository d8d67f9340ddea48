// The dialog box on Windows: the system's, with the registry of templates and bitmaps that the
// resource script is written from, and the unseen answer.
#include "win32/Win32Dialog.h"

#include <map>
#include <vector>

#include "Win32DialogInternal.h"

namespace {

std::map<int, const T_DialogTemplate*> g_Templates;
std::map<int, T_RegisteredBitmap> g_Bitmaps;
int g_AutoAnswer = 0;

constexpr UINT kNoAnswer = WM_APP + 1; // posted after the answer: the procedure did not end the dialog

// Runs the program's procedure (kept in DWLP_USER) and answers once WM_INITDIALOG is through.
INT_PTR CALLBACK AutoAnswer_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        const INT_PTR result = reinterpret_cast<DLGPROC>(lParam)(dialog, message, wParam, 0);
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(g_AutoAnswer, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, g_AutoAnswer)));
        PostMessage(dialog, kNoAnswer, 0, 0);
        return result;
    }
    if (message == kNoAnswer) {
        EndDialog(dialog, -1);
        return TRUE;
    }
    const DLGPROC procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_USER));
    return procedure ? procedure(dialog, message, wParam, lParam) : FALSE;
}

} // namespace

bool Shim_RegisterDialog(int id, const T_DialogTemplate* dialogTemplate)
{
    return dialogTemplate && g_Templates.emplace(id, dialogTemplate).second;
}

bool Shim_RegisterBitmap(int id, unsigned width, unsigned height, const uint32_t* pixels)
{
    if (!pixels || width == 0 || height == 0 || g_Bitmaps.count(id))
        return false;
    g_Bitmaps[id] = T_RegisteredBitmap{width, height, std::vector<uint32_t>(pixels, pixels + size_t(width) * height)};
    return true;
}

void Shim_SetDialogAutoAnswer(int commandId)
{
    g_AutoAnswer = commandId;
}

INT_PTR Shim_DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure)
{
    if (!instance)
        instance = GetModuleHandle(nullptr);
    if (g_AutoAnswer == 0)
        return DialogBoxParam(instance, templateName, parent, procedure, 0);
    return DialogBoxParam(instance, templateName, parent, AutoAnswer_Proc, reinterpret_cast<LPARAM>(procedure));
}

const std::map<int, const T_DialogTemplate*>& Registry_Dialogs()
{
    return g_Templates;
}

const std::map<int, T_RegisteredBitmap>& Registry_Bitmaps()
{
    return g_Bitmaps;
}
