// CGUI on plain objects: the window stack, the message mechanism, dragging, closing and the lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/Check.h"
#include "gui/GUI.h"
#include "gui/Slider.h"
#include "gui/TextArea.h"

namespace {

class GUIInput : public ::testing::Test {
protected:
    void SetUp() override { Shim_SetManualClock(true, 100000); }
    void TearDown() override { Shim_SetManualClock(false); }

    // Presses (or holds) the left button at (x, y) and asks for the message.
    bool Press(float x, float y)
    {
        gui.MouseX = x;
        gui.MouseY = y;
        gui.Mouse_SetKeys(true, false, false, false, false);
        return gui.Message_Recieve();
    }
    bool Release()
    {
        gui.Mouse_SetKeys(false, false, false, false, false);
        return gui.Message_Recieve();
    }
    std::string Message() const { return std::string(gui.MessageWindow) + "|" + gui.MessageControl; }

    // Names top to bottom; fails the test when the Prev chain does not mirror the Next chain.
    std::vector<std::string> Stack()
    {
        std::vector<std::string> down, up;
        for (CWindow* w = gui.WindowFirst; w; w = w->Next)
            down.push_back(w->Name);
        for (CWindow* w = gui.WindowLast; w; w = w->Prev)
            up.insert(up.begin(), w->Name);
        EXPECT_EQ(down, up) << "Next and Prev chains disagree";
        if (gui.WindowFirst) {
            EXPECT_EQ(gui.WindowFirst->Prev, nullptr);
        }
        if (gui.WindowLast) {
            EXPECT_EQ(gui.WindowLast->Next, nullptr);
        }
        return down;
    }

    CGUI gui;
};

using Names = std::vector<std::string>;

TEST_F(GUIInput, WindowsAreAddedAtTheBottomAndRaisedByName)
{
    for (const char* name : {"A", "B", "C", "D"})
        ASSERT_TRUE(gui.Window_Add(name, 0, 0, 10, 10));
    EXPECT_EQ(Stack(), (Names{"A", "B", "C", "D"}));

    struct Case {
        const char* raise;
        Names after;
    } cases[] = {
        {"D", {"D", "A", "B", "C"}}, // the bottom one
        {"A", {"A", "D", "B", "C"}}, // one in the middle
        {"A", {"A", "D", "B", "C"}}, // already on top
        {"B", {"B", "A", "D", "C"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(gui.Window_BrintOnTop(c.raise));
        EXPECT_EQ(Stack(), c.after) << "raising " << c.raise;
    }
    EXPECT_FALSE(gui.Window_BrintOnTop("E"));
    EXPECT_EQ(Stack(), (Names{"B", "A", "D", "C"}));
}

TEST_F(GUIInput, PressInAnOverlapReachesTheUpperWindowAndRaisesIt)
{
    gui.Window_Add("A", 500, 400, 100, 100);
    gui.Window_Add("B", 100, 100, 200, 150); // above C, below A
    gui.Window_Add("C", 200, 200, 200, 150);

    EXPECT_FALSE(Press(250, 220)); // inside B and C
    EXPECT_EQ(Message(), "B|-");
    EXPECT_EQ(Stack(), (Names{"B", "A", "C"}));

    EXPECT_FALSE(Press(350, 300)); // inside C only
    EXPECT_EQ(Message(), "C|-");
    EXPECT_EQ(Stack(), (Names{"C", "B", "A"}));

    EXPECT_FALSE(Press(250, 220)); // the overlap now belongs to C
    EXPECT_EQ(Message(), "C|-");
}

TEST_F(GUIInput, PressRaisesAndDragsTheWindowHitWhenAnUpperOneSharesItsName)
{
    gui.Window_Add("W", 0, 0, 100, 100);
    gui.Window_Add("W", 300, 300, 200, 150);
    CWindow* upper = gui.WindowFirst;
    CWindow* lower = gui.WindowLast;

    EXPECT_TRUE(Press(330, 305)); // the lower window's title strip
    EXPECT_EQ(Message(), "W|*MOVE");
    EXPECT_EQ(gui.WindowFirst, lower);
    EXPECT_TRUE(Press(340, 315));
    EXPECT_TRUE(gui.Message_Progress());
    EXPECT_FLOAT_EQ(lower->X, 310);
    EXPECT_FLOAT_EQ(lower->Y, 310);
    EXPECT_FLOAT_EQ(upper->X, 0);
    EXPECT_FLOAT_EQ(upper->Y, 0);
}

TEST_F(GUIInput, CloseBoxNamesTheWindowWithoutRaisingIt)
{
    gui.Window_Add("Top", 0, 0, 50, 50);
    gui.Window_Add("Lower", 100, 100, 200, 150);
    gui.FramesPerSecond = 50;

    EXPECT_TRUE(Press(100 + 200 - 12 + 5, 100 + 2 + 5));
    EXPECT_EQ(Message(), "Lower|*X");
    EXPECT_EQ(Stack(), (Names{"Top", "Lower"}));

    ASSERT_TRUE(gui.Message_Progress());
    const CWindow* lower = gui.Window_Find("Lower");
    EXPECT_FALSE(lower->Active);
    EXPECT_TRUE(lower->Closing);
    EXPECT_TRUE(lower->Visible);
    EXPECT_FLOAT_EQ(lower->Fade, 100);
    EXPECT_FLOAT_EQ(lower->FadeStep, 3); // 100 / 50 / 1.0 * 1.5

    // Closing, the window no longer takes the press: it falls through to nothing.
    EXPECT_FALSE(Press(150, 150));
    EXPECT_EQ(Message(), "-|-");

    // Without a close box the corner is an ordinary press on the window, which raises it.
    gui.Window_CloseByX("Top", false);
    EXPECT_FALSE(Press(50 - 12 + 5, 2 + 5));
    EXPECT_EQ(Message(), "Top|-");
}

TEST_F(GUIInput, AControlNamedLikeTheCloseMessageClosesItsWindow)
{
    gui.Window_Add("Intro", 100, 100, 400, 200);
    gui.Window_Find("Intro")->Button_Add("*X", "close", 295, 165, 90, 20);
    gui.FramesPerSecond = 60;
    EXPECT_TRUE(Press(100 + 300, 100 + 170));
    EXPECT_EQ(Message(), "Intro|*X");
    EXPECT_TRUE(gui.Message_Progress());
    EXPECT_TRUE(gui.Window_Find("Intro")->Closing);
}

TEST_F(GUIInput, DragKeepsTheGrabPointUntilTheButtonIsReleased)
{
    gui.Window_Add("Win", 100, 100, 200, 150);
    gui.Window_Add("Other", 400, 300, 200, 150);

    EXPECT_TRUE(Press(130, 105)); // title strip: x + 5 .. x + width - 15, y + 1 .. y + 11
    EXPECT_EQ(Message(), "Win|*MOVE");
    EXPECT_TRUE(gui.Dragging);
    EXPECT_TRUE(gui.Message_Progress());

    // Held and moved, even over another window: the message stays and the window follows.
    for (float dx : {40.0f, 300.0f, -50.0f}) {
        EXPECT_TRUE(Press(130 + dx, 105 + dx / 2));
        EXPECT_EQ(Message(), "Win|*MOVE");
        EXPECT_TRUE(gui.Message_Progress());
        const CWindow* win = gui.Window_Find("Win");
        EXPECT_FLOAT_EQ(win->X, 100 + dx);
        EXPECT_FLOAT_EQ(win->Y, 100 + dx / 2);
    }

    EXPECT_FALSE(Release());
    EXPECT_EQ(Message(), "-|-");
    EXPECT_FALSE(gui.Dragging);
    EXPECT_FALSE(gui.Message_Progress()); // "-" names no window
}

TEST_F(GUIInput, HeldCheckBoxTogglesAgainOnlyAfterMoreThan500ms)
{
    gui.Window_Add("Video", 100, 100, 420, 225);
    CWindow* video = gui.Window_Find("Video");
    video->Check_Add("UseFSAA", "FSAA", 20, 75, 10, 10);
    video->Button_Add("UNDER", "under", 10, 70, 60, 20); // reached while the check box is passed over

    std::vector<DWORD> toggles;
    bool mark = false;
    for (DWORD ms = 0; ms <= 1000; ++ms) {
        EXPECT_TRUE(Press(125, 180));
        const bool toggled = std::string(gui.MessageControl) == "UseFSAA";
        if (toggled) {
            toggles.push_back(GetTickCount());
            mark = !mark;
        } else {
            EXPECT_EQ(Message(), "Video|UNDER");
        }
        EXPECT_EQ(gui.Check_IsMark("Video", "UseFSAA"), mark);
        Shim_AdvanceClock(1);
    }
    EXPECT_EQ(toggles, (std::vector<DWORD>{100000, 100501}));
}

TEST_F(GUIInput, CheckBoxRepeatRuleTakesTheSignedDifferenceBothWays)
{
    gui.Window_Add("W", 0, 0, 100, 100);
    gui.Window_Find("W")->Check_Add("C", "c", 10, 10, 10, 10);
    CCheck* check = gui.Check_Find("W", "C");
    struct Case {
        DWORD last, now;
        bool toggles;
    } cases[] = {
        {0, 500, false},       {0, 501, true},              {1000, 500, false}, // clock went back 500
        {1000, 499, true},     {0xFFFFFF00u, 0x100, true}, // 512 across the wrap
        {0xFFFFFF00u, 0xF0, false},                         // 496 across the wrap
        {0x80000000u, 0, true},                             // the most negative difference
    };
    for (const Case& c : cases) {
        check->LastToggle = c.last;
        check->Mark = false;
        Shim_SetManualClock(true, c.now);
        Press(15, 15);
        EXPECT_EQ(check->Mark, c.toggles) << c.last << " -> " << c.now;
        EXPECT_EQ(check->LastToggle, c.toggles ? c.now : c.last);
    }
}

TEST_F(GUIInput, SliderTakesTheValueUnderTheMouseInItsWidenedBand)
{
    gui.Window_Add("Video", 100, 100, 420, 225);
    CWindow* video = gui.Window_Find("Video");
    video->Slider_Add("ViewDist", "View Distance", 20, 30, 160, 1.0f);
    video->TextArea_Add("TXT", nullptr, 20, 100, 160, 50);
    gui.Slider_SetRange("Video", "ViewDist", 100, 400);
    gui.Slider_SetValue("Video", "ViewDist", 200);

    struct Case {
        float x, y;
        bool hit;
        float value; // after the press
    } cases[] = {
        {120, 130, true, 100},   // left edge on the bar: Min
        {200, 127, true, 250},   // 3 units above the bar
        {200, 126, false, 250},  // 4 above: a press on the window
        {280, 136, true, 400},   // right edge, 5 below the bar's bottom
        {240, 137, false, 400},  // 6 below
        {119, 130, false, 400},  // left of the bar
        {150, 140, false, 400},  // text areas are not hit-tested
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Press(c.x, c.y), c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(Message(), c.hit ? "Video|ViewDist" : "Video|-") << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(gui.Slider_GetValue("Video", "ViewDist"), c.value) << c.x << ", " << c.y;
    }

    // A bar of width 0 gives no finite value: the press is reported and the value kept.
    gui.Slider_Find("Video", "ViewDist")->Width = 0;
    EXPECT_TRUE(Press(120, 130));
    EXPECT_FLOAT_EQ(gui.Slider_GetValue("Video", "ViewDist"), 400);
}

TEST_F(GUIInput, ActiveDecidesInputAndVisibleDoesNot)
{
    gui.Window_Add("Upper", 100, 100, 200, 200);
    gui.Window_Add("Lower", 100, 100, 200, 200);
    CWindow* upper = gui.Window_Find("Upper");

    upper->Active = false; // visible but inactive: transparent
    EXPECT_FALSE(Press(200, 200));
    EXPECT_EQ(Message(), "Lower|-");

    gui.Window_BrintOnTop("Upper");
    upper->Active = true;
    upper->Visible = false; // hidden but active: still takes the press
    EXPECT_FALSE(Press(200, 200));
    EXPECT_EQ(Message(), "Upper|-");
}

TEST_F(GUIInput, NoWindowOrButtonUpGivesTheEmptyMessage)
{
    strcpy(gui.MessageWindow, "stale");
    strcpy(gui.MessageControl, "stale");
    EXPECT_FALSE(Press(100, 100));
    EXPECT_EQ(Message(), "-|-");

    gui.Window_Add("W", 0, 0, 800, 600);
    EXPECT_FALSE(Press(100, 100));
    EXPECT_EQ(Message(), "W|-");
    EXPECT_FALSE(Release());
    EXPECT_EQ(Message(), "-|-");
    EXPECT_FALSE(Press(900, 100)); // outside every window
    EXPECT_EQ(Message(), "-|-");
}

TEST_F(GUIInput, SetColorAndAlphaKeepNegativesAndStoreTheLowByte)
{
    gui.Window_Add("W", 0, 0, 10, 10);
    CWindow* w = gui.Window_Find("W");
    EXPECT_FALSE(gui.Window_SetColor("W", 4, 1, 2, 3));
    EXPECT_FALSE(gui.Window_SetColor("W", -1, 1, 2, 3));
    EXPECT_FALSE(gui.Window_SetColor("X", 0, 1, 2, 3));
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w->Color[corner][i], 192);

    EXPECT_TRUE(gui.Window_SetColor("W", 2, -1, 300, 7));
    EXPECT_EQ(w->Color[2][0], 192);
    EXPECT_EQ(w->Color[2][1], 44);
    EXPECT_EQ(w->Color[2][2], 7);
    EXPECT_EQ(w->Color[1][1], 192);

    EXPECT_TRUE(gui.Window_SetAlpha("W", 256, -5, 300, 0));
    EXPECT_EQ(w->Alpha[0], 0);
    EXPECT_EQ(w->Alpha[1], 144);
    EXPECT_EQ(w->Alpha[2], 44);
    EXPECT_EQ(w->Alpha[3], 0);
    EXPECT_FALSE(gui.Window_SetAlpha("X", 1, 1, 1, 1));
}

TEST_F(GUIInput, WindowOperationsChangeOnlyTheNamedWindow)
{
    gui.Window_Add("W", 10, 20, 30, 40);
    gui.Window_Add("W", 0, 0, 1, 1); // a second window of the same name is never found
    CWindow* w = gui.Window_Find("W");
    EXPECT_TRUE(gui.Window_Move("W", 5, -5));
    EXPECT_TRUE(gui.Window_Size("W", 1, 2));
    EXPECT_FLOAT_EQ(w->X, 15);
    EXPECT_FLOAT_EQ(w->Y, 15);
    EXPECT_FLOAT_EQ(w->Width, 31);
    EXPECT_FLOAT_EQ(w->Height, 42);
    EXPECT_TRUE(gui.Window_MoveTo("W", 1, 2));
    EXPECT_TRUE(gui.Window_SizeTo("W", 3, 4));
    EXPECT_TRUE(gui.Window_SizeByBorder("W", false));
    EXPECT_EQ(w->X + w->Y + w->Width + w->Height, 10);
    EXPECT_FALSE(w->SizeByBorder);
    const CWindow* second = w->Next;
    EXPECT_EQ(second->X + second->Y + second->Width + second->Height, 2);
    EXPECT_TRUE(second->SizeByBorder);

    for (bool result : {gui.Window_Move("w", 1, 1), gui.Window_MoveTo("", 1, 1), gui.Window_Size("V", 1, 1),
                        gui.Window_SizeTo("V", 1, 1), gui.Window_CloseByX("V", false),
                        gui.Window_SizeByBorder("V", false), gui.Window_Center("W")}) // no renderer yet
        EXPECT_FALSE(result);
    EXPECT_FLOAT_EQ(w->X, 1);
}

TEST_F(GUIInput, LongNamesAndCaptionsAreCutTo255Characters)
{
    const std::string longName(300, 'n');
    const std::string longCaption(1000, 'c');
    ASSERT_TRUE(gui.Window_Add(longName.c_str(), 0, 0, 100, 100));
    CWindow* w = gui.Window_Find(longName.c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::string(w->Name), longName.substr(0, 255));

    ASSERT_TRUE(w->Button_Add(longName.c_str(), longCaption.c_str(), 0, 0, 10, 10));
    ASSERT_TRUE(w->Check_Add(longName.c_str(), longCaption.c_str(), 20, 20, 60, 60));
    ASSERT_TRUE(w->Slider_Add(longName.c_str(), longCaption.c_str(), 0, 0, 10, 10));
    ASSERT_TRUE(w->TextArea_Add(longName.c_str(), nullptr, 0, 0, 10, 10));
    for (const char* s : {w->Buttons->Name, w->Buttons->Caption, w->Checks->Name, w->Checks->Caption,
                          w->Sliders->Name, w->Sliders->Caption, w->TextAreas->Name})
        EXPECT_EQ(strlen(s), 255u);
    EXPECT_EQ(gui.Check_Find(longName.c_str(), longName.c_str()), w->Checks);

    EXPECT_TRUE(Press(50, 50)); // the check box covers the whole press
    EXPECT_EQ(std::string(gui.MessageWindow), longName.substr(0, 255));
    EXPECT_EQ(std::string(gui.MessageControl), longName.substr(0, 255));
}

TEST_F(GUIInput, ControlsKeepTheirOrderAndDefaults)
{
    gui.Window_Add("W", 0, 0, 100, 100);
    CWindow* w = gui.Window_Find("W");
    for (const char* name : {"a", "b", "c"})
        w->Slider_Add(name, "s", 1, 2, 3, 4);
    const CSlider* s = w->Sliders;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Prev, nullptr);
    EXPECT_STREQ(s->Next->Name, "b");
    EXPECT_EQ(s->Next->Prev, s);
    EXPECT_STREQ(s->Next->Next->Name, "c");
    EXPECT_EQ(s->Next->Next->Next, nullptr);
    EXPECT_EQ(s->Window, w);
    EXPECT_EQ(s->Min, 0);
    EXPECT_EQ(s->Max, 100);
    EXPECT_EQ(s->Value, 30);

    char text[] = "shared";
    w->TextArea_Add("t", text, 0, 0, 1, 1);
    EXPECT_EQ(w->TextAreas->Text, text); // kept, not copied
}

TEST_F(GUIInput, CheckAndSliderLookups)
{
    gui.Window_Add("W", 0, 0, 100, 100);
    CWindow* w = gui.Window_Find("W");
    w->Check_Add("C", "c", 0, 0, 10, 10);
    w->Slider_Add("S", "s", 0, 0, 10, 10);

    gui.Check_Mark("W", "C", true);
    EXPECT_TRUE(gui.Check_IsMark("W", "C"));
    EXPECT_FALSE(gui.Check_MarkToggle("W", "C"));
    EXPECT_TRUE(gui.Check_MarkToggle("W", "C"));
    EXPECT_EQ(w->Checks->LastToggle, 0u);

    gui.Slider_SetRange("W", "S", 100, 400);
    EXPECT_FLOAT_EQ(gui.Slider_GetValue("W", "S"), 30); // kept outside the new range
    struct Case {
        float value;
        bool accepted;
        float after;
    } cases[] = {{100, true, 100}, {400, true, 400}, {400.001f, false, 400}, {99.99f, false, 400},
                 {NAN, false, 400}, {250, true, 250}};
    for (const Case& c : cases) {
        EXPECT_EQ(gui.Slider_SetValue("W", "S", c.value), c.accepted) << c.value;
        EXPECT_FLOAT_EQ(gui.Slider_GetValue("W", "S"), c.after) << c.value;
    }

    // Missing window or control.
    gui.Check_Mark("W", "X", true);
    gui.Slider_SetRange("X", "S", 0, 1);
    EXPECT_EQ(gui.Check_Find("X", "C"), nullptr);
    EXPECT_EQ(gui.Check_Find("W", "S"), nullptr);
    EXPECT_EQ(gui.Slider_Find("W", "C"), nullptr);
    EXPECT_FALSE(gui.Check_IsMark("W", "X"));
    EXPECT_FALSE(gui.Check_MarkToggle("X", "C"));
    EXPECT_FALSE(gui.Slider_SetValue("W", "C", 1));
    EXPECT_EQ(gui.Slider_GetValue("X", "S"), 0);
    EXPECT_EQ(gui.Slider_GetValue("W", "X"), 0);
    EXPECT_FLOAT_EQ(w->Sliders->Min, 100);
}

TEST_F(GUIInput, MouseDataAndPositionWithoutRenderer)
{
    EXPECT_FALSE(gui.Mouse_SetData(64000, 32, 16));
    EXPECT_EQ(gui.MouseTexture, 64000u);
    EXPECT_EQ(gui.MouseWidth, 32);
    EXPECT_TRUE(gui.Mouse_SetData(3, 20, 20));
    EXPECT_FALSE(gui.Mouse_SetPos(10, 10));
    EXPECT_EQ(gui.MouseX, 100);
    EXPECT_EQ(gui.MouseY, 100);
    EXPECT_FALSE(gui.Draw());
}

} // namespace
