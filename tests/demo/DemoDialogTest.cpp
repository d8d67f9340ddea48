// The start-up dialog's logic: adapter, mode and anti-aliasing lists, the preselection, and the
// choice taken on OK, on a renderer whose adapters and modes the test chooses.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Demo.h"

namespace {

// The dialog's input: only the adapter queries differ from a CDX.
class CTestRenderer : public CDX {
public:
    // The position in this list is the adapter number, and an empty list makes Adapter_GetCount
    // return 0.
    std::vector<std::string> Adapters = {"First adapter", "Second adapter"};
    std::vector<D3DDISPLAYMODE> Modes;
    // Four of the 17 counts the dialog asks about, so entry number and sample count differ: entry
    // 3 of the anti-aliasing list stands for 16 samples.
    std::set<int> Samples = {0, 2, 4, 16};
    std::vector<uint32_t> SampleFormats; // formats Multisample_IsSupported was asked about

    int Adapter_GetCount() override { return int(Adapters.size()); }
    // The range check of at() throws for an adapter number outside the list, so a wrong query
    // fails the test instead of reading past the end.
    bool Adapter_GetName(int adapter, char* out) override { return Text(Adapters.at(size_t(adapter)), out); }
    bool Adapter_GetDriver(int adapter, char* out) override { return Text("driver " + std::to_string(adapter), out); }
    bool Adapter_GetVersion(int adapter, char* out) override { return Text("version " + std::to_string(adapter), out); }
    bool Adapter_GetBuild(int adapter, char* out) override { return Text("build " + std::to_string(adapter), out); }
    // Fills the inherited DisplayModes array and ignores the adapter, so both adapters offer the
    // same modes. The count is returned in 8 bits, which limits a test's list to 255 modes.
    uint8_t DisplayModes_Enum(int) override
    {
        for (size_t i = 0; i < Modes.size(); i++)
            DisplayModes[i] = Modes[i];
        return uint8_t(Modes.size());
    }
    // Records the format before answering, so refused sample counts are logged too.
    bool Multisample_IsSupported(int, uint32_t format, int samples) override
    {
        SampleFormats.push_back(format);
        return Samples.count(samples) != 0;
    }

private:
    // Writes at most 256 bytes, terminator included, and cuts longer text; the caller's buffer
    // must have that much room.
    static bool Text(const std::string& text, char* out)
    {
        std::snprintf(out, 256, "%s", text.c_str());
        return true;
    }
};

D3DDISPLAYMODE Mode(unsigned w, unsigned h, D3DFORMAT format) { return D3DDISPLAYMODE{w, h, 60, format}; }

class DemoDialog : public ::testing::Test {
protected:
    // Leaves opening the dialog to the test, because the lists are filled from Test and a test may
    // want to change the adapters or modes first.
    void SetUp() override
    {
        Demo_RegisterResources();
        Renderer = &Test;
        Test.Modes = {Mode(640, 480, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_X8R8G8B8),
                      Mode(1024, 768, D3DFMT_A8R8G8B8), Mode(1280, 1024, D3DFMT_R8G8B8)};
    }
    // Destroys only a dialog that is still open: a test that destroys its own must set Dialog back
    // to nullptr. Renderer is cleared because Test goes away with the fixture.
    void TearDown() override
    {
        if (Dialog)
            Shim_DialogDestroy(Dialog);
        Renderer = nullptr;
    }
    void Open() { Dialog = Shim_DialogCreate(MAKEINTRESOURCE(IDD_STARTUP), Demo_DialogProc); }
    // Reads a combo box back through its messages, in list order. CB_GETLBTEXT takes no buffer
    // size, so an entry has to fit the 256 characters here.
    std::vector<std::string> Entries(int id)
    {
        std::vector<std::string> entries;
        const LRESULT count = SendDlgItemMessage(Dialog, id, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; i++) {
            char text[256] = {};
            SendDlgItemMessage(Dialog, id, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            entries.push_back(text);
        }
        return entries;
    }
    // Gives the zero-based entry, or CB_ERR (-1) when nothing is selected.
    LRESULT Selected(int id) { return SendDlgItemMessage(Dialog, id, CB_GETCURSEL, 0, 0); }
    std::string ItemText(int id)
    {
        char text[256];
        GetDlgItemText(Dialog, id, text, sizeof(text));
        return text;
    }

    CTestRenderer Test;
    HWND Dialog = nullptr;
};

TEST_F(DemoDialog, ListsAdaptersModesAndAntiAliasingOfAdapterZero)
{
    Open();
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(Entries(IDC_ADAPTERS), (std::vector<std::string>{"First adapter", "Second adapter"}));
    EXPECT_EQ(Selected(IDC_ADAPTERS), 0);
    EXPECT_EQ(ItemText(IDC_DRIVER), "driver 0");
    EXPECT_EQ(ItemText(IDC_VERSION), "version 0");
    EXPECT_EQ(ItemText(IDC_BUILD), "build 0");
    // 32 bits only for formats 21 and 22; every other format, 24-bit ones too, reads as 16.
    EXPECT_EQ(Entries(IDC_MODES), (std::vector<std::string>{"640x480 - 16bit", "800x600 - 16bit", "800x600 - 32bit",
                                                             "1024x768 - 32bit", "1280x1024 - 16bit"}));
    // 800x600 is listed twice, at entry 1 with 16 bits and at entry 2 with 32, so matching the
    // size alone would stop one entry too early.
    EXPECT_EQ(Selected(IDC_MODES), 2) << "800x600 - 32bit is preselected";
    EXPECT_EQ(Entries(IDC_FSAA), (std::vector<std::string>{"no FSAA", "2x FSAA", "4x FSAA", "16x FSAA"}));
    EXPECT_EQ(Selected(IDC_FSAA), 0);
    ASSERT_EQ(Test.SampleFormats.size(), 17u) << "samples 0 to 16 are asked about";
    // Mode 0 is R5G6B5 while the preselected mode 2 is X8R8G8B8, so this tells the two apart.
    EXPECT_EQ(Test.SampleFormats[0], uint32_t(D3DFMT_R5G6B5)) << "with the format of display mode 0";
    EXPECT_EQ(IsDlgButtonChecked(Dialog, IDC_FULLSCREEN), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(Dialog, IDC_VSYNC), BST_UNCHECKED);
}

TEST_F(DemoDialog, WithoutAn800x600Mode32BitTheFirstModeIsPreselected)
{
    // Neither half of the match is enough: 800x600 is here only with 16 bits, and 32 bits only at
    // other sizes. The selection therefore falls back to entry 0.
    Test.Modes = {Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_R5G6B5), Mode(640, 480, D3DFMT_X8R8G8B8)};
    Open();
    EXPECT_EQ(Selected(IDC_MODES), 0);
}

TEST_F(DemoDialog, OkTakesTheSelectionsAndTheSampleCountOfTheText)
{
    // The sample count comes from the entry's text, not its position: entry 3, "16x FSAA", gives
    // 16, entry 1 gives 2, and "no FSAA" gives 0.
    struct {
        int Adapter, Mode, FsaaEntry;
        bool ToggleChecks;
        int Samples;
    } cases[] = {{1, 3, 3, true, 16}, {0, 0, 0, false, 0}, {0, 4, 1, false, 2}};
    for (const auto& c : cases) {
        Open();
        EXPECT_TRUE(Shim_DialogSelect(Dialog, IDC_ADAPTERS, c.Adapter));
        EXPECT_TRUE(Shim_DialogSelect(Dialog, IDC_MODES, c.Mode));
        EXPECT_TRUE(Shim_DialogSelect(Dialog, IDC_FSAA, c.FsaaEntry));
        EXPECT_EQ(Entries(IDC_MODES).size(), 5u) << "changing a selection refreshes nothing";
        // Fullscreen starts checked and vsync unchecked, so one click on each inverts both; hence
        // the opposite signs in the two expectations below.
        if (c.ToggleChecks) {
            Shim_DialogClick(Dialog, IDC_FULLSCREEN);
            Shim_DialogClick(Dialog, IDC_VSYNC);
        }
        // A value that no case expects, so a matching result, above all the 0 of the second case,
        // must have been written by OK.
        Demo_Samples = 99;
        Shim_DialogClick(Dialog, IDOK);
        INT_PTR result = 0;
        ASSERT_TRUE(Shim_DialogEnded(Dialog, &result));
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(Demo_Adapter, c.Adapter);
        EXPECT_EQ(Demo_DisplayMode, c.Mode);
        EXPECT_EQ(Demo_Samples, c.Samples);
        EXPECT_EQ(Demo_Fullscreen, !c.ToggleChecks);
        EXPECT_EQ(Demo_VSync, c.ToggleChecks);
        // Every pass opens its own dialog; clearing the handle keeps TearDown from destroying this
        // one a second time.
        Shim_DialogDestroy(Dialog);
        Dialog = nullptr;
    }
}

// Without adapters or modes the selection would be -1 and the device would be made from a display
// mode that does not exist: OK then keeps the dialog open, and cancel still ends it.
TEST_F(DemoDialog, OkWithoutAnAdapterOrModeKeepsTheDialogOpen)
{
    // Each case lacks exactly one of the two lists, so either gap alone has to hold OK back.
    struct {
        std::vector<std::string> Adapters;
        std::vector<D3DDISPLAYMODE> Modes;
    } cases[] = {{{}, {Mode(800, 600, D3DFMT_X8R8G8B8)}}, {{"Only adapter"}, {}}};
    for (auto& c : cases) {
        Test.Adapters = c.Adapters;
        Test.Modes = c.Modes;
        Open();
        // A marker that OK would overwrite if it took the selection.
        Demo_DisplayMode = 7;
        Shim_DialogClick(Dialog, IDOK);
        EXPECT_FALSE(Shim_DialogEnded(Dialog, nullptr));
        EXPECT_EQ(Demo_DisplayMode, 7) << "no choice is taken";
        Shim_DialogClick(Dialog, IDCANCEL);
        INT_PTR result = 0;
        ASSERT_TRUE(Shim_DialogEnded(Dialog, &result));
        EXPECT_EQ(result, IDCANCEL);
        Shim_DialogDestroy(Dialog);
        Dialog = nullptr;
    }
}

TEST_F(DemoDialog, DialogBoxRunsTheProcedureFromResource101)
{
    // DialogBox returns only once the dialog has ended, so the answer has to be set before the
    // call.
    Shim_SetDialogAutoAnswer(IDOK);
    Demo_DisplayMode = -1;
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(IDD_STARTUP), nullptr, Demo_DialogProc), IDOK);
    // The untouched dialog yields its preselected mode, entry 2 of the fixture's list, in place of
    // the -1 set above.
    EXPECT_EQ(Demo_DisplayMode, 2);
    Shim_SetDialogAutoAnswer(IDCANCEL);
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(IDD_STARTUP), nullptr, Demo_DialogProc), IDCANCEL);
    // The answer belongs to no particular dialog, so it is reset here to keep it from reaching
    // later tests.
    Shim_SetDialogAutoAnswer(0);
}

} // namespace
