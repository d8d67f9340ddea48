// The dialog box on Windows: the system's DialogBox over the resource script written from the
// registered template and picture, and the unseen answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogResources.h"

namespace {

std::string Window_Text(HWND window)
{
    char text[256] = {};
    GetWindowText(window, text, sizeof(text));
    return text;
}

std::string Window_Class(HWND window)
{
    char name[64] = {};
    GetClassName(window, name, sizeof(name));
    return name;
}

// The style bits that make each kind of control.
bool Style_IsKind(HWND item, T_DialogControlKind kind)
{
    const LONG style = GetWindowLong(item, GWL_STYLE);
    const std::string type = Window_Class(item);
    switch (kind) {
    case DIALOG_PUSHBUTTON:
        return type == "Button" && (style & BS_TYPEMASK) == BS_PUSHBUTTON;
    case DIALOG_DEFPUSHBUTTON:
        return type == "Button" && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    case DIALOG_DROPDOWNLIST:
        return type == "ComboBox" && (style & 3) == CBS_DROPDOWNLIST;
    case DIALOG_BITMAP:
        return type == "Static" && (style & SS_TYPEMASK) == SS_BITMAP;
    case DIALOG_LTEXT:
        return type == "Static" && (style & SS_TYPEMASK) == SS_LEFT;
    case DIALOG_CTEXT:
        return type == "Static" && (style & SS_TYPEMASK) == SS_CENTER;
    case DIALOG_GROUPBOX:
        return type == "Button" && (style & BS_TYPEMASK) == BS_GROUPBOX;
    case DIALOG_AUTOCHECKBOX:
        return type == "Button" && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
    }
    return false;
}

// Every control of the template against the live dialog.
void Dialog_Check(HWND dialog)
{
    EXPECT_EQ(Window_Text(dialog), kTestDialog.Caption);
    for (unsigned i = 0; i < kTestDialog.ControlCount; i++) {
        const T_DialogControl& control = kTestDialog.Controls[i];
        HWND item = GetDlgItem(dialog, control.Id);
        ASSERT_NE(item, nullptr) << control.Id;
        EXPECT_TRUE(Style_IsKind(item, control.Kind)) << control.Id << " " << Window_Class(item);
        if (control.Text) {
            EXPECT_EQ(Window_Text(item), control.Text) << control.Id;
        }
        // Position and size are converted each on its own, as the dialog manager does.
        RECT place = {control.X, control.Y, control.Width, control.Height};
        MapDialogRect(dialog, &place);
        RECT actual;
        GetWindowRect(item, &actual);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, place.left) << control.Id;
        EXPECT_EQ(actual.top, place.top) << control.Id;
        // A drop-down list is as tall as its edit field, a picture as large as its bitmap.
        if (control.Kind != DIALOG_DROPDOWNLIST && control.Kind != DIALOG_BITMAP) {
            EXPECT_EQ(actual.right - actual.left, place.right) << control.Id;
            EXPECT_EQ(actual.bottom - actual.top, place.bottom) << control.Id;
        }
    }
    // The picture: the registered pixels, at their size.
    HWND picture = GetDlgItem(dialog, 1001);
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(SendMessage(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    EXPECT_NE(bitmap, nullptr);
    BITMAP info = {};
    if (bitmap && GetObject(bitmap, sizeof(info), &info)) {
        EXPECT_EQ(unsigned(info.bmWidth), kTestPictureWidth);
        EXPECT_EQ(unsigned(info.bmHeight), kTestPictureHeight);
        BITMAPINFO format = {};
        format.bmiHeader.biSize = sizeof(format.bmiHeader);
        format.bmiHeader.biWidth = LONG(kTestPictureWidth);
        format.bmiHeader.biHeight = -LONG(kTestPictureHeight); // top row first
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        std::vector<uint32_t> pixels(kTestPictureWidth * kTestPictureHeight);
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDIBits(screen, bitmap, 0, kTestPictureHeight, pixels.data(), &format, DIB_RGB_COLORS),
                  int(kTestPictureHeight));
        ReleaseDC(nullptr, screen);
        int wrong = 0;
        for (unsigned y = 0; y < kTestPictureHeight; y++)
            for (unsigned x = 0; x < kTestPictureWidth; x++)
                wrong += (pixels[y * kTestPictureWidth + x] & 0xffffff) != (TestPicture_Pixel(x, y) & 0xffffff);
        EXPECT_EQ(wrong, 0) << "pixels unlike the registered picture";
    }
}

// Checks the dialog, then ends it on IDOK / IDCANCEL.
INT_PTR CALLBACK Check_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        Dialog_Check(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Ignores every button: an unseen answer cannot end the dialog.
INT_PTR CALLBACK Ignore_Proc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

class Win32DialogSystem : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DialogResources_Register(); }
    void TearDown() override { Shim_SetDialogAutoAnswer(0); }
};

TEST_F(Win32DialogSystem, ResourceScriptHoldsTheRegisteredTemplateAndPicture)
{
    Shim_SetDialogAutoAnswer(IDOK);
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(IDD_TEST_DIALOG), nullptr, Check_Proc), IDOK);
}

TEST_F(Win32DialogSystem, UnseenAnswerEndsTheDialogThroughItsProcedure)
{
    struct {
        int Answer;
        DLGPROC Procedure;
        INT_PTR Result;
    } cases[] = {{IDOK, Check_Proc, IDOK}, {IDCANCEL, Check_Proc, IDCANCEL}, {IDOK, Ignore_Proc, -1}};
    for (const auto& c : cases) {
        Shim_SetDialogAutoAnswer(c.Answer);
        EXPECT_EQ(DialogBox(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDD_TEST_DIALOG), nullptr, c.Procedure), c.Result)
            << c.Answer;
    }
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(999), nullptr, Check_Proc), -1) << "no such template";
}

TEST_F(Win32DialogSystem, RegistrationRefusesTakenIdsAndEmptyInput)
{
    const uint32_t pixel = 0;
    EXPECT_FALSE(Shim_RegisterDialog(IDD_TEST_DIALOG, &kTestDialog)) << "the id is taken";
    EXPECT_FALSE(Shim_RegisterDialog(200, nullptr));
    EXPECT_FALSE(Shim_RegisterBitmap(IDB_TEST_PICTURE, 1, 1, &pixel)) << "the id is taken";
    EXPECT_FALSE(Shim_RegisterBitmap(201, 0, 1, &pixel));
    EXPECT_FALSE(Shim_RegisterBitmap(202, 1, 1, nullptr));
}

} // namespace
