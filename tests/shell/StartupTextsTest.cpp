// The main frame's texts and numbers as tables: status panes, the clock's
// delay, the accelerators, the command line, the new-version notice, the
// count-down slider's geometry.
#include "platform/framework/CmdRouting.h"
#include "platform/framework/FrameLook.h"
#include "shell/CommandIds.h"
#include "shell/CommandLine.h"
#include "shell/KestrumRibbon.h"
#include "shell/NewVersionDlg.h"
#include "shell/StatusTexts.h"
#include "shell/TimerSlider.h"

#include <gtest/gtest.h>

// Only a count of exactly 1 takes the singular, so 0 and 100 are plural. ClockDelayMs waits for
// the next 100 ms boundary and returns a full 100 when already on one: 150 gives 50, 999 gives 1,
// and 0 and 100 both give 100.
TEST(StatusTexts, PanesSayOneOrManyAndTheClockWaitsForTheNextTenth)
{
    EXPECT_EQ(QueuePaneText(0), "0 Notifications in Queue");
    EXPECT_EQ(QueuePaneText(1), "1 Notification in Queue");
    EXPECT_EQ(QueuePaneText(12), "12 Notifications in Queue");
    EXPECT_EQ(WindowCountPaneText(0), "0 Windows");
    EXPECT_EQ(WindowCountPaneText(1), "1 Window");
    EXPECT_EQ(WindowCountPaneText(100), "100 Windows");
    // The count comes first and the word from StateWord follows it after a space.
    EXPECT_EQ(StateCountPaneText(3, StateWord(4)), "3 Alerted");
    const struct {
        int ms, delay;
    } clock[] = {{0, 100}, {1, 99}, {99, 1}, {100, 100}, {150, 50}, {950, 50}, {999, 1}};
    for (const auto& c : clock) EXPECT_EQ(ClockDelayMs(c.ms), c.delay) << c.ms;
}

TEST(Accelerators, EveryKeyOfTheTableGivesItsCommand)
{
    const CAcceleratorTable table = KestrumAcceleratorTable();
    struct Row {
        unsigned key;
        bool ctrl, shift, alt;
        unsigned command;
    };
    // Each row gives a key with exact Ctrl, Shift and Alt states and the command it must produce.
    // Several commands appear twice because they have two key combinations, such as copy, cut,
    // paste and undo.
    const Row rows[] = {
        {'W', true, false, false, ID_CLOSE_CURRENT_WINDOW}, {'W', true, true, false, ID_CLOSE_CURRENT_WINDOW},
        {'E', true, false, false, ID_EXPAND_CURRENT_WINDOW}, {'L', true, false, false, ID_BUTTON_LAYOUTLARGE},
        {'E', true, false, true, ID_BUTTON_RANDOMIZE},        {'E', true, true, true, ID_BUTTON_RANDOMIZETRACK},
        {'R', true, false, false, ID_BUTTON_REPLICATE},       {'D', true, false, false, ID_BUTTON_SHOWCURRENT},
        {'A', true, false, true, ID_BUTTON_SORTASC},          {'D', true, false, true, ID_BUTTON_SORTDES},
        {'U', true, false, false, ID_CHECK_DISPLAYPOPUP},     {'I', true, false, false, ID_CHECK_SHOWINPOPUP},
        {'M', true, false, false, ID_CHECK_SHOWMS},           {0x70, false, true, false, ID_CONTEXT_HELP},
        {'C', true, false, false, ID_EDIT_COPY},              {0x2D, true, false, false, ID_EDIT_COPY},
        {0x2E, false, true, false, ID_EDIT_CUT},              {'X', true, false, false, ID_EDIT_CUT},
        {'V', true, false, false, ID_EDIT_PASTE},             {0x2D, false, true, false, ID_EDIT_PASTE},
        {0x08, false, false, true, ID_EDIT_UNDO},             {'Z', true, false, false, ID_EDIT_UNDO},
        {'N', true, false, false, ID_FILE_NEW},               {'O', true, false, false, ID_FILE_OPEN},
        {'P', true, false, false, ID_FILE_PRINT},             {'S', true, false, false, ID_FILE_SAVE},
        {0x70, false, false, false, ID_HELP},                 {0x75, false, false, false, ID_NEXT_PANE},
        {0x75, false, true, false, ID_PREV_PANE},
    };
    // The key is streamed so a failure names the row that broke.
    for (const Row& r : rows) EXPECT_EQ(table.Translate(r.key, r.ctrl, r.shift, r.alt), r.command) << r.key;
    // Comparing the entry count with the row count makes any extra accelerator in the table fail
    // the test.
    EXPECT_EQ(table.Entries().size(), std::size(rows));
    // Exactly its modifiers: Ctrl+Shift+D and plain D are nothing.
    EXPECT_EQ(table.Translate('D', true, true, false), 0u);
    // Plain D must also give 0, even though Ctrl+D and Ctrl+Alt+D both have commands.
    EXPECT_EQ(table.Translate('D', false, false, false), 0u);
}

TEST(Ribbon, HoldsEveryCommandOfTheTable)
{
    // Builds the real ribbon from its description and looks each id up anywhere in it, whatever
    // its category.
    CRibbonBar bar(BuildKestrumRibbon());
    const unsigned ids[] = {
        ID_FILE_SAVE, ID_FILE_NEW, ID_FILE_OPEN, ID_BUTTON_ADDCOUNTUP, ID_BUTTON_ADDALARM, ID_BUTTON_ADDCOUNTDOWN,
        ID_BUTTON_PLAY, ID_BUTTON_PAUSE, ID_BUTTON_STOP, ID_BUTTON_ENDALERT, ID_BUTTON_ALLTIMERS, ID_CHECK_SHOWMS,
        ID_TIMER_SLIDER, ID_BUTTON_SHOWCURRENT, ID_BUTTON_REPLICATE, ID_CHECK_SHOWINPOPUP, ID_CHECK_DISPLAYPOPUP,
        ID_COMBO_MSELBUTTON, ID_COMBO_MSERBUTTON, ID_SPIN_ADDLEFT, ID_BUTTON_ADDLEFT, ID_SPIN_ADDRIGHT,
        ID_BUTTON_ADDRIGHT, ID_BUTTON_ICONCOLOR, ID_BUTTON_ADDSERIALDILUTION, ID_BUTTON_ADDDILUTION,
        ID_BUTTON_ADDFWCALC, ID_BUTTON_ADDMOLARITY, ID_BUTTON_ADDCONVERTER, ID_BUTTON_ADDCOUNTER,
        ID_CHECK_SCINOTATION, ID_SPIN_SIGDIGITS, ID_BUTTON_SORT, ID_BUTTON_LAYOUTLARGE, ID_BUTTON_CLEARDATA,
        ID_FILE_PRINT, ID_BUTTON_BACKGROUNDCOLOR, ID_CHECK_SHOWPANE, ID_CHECK_WINDOWLIST, ID_VIEW_STATUS_BAR,
        ID_BUTTON_DEFAULTALERTS, ID_BUTTON_POPUPNOTIFICATIONS, ID_BUTTON_EMAILSETTINGS, ID_CHECK_HIDEFROMTASKBAR,
        ID_CHECK_MSBYDEFAULT, ID_COMBO_DATEFORMAT, ID_CHECK_24HOURFORMAT, ID_HELP_FINDER};
    for (unsigned id : ids) EXPECT_NE(bar.FindByID(id), nullptr) << id;
    // There are four categories, and only the names of the first and the last are checked.
    EXPECT_EQ(bar.GetCategoryCount(), 4);
    EXPECT_EQ(bar.GetCategoryName(0), "Timers and Controls");
    EXPECT_EQ(bar.GetCategoryName(3), "Kestrum Settings");
    // The menu buttons' sub-items.
    std::vector<unsigned> all;
    // Sub-item ids are collected in their order, so the zeros in the expected list must sit at
    // exactly those positions.
    for (const RibbonItemDesc& d : bar.FindByID(ID_BUTTON_ALLTIMERS)->SubItems()) all.push_back(d.id);
    EXPECT_EQ(all, (std::vector<unsigned>{ID_BUTTON_PLAYALL, ID_BUTTON_PAUSEALL, ID_BUTTON_STOPALL,
                                          ID_BUTTON_ENDALERTALL, 0, ID_BUTTON_SHOWMSALL, ID_BUTTON_HIDEMSALL}));
    std::vector<unsigned> sort;
    for (const RibbonItemDesc& d : bar.FindByID(ID_BUTTON_SORT)->SubItems()) sort.push_back(d.id);
    EXPECT_EQ(sort, (std::vector<unsigned>{ID_BUTTON_SORTASC, ID_BUTTON_SORTDES, 0, ID_BUTTON_RANDOMIZE,
                                           ID_BUTTON_RANDOMIZETRACK}));
    // The palette must have 15 entries; entry 6 is checked for both its name and its colour.
    EXPECT_EQ(KestrumColorPalette().size(), 15u);
    EXPECT_EQ(KestrumColorPalette()[6].name, "Blue");
    EXPECT_EQ(KestrumColorPalette()[6].color, RGB(90, 90, 189));
}

TEST(CommandLine, FlagsAndFileNames)
{
    struct Case {
        QStringList args;
        CKestrumCommandLineInfo::ShellCommand command;
        QString file;
        bool top;
    };
    const Case cases[] = {
        {{}, CKestrumCommandLineInfo::FileNew, "", false},
        {{"/home/ann/a.kest"}, CKestrumCommandLineInfo::FileOpen, "/home/ann/a.kest", false},
        {{"-top", "b.kest"}, CKestrumCommandLineInfo::FileOpen, "b.kest", true},
        {{"/TOP"}, CKestrumCommandLineInfo::FileNew, "", true},
        {{"/Embedding"}, CKestrumCommandLineInfo::Automation, "", false},
        {{"-Automation"}, CKestrumCommandLineInfo::Automation, "", false},
        {{"/Register"}, CKestrumCommandLineInfo::AppRegister, "", false},
        {{"/UnregServer"}, CKestrumCommandLineInfo::AppUnregister, "", false},
        {{"/top.kest"}, CKestrumCommandLineInfo::FileOpen, "/top.kest", false},
    };
    // Each case parses into a fresh object. The m_onTop callback counts how often the on-top
    // option fires, and it must fire once when top is set and never otherwise.
    for (const Case& c : cases) {
        CKestrumCommandLineInfo info;
        int raised = 0;
        info.m_onTop = [&] { ++raised; };
        // The cases show that the flag matches with either a dash or a slash and in any case
        // ("-top", "/TOP"). An argument that only begins like a flag, such as "/top.kest", or any
        // slash-led path, is taken as a file name.
        info.Parse(c.args);
        // The joined arguments label a failing case.
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_bTop, c.top);
        EXPECT_EQ(raised, c.top ? 1 : 0);
    }
}

TEST(NewVersion, ComparedOnHundredthsAndNamedWithTwoDecimals)
{
    // Versions are compared in hundredths: 1.104 and 1.1 are both 110, so neither is newer, while
    // 1.11 gives 111, which is above 110.
    EXPECT_FALSE(IsNewerVersion(1.1, 1.1));
    EXPECT_FALSE(IsNewerVersion(1.104, 1.1));
    EXPECT_FALSE(IsNewerVersion(1.0, 1.1));
    EXPECT_TRUE(IsNewerVersion(1.11, 1.1));
    EXPECT_TRUE(IsNewerVersion(1.25, 1.1));
    // The running version is printed with two decimals, so 1.1 appears as 1.10.
    EXPECT_EQ(NewVersionMessage(1.25, 1.1),
              "Version 1.25 of Kestrum is now available.\n\nYou are using version 1.10.\n\nWould you like to visit "
              "Halvoren to download the latest version?");
    // The visible link text carries no scheme, while the address it stands for starts with https.
    EXPECT_FALSE(NewVersionLinkText().contains("://"));
    EXPECT_TRUE(NewVersionLinkText().endsWith("kestrum/"));
    EXPECT_TRUE(NewVersionLinkAddress().startsWith("https://"));
}

TEST(Slider, FractionFromThePressAndThumbPlace)
{
    // On a 100-wide track the fraction is (x - 3) / 94, clamped to 0..1. So x 3 gives 0, 50 gives
    // 47/94 and 97 gives 1, and presses outside the track clamp to the ends.
    const CRect track(0, 0, 100, 15);
    const struct {
        int x;
        double fraction;
    } presses[] = {{-20, 0.0}, {0, 0.0}, {3, 0.0}, {50, 47.0 / 94.0}, {97, 1.0}, {140, 1.0}};
    for (const auto& p : presses) EXPECT_DOUBLE_EQ(SliderGeometry::FractionFromX(p.x, track), p.fraction) << p.x;
    // The thumb is 6 wide and inset 2 pixels from the top and bottom. Its left edge is 2 +
    // fraction * 90: 2 at 0, 92 at 1, 47 at 0.5.
    EXPECT_EQ(SliderGeometry::ThumbRect(track, 0.0), CRect(2, 2, 8, 13));
    EXPECT_EQ(SliderGeometry::ThumbRect(track, 1.0), CRect(92, 2, 98, 13));
    EXPECT_EQ(SliderGeometry::ThumbRect(track, 0.5), CRect(47, 2, 53, 13));
}
