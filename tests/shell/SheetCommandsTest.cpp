// The sheet's commands on a small sheet: adding one, many and at random,
// the window limit, the update rules as a table, closing with its question.
#include "SheetTestHost.h"

#include "core/MsTime.h"
#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/SheetCommands.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A timer window with settable answers.
class FakeTimerWnd : public TestToolWnd, public ITimerControl {
public:
    // These are the answers the ITimerControl queries return. Tests set them directly to choose
    // which update rules apply. A new window is kind 2, can play but not pause or reset, is not
    // alerted, and shows milliseconds.
    int kind = 2;
    bool canPlay = true, canPause = false, canReset = false, alerted = false, showsMs = true;
    // Call tallies for Play, Pause, Reset and EndAlert, so a test can see whether a command
    // reached this window.
    int played = 0, paused = 0, reset = 0, ended = 0;
    // Set only by SetBatchStart. The add test reads it to check that a batch's timers received a
    // shared start time.
    bool batchStartSet = false;
    int GetTimerKind() const override { return kind; }
    bool CanPlay() const override { return canPlay; }
    bool CanPause() const override { return canPause; }
    bool CanReset() const override { return canReset; }
    bool IsAlerted() const override { return alerted; }
    bool ShowsMilliseconds() const override { return showsMs; }
    void Play(const CMsTime*) override { ++played; }
    void Pause(const CMsTime*) override { ++paused; }
    void Reset(bool) override { ++reset; }
    // Also clears `alerted`, so after an end-alert command IsAlerted reports the new state.
    void EndAlert() override { ++ended; alerted = false; }
    void SetShowMilliseconds(bool show) override { showsMs = show; }
    void SetBatchStart(const CMsTime&) override { batchStartSet = true; }
    void SetSliderPosition(double, bool) override {}
};

// Registers factory entries for types 1, 2, 3, 5 and 8 as plain tool windows and 6 and 7 as
// FakeTimerWnd. The destructor clears every registration, so the next test starts with none.
struct FakeTimerClasses {
    FakeTimerClasses()
    {
        for (int type : {1, 2, 3, 5, 8}) WndFactory::Register(type, {[](int) { return new TestToolWnd; }, {}, {}});
        // Only types 6 and 7 give timer windows. The dynamic_casts to FakeTimerWnd in the tests
        // depend on the add commands they run creating one of these two types.
        for (int type : {6, 7}) WndFactory::Register(type, {[](int) { return new FakeTimerWnd; }, {}, {}});
    }
    ~FakeTimerClasses() { WndFactory::ClearRegistrations(); }
};

// Gives the commands a view over a TestSheet. `counts` and `animating` are plain fields the tests
// set to steer the update rules, and most actions do nothing.
class CommandSheet : public ISheetCommandView {
public:
    TestSheet sheet;
    SheetStateCounts counts;
    bool animating = false;
    int suspended = 0;
    ISheetCanvas& Canvas() override { return sheet; }
    CAppSettings settings;
    CAppSettings& Settings() override { return settings; }
    SheetStateCounts GetStateCounts() const override { return counts; }
    // Walks the arranger's windows in its order and casts each to CBaseWnd. A window that is not a
    // CBaseWnd comes back as a null entry.
    std::vector<CBaseWnd*> WindowsInOrder() const override
    {
        std::vector<CBaseWnd*> out;
        for (CWnd* w : sheet.m_arranger.GetWindows()) out.push_back(dynamic_cast<CBaseWnd*>(w));
        return out;
    }
    bool IsAnimating() const override { return animating; }
    // Only stores the mode on the sheet. The Large Mode test reads the mode back through the
    // command's check state.
    void ChangeLayoutMode(int mode) override { sheet.m_layoutMode = mode; }
    void SortWindows(bool) override {}
    void ShuffleWindows(bool) override {}
    void Rearrange() override {}
    void ChangeBackgroundColor(COLORREF) override {}
    // +1 for each suspend and -1 for each resume. A total of 0 after a command means every suspend
    // was matched by a resume.
    void SuspendPainting(bool on) override { suspended += on ? 1 : -1; }
    void ReplicateCurrent() override {}
    void ClearHistoryAndLaps() override {}
    bool IsInPoppedWindow(CBaseWnd*) const override { return false; }
    void TogglePoppedMembership(CBaseWnd*) override {}
    bool IsPoppedWindowVisible() const override { return false; }
    void TogglePoppedWindow() override {}
    CWnd* OwnerWindow() override { return &sheet; }
};

// Members are built in declaration order. The window classes are registered before the sheet
// exists, and `commands` is built last because it holds the view and reads `edits`.
struct Fixture {
    FakeTimerClasses classes;
    CommandSheet view;
    std::map<unsigned, QString> edits;
    // The edit reader looks up `edits[id]`. std::map's operator[] inserts an empty QString for an
    // id never set, so an unset edit reads as "".
    CSheetCommands commands{view, {[this](unsigned id) { return edits[id]; }, nullptr}};
    std::vector<MessageBoxRequest> boxes;
    // Every message box is answered with this value, No by default. The limit question is
    // therefore declined and no new sheet is asked for.
    int answer = IDNO;
    MessageBoxHook previous;
    Fixture()
    {
        view.sheet.m_animateNew = false;
        view.sheet.Open(1000, 700);
        // Records each box request and answers with `answer`. The previous hook is kept so the
        // destructor can restore it before this fixture, which the lambda captures, goes away.
        previous = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    ~Fixture()
    {
        SetMessageBoxHook(previous);
    }
    int Count() const { return view.sheet.m_collection.GetCount(); }
    // True only when the commands both handled the id and left it enabled. An id the commands do
    // not handle reads as disabled.
    bool Enabled(unsigned id)
    {
        CCmdUI ui(id);
        return commands.OnCmdMsg(id, CmdCode::UpdateUI, &ui) && ui.IsEnabled();
    }
    // Sends the command with no UI object and ignores whether it was handled.
    void Run(unsigned id) { commands.OnCmdMsg(id, CmdCode::Command, nullptr); }
};

} // namespace

TEST(SheetCommands, AddRightStopsAtTheLimitWithItsQuestion)
{
    Fixture f;
    // Adds one count-up timer first, so the sheet has a current window before the batch.
    f.Run(ID_BUTTON_ADDCOUNTUP);
    ASSERT_EQ(f.Count(), 1);
    EXPECT_EQ(f.view.sheet.GetCurrentWindow() != nullptr, true);
    // The edit holds 100 once its own command clamped the 250 typed.
    f.edits[ID_SPIN_ADDRIGHT] = "100";
    // One window plus 100 asked for would make 101. The batch stops at the limit of 100 and asks
    // its question once.
    f.Run(ID_BUTTON_ADDRIGHT);
    EXPECT_EQ(f.Count(), 100);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].caption, "Too Many Windows!");
    EXPECT_EQ(f.boxes[0].text,
              "The maximum limit of 100 timers and calculators has been reached so your window could not be "
              "added!\n\nWould you like to create a new Kestrum sheet to create more windows? Your current sheet "
              "will remain as it is now.");
    // Painting was suspended for the batch and resumed again, even though the batch ended at the
    // limit.
    EXPECT_EQ(f.view.suspended, 0);
    // The batch's timers start together; the right kind is the alarm.
    auto* second = dynamic_cast<FakeTimerWnd*>(f.view.WindowsInOrder()[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->batchStartSet);
    // Index 1 is the first window the batch added, index 0 being the count-up timer.
    EXPECT_EQ(second->GetWndKind(), 3);
}

TEST(SheetCommands, AddLeftTakesTheEditsNumberAsItStands)
{
    Fixture f;
    // Zero, a negative number, text that is not a number and an empty edit each add nothing and
    // raise no box.
    for (const char* text : {"0", "-3", "abc", ""}) {
        f.edits[ID_SPIN_ADDLEFT] = text;
        f.Run(ID_BUTTON_ADDLEFT);
        EXPECT_EQ(f.Count(), 0) << text;
    }
    f.edits[ID_SPIN_ADDLEFT] = "3";
    f.Run(ID_BUTTON_ADDLEFT);
    EXPECT_EQ(f.Count(), 3);
    // With the left button's command set to 0, the same edit text "3" that just added three
    // windows adds none.
    f.view.settings.setLButtonCommand(0, 0); // "Do Nothing"
    f.Run(ID_BUTTON_ADDLEFT);
    EXPECT_EQ(f.Count(), 3);
    EXPECT_TRUE(f.boxes.empty());
}

TEST(SheetCommands, RandomAddsPickFromTheElevenPairs)
{
    Fixture f;
    // Every window added at random must carry one of the listed type and kind pairs.
    f.Run(ID_ADD_RANDOM_10);
    ASSERT_EQ(f.Count(), 10);
    for (CBaseWnd* w : f.view.WindowsInOrder()) {
        const std::pair<int, int> pair(w->GetWndType(), w->GetWndKind());
        EXPECT_NE(std::find(RandomAddPairs().begin(), RandomAddPairs().end(), pair), RandomAddPairs().end());
    }
    // Ten windows plus 100 more would pass the limit. The count stops at 100 with one limit box.
    f.Run(ID_ADD_RANDOM_100);
    EXPECT_EQ(f.Count(), 100);
    EXPECT_EQ(f.boxes.size(), 1u); // the limit, once
}

TEST(SheetCommands, UpdateRulesFollowTheCurrentTimerAndTheCounts)
{
    Fixture f;
    // An empty sheet.
    const struct {
        unsigned id;
        bool enabled;
    } empty[] = {{ID_BUTTON_PLAY, false},        {ID_BUTTON_SHOWCURRENT, false}, {ID_BUTTON_REPLICATE, false},
                 {ID_BUTTON_ICONCOLOR, false},   {ID_BUTTON_BACKGROUNDCOLOR, true}, {ID_BUTTON_PLAYALL, false},
                 {ID_BUTTON_ALLTIMERS, false},   {ID_BUTTON_SHOWMSALL, false},   {ID_BUTTON_SORT, false},
                 {ID_BUTTON_SORTASC, false},     {ID_CHECK_SHOWMS, false},       {ID_TIMER_SLIDER, false},
                 {ID_REARRANGE, false}};
    // On an empty sheet only the background colour command is enabled; everything that needs a
    // window or a timer is off.
    for (const auto& r : empty) EXPECT_EQ(f.Enabled(r.id), r.enabled) << r.id;

    f.Run(ID_BUTTON_ADDCOUNTDOWN);
    f.Run(ID_BUTTON_ADDMOLARITY);
    // The count-down add created a type 6 or 7 window, since the cast succeeds. The molarity
    // window after it is a plain tool window.
    auto* timer = dynamic_cast<FakeTimerWnd*>(f.view.WindowsInOrder()[0]);
    ASSERT_NE(timer, nullptr);
    f.view.sheet.m_current = timer;
    timer->canPlay = false;
    timer->canPause = true;
    timer->alerted = true;
    // The expected rows below follow from these state counts together with the current timer's
    // answers set just above.
    f.view.counts = {1, 0, 0, 0, 1};
    const struct {
        unsigned id;
        bool enabled;
    } rows[] = {{ID_BUTTON_PLAY, false},     {ID_BUTTON_PAUSE, true},        {ID_BUTTON_STOP, false},
                {ID_BUTTON_ENDALERT, true},  {ID_BUTTON_PLAYALL, false},     {ID_BUTTON_PAUSEALL, true},
                {ID_BUTTON_STOPALL, true},   {ID_BUTTON_ENDALERTALL, true},  {ID_BUTTON_ALLTIMERS, true},
                {ID_BUTTON_SHOWMSALL, true}, {ID_CHECK_SHOWMS, true},        {ID_TIMER_SLIDER, true},
                {ID_BUTTON_SORT, true},      {ID_BUTTON_SORTASC, true},      {ID_BUTTON_RANDOMIZETRACK, true},
                {ID_BUTTON_SHOWCURRENT, true}, {ID_REARRANGE, true}};
    for (const auto& r : rows) EXPECT_EQ(f.Enabled(r.id), r.enabled) << r.id;
    // While animating, descending sort is disabled but the plain sort command stays enabled.
    f.view.animating = true;
    EXPECT_FALSE(f.Enabled(ID_BUTTON_SORTDES));
    EXPECT_TRUE(f.Enabled(ID_BUTTON_SORT));
    // A count-up timer leaves the slider off; a calculator leaves the timer buttons off.
    timer->kind = 1;
    EXPECT_FALSE(f.Enabled(ID_TIMER_SLIDER));
    // The second window is not a timer, so the timer buttons and the milliseconds check turn off,
    // while replicate stays on.
    f.view.sheet.m_current = f.view.WindowsInOrder()[1];
    EXPECT_FALSE(f.Enabled(ID_BUTTON_PAUSE));
    EXPECT_FALSE(f.Enabled(ID_CHECK_SHOWMS));
    EXPECT_TRUE(f.Enabled(ID_BUTTON_REPLICATE));

    // The all-timer commands reach every timer that may.
    f.Run(ID_BUTTON_ENDALERTALL);
    EXPECT_EQ(timer->ended, 1);
    // `showsMs` started true, so false proves the hide-all command called
    // SetShowMilliseconds(false) on this timer.
    f.Run(ID_BUTTON_HIDEMSALL);
    EXPECT_FALSE(timer->showsMs);
    // Large Mode toggles and shows its check.
    f.Run(ID_BUTTON_LAYOUTLARGE);
    CCmdUI ui(ID_BUTTON_LAYOUTLARGE);
    f.commands.OnCmdMsg(ID_BUTTON_LAYOUTLARGE, CmdCode::UpdateUI, &ui);
    // value_or(0) makes an unset check read as 0, so the test fails unless the command set the
    // check to 1.
    EXPECT_EQ(ui.Check().value_or(0), 1);
}

TEST(SheetCommands, ClosingAsksWithTheKindAndTitle)
{
    // The title is trimmed before it is shown. Kind 2 of type 7 is named a count down timer.
    EXPECT_EQ(CloseWindowQuestion(7, 2, "  2) Rinse  "),
              "Are you sure you want to close the following count down timer?\n\n2) Rinse\n\nIn the future, if you "
              "would like to skip this prompt, hold down the shift key while closing the window.");
    // An empty title is shown as "<No Name>", and type 4 is named only as a window.
    EXPECT_TRUE(CloseWindowQuestion(4, 0, "").contains("following window?\n\n<No Name>\n\n"));
    // "%s" appears literally in the text, so the title is not used as a format string.
    EXPECT_TRUE(CloseWindowQuestion(3, 0, "%s").contains("A:B dilution calculator?\n\n%s\n\n"));

    Fixture f;
    f.Run(ID_BUTTON_ADDALARM);
    ASSERT_EQ(f.Count(), 1);
    // Cancel leaves the window in place; OK then closes it. Both questions are recorded, and the
    // second has the "Close Window" caption.
    f.answer = IDCANCEL;
    f.Run(ID_CLOSE_CURRENT_WINDOW);
    EXPECT_EQ(f.Count(), 1);
    f.answer = IDOK;
    f.Run(ID_CLOSE_CURRENT_WINDOW);
    EXPECT_EQ(f.Count(), 0);
    ASSERT_EQ(f.boxes.size(), 2u);
    EXPECT_EQ(f.boxes[1].caption, "Close Window");
    EXPECT_EQ(AddErrorText(WndResult::Unsupported), "Unknown window type encountered.");
    EXPECT_EQ(AddErrorText(WndResult::WriteFailed), "An unknown error occurred!");
}
