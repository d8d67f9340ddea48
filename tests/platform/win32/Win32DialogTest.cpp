// Dialog boxes on the in-memory model: combo-box messages, texts and check boxes, the dialog
// procedure's messages, the answers of DialogBox without a display, dialog units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/Win32Dialog.h"

namespace {

constexpr int kList = 10, kCheck = 11, kLabel = 12, kTemplate = 200;

const T_DialogControl kControls[] = {
    {IDOK, DIALOG_DEFPUSHBUTTON, "&OK", 5, 5, 40, 14, 0},
    {kList, DIALOG_DROPDOWNLIST, nullptr, 5, 25, 80, 60, 0},
    {kCheck, DIALOG_AUTOCHECKBOX, "Check", 5, 45, 60, 10, 0},
    {kLabel, DIALOG_LTEXT, "Label", 5, 60, 60, 10, 0},
    {IDC_STATIC, DIALOG_LTEXT, "Static", 5, 75, 60, 10, 0},
};
const T_DialogTemplate kDialog = {"Test", 8, "Sans", 405, 129, DS_MODALFRAME, kControls, 5};

std::vector<std::pair<UINT, WPARAM>> g_Messages;
INT_PTR g_EndWith = IDOK;

INT_PTR Test_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    g_Messages.emplace_back(message, wParam);
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dialog, LOWORD(wParam) == IDOK ? g_EndWith : IDCANCEL);
    return TRUE;
}

class DialogModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = Shim_RegisterDialog(kTemplate, &kDialog);
        ASSERT_TRUE(registered);
        g_Messages.clear();
        Dialog = Shim_DialogCreate(MAKEINTRESOURCE(kTemplate), Test_Proc);
        ASSERT_NE(Dialog, nullptr);
    }
    void TearDown() override { Shim_DialogDestroy(Dialog); }

    LRESULT Combo(UINT message, WPARAM wParam = 0, const char* text = nullptr)
    {
        return SendDlgItemMessage(Dialog, kList, message, wParam, LPARAM(text));
    }
    std::string Entry(int index)
    {
        char text[64] = {};
        return Combo(CB_GETLBTEXT, WPARAM(index), text) == CB_ERR ? "<err>" : text;
    }

    HWND Dialog = nullptr;
};

TEST_F(DialogModel, ComboBoxKeepsOrderFindsByPrefixAndChecksIndices)
{
    for (const char* text : {"640x480 - 16bit", "800x600 - 16bit", "800x600 - 32bit", "1024x768 - 32bit"})
        Combo(CB_ADDSTRING, 0, text);
    EXPECT_EQ(Combo(CB_GETCOUNT), 4);
    EXPECT_EQ(Entry(2), "800x600 - 32bit") << "unsorted: entries keep their order";
    EXPECT_EQ(Combo(CB_GETLBTEXTLEN, 2), 15);
    struct {
        UINT Message;
        int Start;
        const char* Text;
        LRESULT Expected;
    } finds[] = {
        {CB_FINDSTRING, -1, "800x600 - 32bit", 2},
        {CB_FINDSTRING, -1, "800X600", 1},  // prefix, any case
        {CB_FINDSTRING, 1, "800x600", 2},   // after the start index
        {CB_FINDSTRING, 2, "640", 0},       // wraps round
        {CB_FINDSTRING, -1, "1280", CB_ERR},
        {CB_FINDSTRINGEXACT, -1, "800x600", CB_ERR},
        {CB_FINDSTRINGEXACT, -1, "1024X768 - 32BIT", 3},
    };
    for (const auto& f : finds)
        EXPECT_EQ(Combo(f.Message, WPARAM(f.Start), f.Text), f.Expected) << f.Text << " from " << f.Start;

    EXPECT_EQ(Combo(CB_GETCURSEL), CB_ERR) << "nothing selected at first";
    EXPECT_EQ(Combo(CB_SETCURSEL, 3), 3);
    EXPECT_EQ(Combo(CB_DELETESTRING, 0), 3);
    EXPECT_EQ(Combo(CB_GETCURSEL), 2) << "the selection follows its entry";
    EXPECT_EQ(Combo(CB_SETCURSEL, 3), CB_ERR);
    EXPECT_EQ(Combo(CB_GETCURSEL), CB_ERR) << "an index out of range clears the selection";
    EXPECT_EQ(Entry(3), "<err>");
    EXPECT_EQ(Combo(CB_DELETESTRING, 7), CB_ERR);
    EXPECT_EQ(Combo(CB_RESETCONTENT), 0);
    EXPECT_EQ(Combo(CB_GETCOUNT), 0);
    EXPECT_EQ(Combo(CB_SETCURSEL, 0), CB_ERR);
}

TEST_F(DialogModel, TextsCheckBoxesAndUnknownItems)
{
    char text[8];
    EXPECT_EQ(GetDlgItemText(Dialog, kLabel, text, sizeof(text)), 5u);
    EXPECT_STREQ(text, "Label");
    EXPECT_TRUE(SetDlgItemText(Dialog, kLabel, "a longer text"));
    EXPECT_EQ(GetDlgItemText(Dialog, kLabel, text, sizeof(text)), 7u) << "cut to the buffer";
    EXPECT_STREQ(text, "a longe");

    EXPECT_EQ(IsDlgButtonChecked(Dialog, kCheck), BST_UNCHECKED);
    EXPECT_TRUE(CheckDlgButton(Dialog, kCheck, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(Dialog, kCheck), BST_CHECKED);
    EXPECT_TRUE(Shim_DialogClick(Dialog, kCheck)) << "a click toggles an auto check box";
    EXPECT_EQ(IsDlgButtonChecked(Dialog, kCheck), BST_UNCHECKED);
    EXPECT_EQ(g_Messages.back(), (std::pair<UINT, WPARAM>{WM_COMMAND, MAKEWPARAM(kCheck, BN_CLICKED)}));

    EXPECT_FALSE(CheckDlgButton(Dialog, kLabel, BST_CHECKED)) << "a label is no check box";
    EXPECT_EQ(SendDlgItemMessage(Dialog, kCheck, CB_GETCOUNT, 0, 0), CB_ERR) << "a check box is no list";
    EXPECT_EQ(SendDlgItemMessage(Dialog, 999, CB_GETCOUNT, 0, 0), CB_ERR);
    EXPECT_FALSE(SetDlgItemText(Dialog, IDC_STATIC, "x")) << "static controls cannot be addressed";
    EXPECT_FALSE(SetDlgItemText(nullptr, kLabel, "x"));
    EXPECT_FALSE(Shim_DialogSelect(Dialog, kList, 0)) << "the list is empty";
}

TEST_F(DialogModel, ProcedureSeesInitThenCommandsUntilItEnds)
{
    ASSERT_FALSE(g_Messages.empty());
    EXPECT_EQ(g_Messages.front().first, UINT(WM_INITDIALOG));
    Combo(CB_ADDSTRING, 0, "one");
    Combo(CB_ADDSTRING, 0, "two");
    EXPECT_TRUE(Shim_DialogSelect(Dialog, kList, 1));
    EXPECT_EQ(Combo(CB_GETCURSEL), 1);
    EXPECT_EQ(g_Messages.back(), (std::pair<UINT, WPARAM>{WM_COMMAND, MAKEWPARAM(kList, CBN_SELCHANGE)}));
    INT_PTR result = 0;
    EXPECT_FALSE(Shim_DialogEnded(Dialog, &result));
    g_EndWith = 42;
    EXPECT_TRUE(Shim_DialogClick(Dialog, IDOK));
    ASSERT_TRUE(Shim_DialogEnded(Dialog, &result));
    EXPECT_EQ(result, 42);
    const size_t seen = g_Messages.size();
    Shim_DialogClick(Dialog, IDOK);
    EXPECT_EQ(g_Messages.size(), seen) << "an ended dialog gets no more commands";
}

TEST(DialogBox, AnswersWithoutADisplayAndRefusesUnknownTemplates)
{
    static bool registered = Shim_RegisterDialog(kTemplate, &kDialog);
    ASSERT_TRUE(registered);
    EXPECT_FALSE(Shim_RegisterDialog(kTemplate, &kDialog)) << "the id is taken";
    struct {
        int Answer;
        INT_PTR Expected;
    } cases[] = {{IDOK, 7}, {IDCANCEL, IDCANCEL}};
    for (const auto& c : cases) {
        g_Messages.clear();
        g_EndWith = 7;
        Shim_SetDialogAutoAnswer(c.Answer);
        EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(kTemplate), nullptr, Test_Proc), c.Expected);
        ASSERT_EQ(g_Messages.size(), 2u);
        EXPECT_EQ(g_Messages[0].first, UINT(WM_INITDIALOG));
        EXPECT_EQ(g_Messages[1], (std::pair<UINT, WPARAM>{WM_COMMAND, MAKEWPARAM(WORD(c.Answer), BN_CLICKED)}));
    }
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(999), nullptr, Test_Proc), -1);
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(kTemplate), nullptr, nullptr), -1);
    EXPECT_EQ(DialogBox(nullptr, "by name", nullptr, Test_Proc), -1) << "only integer resources";
    Shim_SetDialogAutoAnswer(0);
}

TEST(DialogBox, DialogUnitsScaleWithTheFont)
{
    int x, y, w, h;
    Shim_DialogUnitsToPixels(&kDialog, 4, 8, 405, 129, &x, &y, &w, &h);
    EXPECT_EQ(x, 6) << "4 horizontal units are one 6-pixel base unit at 8 points";
    EXPECT_EQ(y, 13);
    EXPECT_EQ(w, 607);
    EXPECT_EQ(h, 209);
    T_DialogTemplate large = kDialog;
    large.FontSize = 16;
    Shim_DialogUnitsToPixels(&large, 4, 8, 0, 0, &x, &y, nullptr, nullptr);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 26);
}

} // namespace
