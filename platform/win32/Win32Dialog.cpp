// Dialog boxes: template and bitmap resources, the dialog model and the dialog-item calls.
#include "win32/Win32DialogInternal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace {

std::map<int, const T_DialogTemplate*> g_Templates;
std::map<int, T_BitmapPixels> g_Bitmaps;
std::vector<HWND> g_Dialogs; // live dialogs; handles outside it are refused
int g_AutoAnswer = 0;

const T_DialogTemplate* Template_Find(LPCSTR name)
{
    // Only integer resources (MAKEINTRESOURCE) are registered; a string name finds nothing.
    const uintptr_t value = reinterpret_cast<uintptr_t>(name);
    if (value == 0 || value > 0xffff)
        return nullptr;
    auto found = g_Templates.find(int(value));
    return found == g_Templates.end() ? nullptr : found->second;
}

Shim_Dialog* Dialog_Get(HWND dialog)
{
    if (!dialog || std::find(g_Dialogs.begin(), g_Dialogs.end(), dialog) == g_Dialogs.end())
        return nullptr;
    return dialog->Dialog;
}

bool Text_BeginsWith(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; i++)
        if (i >= text.size() || std::tolower(uint8_t(text[i])) != std::tolower(uint8_t(prefix[i])))
            return false;
    return true;
}

bool Text_EqualsNoCase(const std::string& text, const char* other)
{
    return std::strlen(other) == text.size() && Text_BeginsWith(text, other);
}

// CB_FINDSTRING / CB_FINDSTRINGEXACT: search after start, wrapping round to the beginning.
LRESULT Combo_Find(const Shim_DialogItem& item, WPARAM start, const char* text, bool exact)
{
    if (!text)
        return CB_ERR;
    const int count = int(item.Entries.size());
    const int first = (int(start) < 0 || int(start) >= count) ? 0 : int(start) + 1;
    for (int n = 0; n < count; n++) {
        const int i = (first + n) % count;
        if (exact ? Text_EqualsNoCase(item.Entries[size_t(i)], text) : Text_BeginsWith(item.Entries[size_t(i)], text))
            return i;
    }
    return CB_ERR;
}

LRESULT Combo_Message(Shim_DialogItem& item, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int count = int(item.Entries.size());
    const int index = int(intptr_t(wParam));
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case CB_ADDSTRING:
        item.Entries.emplace_back(text ? text : "");
        return count;
    case CB_INSERTSTRING:
        if (index < -1 || index > count)
            return CB_ERR;
        item.Entries.insert(index == -1 ? item.Entries.end() : item.Entries.begin() + index, text ? text : "");
        if (index != -1 && item.Selection >= index)
            item.Selection++;
        return index == -1 ? count : index;
    case CB_DELETESTRING:
        if (index < 0 || index >= count)
            return CB_ERR;
        item.Entries.erase(item.Entries.begin() + index);
        if (item.Selection == index)
            item.Selection = -1;
        else if (item.Selection > index)
            item.Selection--;
        return count - 1;
    case CB_RESETCONTENT:
        item.Entries.clear();
        item.Selection = -1;
        return 0;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return item.Selection;
    case CB_SETCURSEL:
        if (index < 0 || index >= count) {
            item.Selection = -1;
            return CB_ERR;
        }
        item.Selection = index;
        return index;
    case CB_GETLBTEXTLEN:
        return (index < 0 || index >= count) ? CB_ERR : LRESULT(item.Entries[size_t(index)].size());
    case CB_GETLBTEXT: {
        if (index < 0 || index >= count || !lParam)
            return CB_ERR;
        const std::string& entry = item.Entries[size_t(index)];
        std::memcpy(reinterpret_cast<char*>(lParam), entry.c_str(), entry.size() + 1);
        return LRESULT(entry.size());
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return Combo_Find(item, wParam, text, message == CB_FINDSTRINGEXACT);
    default:
        return 0;
    }
}

} // namespace

bool Shim_RegisterDialog(int id, const T_DialogTemplate* dialogTemplate)
{
    if (!dialogTemplate || (dialogTemplate->ControlCount && !dialogTemplate->Controls))
        return false;
    return g_Templates.emplace(id, dialogTemplate).second;
}

bool Shim_RegisterBitmap(int id, unsigned width, unsigned height, const uint32_t* pixels)
{
    if (!pixels || width == 0 || height == 0 || width > 4096 || height > 4096)
        return false;
    T_BitmapPixels bitmap;
    bitmap.Width = width;
    bitmap.Height = height;
    bitmap.Pixels.assign(pixels, pixels + size_t(width) * height);
    g_Bitmaps[id] = std::move(bitmap);
    return true;
}

const T_BitmapPixels* Bitmap_Find(int id)
{
    auto found = g_Bitmaps.find(id);
    return found == g_Bitmaps.end() ? nullptr : &found->second;
}

void Shim_DialogUnitsToPixels(const T_DialogTemplate* dialogTemplate, int x, int y, int width, int height, int* px,
                              int* py, int* pwidth, int* pheight)
{
    // Base units of an 8-point dialog font: 6 x 13 pixels per 4 x 8 dialog units; they grow with the font.
    const int size = dialogTemplate && dialogTemplate->FontSize > 0 ? dialogTemplate->FontSize : 8;
    const int baseX = 6 * size, baseY = 13 * size; // in eighths of a point
    auto scaleX = [&](int v) { return v * baseX / 32; };
    auto scaleY = [&](int v) { return v * baseY / 64; };
    if (px)
        *px = scaleX(x);
    if (py)
        *py = scaleY(y);
    if (pwidth)
        *pwidth = scaleX(width);
    if (pheight)
        *pheight = scaleY(height);
}

HWND Shim_DialogCreate(LPCSTR templateName, DLGPROC procedure)
{
    const T_DialogTemplate* dialogTemplate = Template_Find(templateName);
    if (!dialogTemplate || !procedure) {
        Shim_SetLastError("DialogBox: unknown dialog template or no dialog procedure");
        return nullptr;
    }
    auto* model = new Shim_Dialog;
    model->Template = dialogTemplate;
    model->Procedure = procedure;
    for (unsigned i = 0; i < dialogTemplate->ControlCount; i++) {
        Shim_DialogItem item;
        item.Control = dialogTemplate->Controls[i];
        item.Text = item.Control.Text ? item.Control.Text : "";
        model->Items.push_back(std::move(item));
    }
    HWND dialog = new HWND__{};
    dialog->Dialog = model;
    g_Dialogs.push_back(dialog);
    procedure(dialog, WM_INITDIALOG, 0, 0);
    return dialog;
}

void Shim_DialogDestroy(HWND dialog)
{
    Shim_Dialog* model = Dialog_Get(dialog);
    if (!model)
        return;
    g_Dialogs.erase(std::find(g_Dialogs.begin(), g_Dialogs.end(), dialog));
    delete model;
    delete dialog;
}

BOOL Shim_DialogEnded(HWND dialog, INT_PTR* result)
{
    Shim_Dialog* model = Dialog_Get(dialog);
    if (!model || !model->Ended)
        return FALSE;
    if (result)
        *result = model->Result;
    return TRUE;
}

void Dialog_SendCommand(HWND dialog, int id, WORD notification)
{
    if (Shim_Dialog* model = Dialog_Get(dialog))
        if (!model->Ended)
            model->Procedure(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), notification), 0);
}

BOOL Shim_DialogSelect(HWND dialog, int id, int index)
{
    Shim_DialogItem* item = Dialog_FindItem(dialog, id);
    if (!item || item->Control.Kind != DIALOG_DROPDOWNLIST || index < -1 || index >= int(item->Entries.size()))
        return FALSE;
    item->Selection = index;
    Dialog_SendCommand(dialog, id, CBN_SELCHANGE);
    return TRUE;
}

BOOL Shim_DialogClick(HWND dialog, int id)
{
    Shim_DialogItem* item = Dialog_FindItem(dialog, id);
    // Escape and the close box click IDCANCEL, which a template need not hold.
    if (!item && id == IDCANCEL && Dialog_Get(dialog)) {
        Dialog_SendCommand(dialog, IDCANCEL, BN_CLICKED);
        return TRUE;
    }
    if (!item)
        return FALSE;
    const T_DialogControlKind kind = item->Control.Kind;
    if (kind == DIALOG_AUTOCHECKBOX)
        item->Checked = !item->Checked;
    else if (kind != DIALOG_PUSHBUTTON && kind != DIALOG_DEFPUSHBUTTON)
        return FALSE;
    Dialog_SendCommand(dialog, id, BN_CLICKED);
    return TRUE;
}

void Shim_SetDialogAutoAnswer(int commandId)
{
    g_AutoAnswer = commandId;
}

INT_PTR DialogBox(HINSTANCE, LPCSTR templateName, HWND, DLGPROC procedure)
{
    HWND dialog = Shim_DialogCreate(templateName, procedure);
    if (!dialog)
        return -1;
    bool shown = true;
    if (g_AutoAnswer != 0)
        Shim_DialogClick(dialog, g_AutoAnswer);
    else
        shown = Dialog_RunGtk(dialog);
    INT_PTR result = -1;
    if (shown && !Shim_DialogEnded(dialog, &result))
        result = -1;
    Shim_DialogDestroy(dialog);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Shim_Dialog* model = Dialog_Get(dialog);
    if (!model)
        return FALSE;
    model->Ended = true;
    model->Result = result;
    return TRUE;
}

Shim_DialogItem* Dialog_FindItem(HWND dialog, int id)
{
    Shim_Dialog* model = Dialog_Get(dialog);
    if (!model || id == IDC_STATIC)
        return nullptr;
    for (Shim_DialogItem& item : model->Items)
        if (item.Control.Id == id)
            return &item;
    return nullptr;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    Shim_DialogItem* item = Dialog_FindItem(dialog, id);
    if (!item || item->Control.Kind != DIALOG_DROPDOWNLIST)
        return CB_ERR;
    dialog->Dialog->Revision++;
    return Combo_Message(*item, message, wParam, lParam);
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    Shim_DialogItem* item = Dialog_FindItem(dialog, id);
    if (!item)
        return FALSE;
    item->Text = text ? text : "";
    dialog->Dialog->Revision++;
    return TRUE;
}

UINT GetDlgItemText(HWND dialog, int id, char* text, int size)
{
    Shim_DialogItem* item = Dialog_FindItem(dialog, id);
    if (!text || size <= 0)
        return 0;
    text[0] = '\0';
    if (!item)
        return 0;
    const size_t length = std::min(item->Text.size(), size_t(size - 1));
    std::memcpy(text, item->Text.data(), length);
    text[length] = '\0';
    return UINT(length);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    Shim_DialogItem* item = Dialog_FindItem(dialog, id);
    if (!item || item->Control.Kind != DIALOG_AUTOCHECKBOX)
        return FALSE;
    item->Checked = check == BST_CHECKED;
    dialog->Dialog->Revision++;
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    Shim_DialogItem* item = Dialog_FindItem(dialog, id);
    return item && item->Control.Kind == DIALOG_AUTOCHECKBOX && item->Checked ? BST_CHECKED : BST_UNCHECKED;
}
