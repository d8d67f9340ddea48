// CDemoGUI on the recording device: the five windows and the Video window's controls, options taken
// over only while the left button is held on "Video", and the switches between the menus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DemoGUI.h"

namespace {

// Drives the GUI without a real window or mouse: the fixture builds the screens on a recording
// device, Frame plays one frame of mouse input, and Open shows a window directly. The first two
// tests read the state that Screens_Create leaves behind. The others click at fixed points of the
// 800 x 600 screen and check what reaches the gui, outdoor and rain objects, or which windows are
// open. Screens_Update handles input, while fades advance only through Screens_Draw, so tests that
// wait for a window to vanish must draw.
class DemoScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Recording is chosen before Device_Init, so that the initialisation already runs on the
        // recording device.
        dx.Device_UseRecording(true);
        ASSERT_TRUE(dx.Device_Init(nullptr, 0, D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8}, false, false, 0));
        gui.SetRenderer(&dx);
        // The objects that the controls act on are attached before Screens_Create and before any
        // frame is updated.
        gui.Outdoor = &outdoor;
        gui.Rain = &rain;
        ASSERT_TRUE(gui.Screens_Create());
        // No clock runs in these tests, so the frame rate is set by hand; each drawn frame then
        // counts as 1/50 s of a fade.
        gui.FramesPerSecond = 50;
    }

    // One frame with the left button held at (x, y) of the virtual screen, or released.
    void Frame(float x, float y, bool held)
    {
        // Position and buttons must be in place before Screens_Update, which acts on them in the
        // same call.
        gui.MouseX = x;
        gui.MouseY = y;
        gui.Mouse_SetKeys(held, false, false, false, false);
        gui.Screens_Update();
    }

    // Skips the menu click that normally opens a window. A failed ASSERT here leaves only this
    // helper, and the calling test goes on.
    void Open(const char* name)
    {
        CWindow* window = gui.Window_Find(name);
        ASSERT_NE(window, nullptr) << name;
        window->Visible = window->Active = true;
        gui.Window_BrintOnTop(name);
    }

    // Members are destroyed in reverse order, so gui goes first, while the device, outdoor and
    // rain it points to still exist.
    CDX dx;
    COutdoor outdoor;
    CRain rain;
    CDemoGUI gui;
};

TEST_F(DemoScreens, FiveHiddenWindowsAndTheInitialOptions)
{
    // Options, Intro and Video are centred on 800 x 600: for Video (800 - 420) / 2 = 190 and (600
    // - 225) / 2 = 187.5. Chat and Team keep 5 units from the edges: 695 + 100 = 795 and 495 + 100
    // = 595.
    const struct {
        const char* Name;
        float X, Y, Width, Height;
    } windows[] = {
        {"Chat", 5, 445, 300, 150},   {"Options", 300, 230, 200, 140}, {"Team", 695, 495, 100, 100},
        {"Intro", 200, 200, 400, 200}, {"Video", 190, 187.5f, 420, 225},
    };
    const CWindow* window = gui.WindowFirst;
    for (const auto& w : windows) {
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->Name, w.Name) << "in the order added, each at the bottom";
        EXPECT_FLOAT_EQ(window->X, w.X) << w.Name;
        EXPECT_FLOAT_EQ(window->Y, w.Y) << w.Name;
        EXPECT_FLOAT_EQ(window->Width, w.Width) << w.Name;
        EXPECT_FLOAT_EQ(window->Height, w.Height) << w.Name;
        EXPECT_FALSE(window->Visible || window->Active) << w.Name;
        window = window->Next;
    }
    EXPECT_FALSE(gui.ShowFramesPerSecond || gui.ShowTime || gui.ShowPolyCount || gui.Wireframe);
    EXPECT_TRUE(gui.TerrainCollision && gui.AntiAliasing && rain.RainOn);
    EXPECT_FLOAT_EQ(gui.SkyUpdateInterval, 2000.0f);
    EXPECT_FLOAT_EQ(gui.DayLength, 3600.0f);
    EXPECT_EQ(std::string(gui.IntroText).rfind("Welcome to the Halvane TechDemo/nPart: Outdoor (Ver 1.0)/n/n", 0), 0u);
}

// Every slider takes its initial value inside its range (a value set before its range would be lost).
TEST_F(DemoScreens, TheVideoWindowsSlidersAndCheckBoxes)
{
    // The values of SkyUpd and DayInSec match SkyUpdateInterval and DayLength in the test above;
    // DayInSec starts at its maximum.
    const struct {
        const char* Name;
        float Min, Max, Value;
    } sliders[] = {{"ViewDist", 100, 400, 200},     {"TerraQuali", 0.5f, 2, 1},      {"SkyTurb", 2, 10, 3.7f},
                   {"SkyUpd", 500, 10000, 2000}, {"DayInSec", 10, 3600, 3600}};
    for (const auto& s : sliders) {
        const CSlider* slider = gui.Slider_Find("Video", s.Name);
        ASSERT_NE(slider, nullptr) << s.Name;
        EXPECT_FLOAT_EQ(slider->Min, s.Min) << s.Name;
        EXPECT_FLOAT_EQ(slider->Max, s.Max) << s.Name;
        EXPECT_FLOAT_EQ(slider->Value, s.Value) << s.Name;
        EXPECT_FLOAT_EQ(slider->Width, 160) << s.Name;
    }
    const struct {
        const char* Name;
        bool Mark;
    } checks[] = {{"UseFSAA", true},     {"ShowFPS", false},   {"ShowTime", false},  {"ShowPolyCount", false},
                  {"ShowWire", false},   {"TerraCollide", true}, {"ShowLayer1", true}, {"ShowLayer2", true},
                  {"ShowStars", true},   {"ShowSnow", true},   {"ShowRain", true},   {"ShowSplashes", true}};
    for (const auto& c : checks) {
        // A missing check box must fail here, or it could pass for one that is merely not marked.
        ASSERT_NE(gui.Check_Find("Video", c.Name), nullptr) << c.Name;
        EXPECT_EQ(gui.Check_IsMark("Video", c.Name), c.Mark) << c.Name;
    }
}

TEST_F(DemoScreens, VideoOptionsAreTakenOverOnlyWhileTheButtonIsHeldOnTheWindow)
{
    Open("Video");
    // Each value is set against its control (rain ticked, wireframe not ticked, slider at 200), so
    // a takeover at the wrong moment shows at once.
    rain.RainOn = false;
    gui.Wireframe = true;
    outdoor.ViewDistance = 123;
    Frame(200, 400, false); // over the window, released
    Frame(700, 50, true);   // held, elsewhere
    EXPECT_FALSE(rain.RainOn);
    EXPECT_TRUE(gui.Wireframe);
    EXPECT_FLOAT_EQ(outdoor.ViewDistance, 123);

    // Video covers x 190 to 610 and y 187.5 to 412.5, so this point is inside it but moves no
    // slider and toggles no box.
    Frame(200, 400, true); // held on the window's face: every control is read
    EXPECT_TRUE(rain.RainOn);
    EXPECT_FALSE(gui.Wireframe);
    EXPECT_FLOAT_EQ(outdoor.ViewDistance, 200);
    EXPECT_STREQ(gui.Slider_Find("Video", "ViewDist")->Caption, "View Distance (123m)")
        << "the caption shows the distance before the frame's";

    // The slider is 160 wide and ends at x = 370, so it starts at 210; its right end gives the
    // maximum of 400.
    Frame(370, 218, true); // dragged to the slider's right end
    EXPECT_FLOAT_EQ(outdoor.ViewDistance, 400);
    EXPECT_STREQ(gui.Slider_Find("Video", "ViewDist")->Caption, "View Distance (200m)");
}

TEST_F(DemoScreens, DayInSecondsSetsTheClocksDayLength)
{
    Open("Video");
    Frame(430, 268, true); // the slider's left end
    // One slider feeds two places, the GUI's own day length and the outdoor object's, and both
    // must change in the same frame.
    EXPECT_FLOAT_EQ(gui.DayLength, 10);
    EXPECT_EQ(outdoor.DayInSec, 10);
}

TEST_F(DemoScreens, HelpAndOptionsSwitchToIntroAndVideoAndClosingReturnsToTheMenu)
{
    const struct {
        float X, Y;       // the menu's button
        const char* Open; // the window it opens
        float CloseX, CloseY;
    } cases[] = {{400, 260, "Intro", 540, 375}, {400, 290, "Video", 603, 194}};
    // Both passes share one gui, so the second also shows that the first left the menu usable.
    for (const auto& c : cases) {
        Open("Options");
        Frame(c.X, c.Y, true);
        const CWindow* options = gui.Window_Find("Options");
        // While fading, the menu is still visible but no longer active.
        EXPECT_TRUE(options->Closing && !options->Active) << "the menu fades out for " << c.Open;
        EXPECT_TRUE(gui.Window_Find(c.Open)->Visible && gui.Window_Find(c.Open)->Active) << c.Open;
        // The button is released so that the later click on the close button is a new press.
        Frame(c.X, c.Y, false);
        // The limit of 100 ends the loop even if the fade never finishes; the check after it then
        // fails.
        for (int i = 0; i < 100 && options->Visible; i++)
            gui.Screens_Draw(); // the fade takes 2/3 s: 34 frames at 50 frames per second
        EXPECT_FALSE(options->Visible) << c.Open;

        // For Video the point (603, 194) lies 7 units left of and 6.5 below the window's top right
        // corner.
        Frame(c.CloseX, c.CloseY, true);
        EXPECT_TRUE(gui.Window_Find(c.Open)->Closing) << c.Open;
        EXPECT_TRUE(options->Visible && options->Active) << "closing " << c.Open << " brings the menu back";
        Frame(c.CloseX, c.CloseY, false);
        for (int i = 0; i < 100 && gui.Window_Find(c.Open)->Visible; i++)
            gui.Screens_Draw();
        EXPECT_FALSE(gui.Window_Find(c.Open)->Visible) << c.Open;
    }
}

} // namespace
