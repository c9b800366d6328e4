// The laps pane with real timer windows: lap lists by kind, the lap info
// list, the strip's commands through real clicks, notes, the sizer, and the
// lap settings dialog.
#include "platform/system/Desktop.h"
#include "platform/system/Dialog.h"
#include "platform/system/PlatformControls.h"
#include "platform/system/UiServices.h"
#include "shell/SheetHost.h"
#include "timers/AdvCounterWnd.h"
#include "timers/LapContainer.h"
#include "timers/LapSettingsExDlg.h"
#include "timers/TimerWnd.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TimerHarness.h"

namespace {

class FakeFrame : public IToolWindowFrame {
public:
    void SetCurrentWindow(CBaseWnd* wnd) override { current = wnd; }
    CBaseWnd* GetCurrentWindow() const override { return current; }
    void SetActiveWindowPane(const QString&) override {}
    CKestrumPane* GetSettingsPane() override { return nullptr; }
    CBaseWnd* current = nullptr;
};

QString GalleryDir()
{
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir;
}

class LapsPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestSettings(settings);
        host.CreateEx(0, "host", WS_OVERLAPPED, CRect(0, 0, 900, 300), nullptr);
        ASSERT_TRUE(pane.Create(&host, CLapContainer::kPaneId));
        RegisterLapsPane(&pane);
        pane.SetWindowPos(nullptr, 0, 0, 900, 260, SWP_NOZORDER | SWP_SHOWWINDOW);
        host.ShowWindow(SW_SHOW);
        SetToolWindowFrame(&frame);
    }
    void TearDown() override
    {
        SetToolWindowFrame(nullptr);
        timers.clear();
        RegisterLapsPane(nullptr);
        pane.DestroyWindow();
        host.DestroyWindow();
    }
    CTimerWnd* Make(int kind)
    {
        auto w = std::make_unique<CTimerWnd>(kind, settings);
        ConnectLapsPane(*w, pane);
        w->SetTitleText("1) Timer", 1);
        EXPECT_TRUE(w->CreateToolWindow(&host, CRect(0, 0, 331, 102)));
        timers.push_back(std::move(w));
        return timers.back().get();
    }
    void Click(int id)
    {
        CCommandsWndEntry* e = pane.GetStrip().FindEntry(id);
        ASSERT_TRUE(e && e->m_pControl);
        QTest::mouseClick(e->m_pControl.get(), Qt::LeftButton);
    }

    CWnd host;
    CAppSettings settings; // handed to the pane and the windows
    CLapContainer pane{settings};
    FakeFrame frame;
    std::vector<std::unique_ptr<CTimerWnd>> timers;
};

// Each row of the list stands for the record at the same place in the timer's log.
void ExpectRowsAreTheLog(CLapListCtrl& list, const CTimerWnd& t)
{
    const LapList& log = t.Model().GetRecords();
    ASSERT_EQ(size_t(list.GetRowCount()), log.size());
    for (int i = 0; i < list.GetRowCount(); ++i)
        EXPECT_EQ(list.GetRecord(i), log[size_t(i)].get()) << "row " << i;
}

std::vector<QString> Captions(int kind)
{
    std::vector<QString> out;
    for (const CListColumn& c : LapListColumns(kind))
        out.push_back(c.caption);
    return out;
}

} // namespace

TEST(LapList, ColumnsByKindOfTimer)
{
    using V = std::vector<QString>;
    EXPECT_EQ(Captions(1), (V{"Action", "Lap #", "Date & Time", "Elapsed", "Frequency", "Notes"}));
    EXPECT_EQ(Captions(2), (V{"Action", "Lap #", "Date & Time", "Step (Cycle)", "Elapsed", "Frequency", "Notes"}));
    EXPECT_EQ(Captions(3), (V{"Action", "Lap #", "Date & Time", "Remaining", "Notes"}));
    EXPECT_EQ(Captions(4), (V{"Action", "Lap #", "Date & Time", "Notes"}));
    EXPECT_TRUE(Captions(5).empty());
    EXPECT_EQ(LapListColumns(2)[1].flags, LCF_RIGHT);
}

TEST(LapList, RowsOfRecords)
{
    CLapData r;
    r.m_nStepIndex = 2, r.m_nStepCount = 5, r.m_nCycleIndex = 0, r.m_nCycleCount = 3;
    EXPECT_EQ(BuildLapRow(r, 2, {}).m_cells[3], "3/5 (1/3)");
    CLapData zero;
    EXPECT_EQ(BuildLapRow(zero, 2, {}).m_cells[3], "1/0 (1/0)");

    // A zero elapsed span is a zero time; the frequency has no value.
    const CKestrumListEntry up = BuildLapRow(zero, 1, {});
    EXPECT_FALSE(up.m_cells[3].isEmpty());
    EXPECT_EQ(up.m_cells[4], "--");
    EXPECT_EQ(up.m_cells[0], "Lap");

    CLapData note;
    note.m_nKind = LAP_KIND_NOTE;
    note.m_strNote = "buffer added";
    const CKestrumListEntry n = BuildLapRow(note, 3, {});
    EXPECT_EQ(n.m_strTitle, "Note");
    EXPECT_EQ(n.m_nSpanColumn, 4);
    EXPECT_EQ(n.m_cells[4], "buffer added");
}

TEST_F(LapsPaneTest, LapButtonTakesALapOfTheCurrentTimer)
{
    CTimerWnd* t = Make(KIND_COUNT_UP);
    frame.current = t;
    pane.ShowLaps(static_cast<CWnd*>(t));
    CLapListCtrl* list = pane.GetCurrentLapList();
    ASSERT_EQ(list, pane.GetLapList(1));
    EXPECT_TRUE(list->IsWindowVisible());
    EXPECT_EQ(pane.GetStrip().FindEntry(ID_LAPS_LAP)->m_strText, "Lap");
    EXPECT_TRUE(pane.GetStrip().FindEntry(ID_LAPS_SAVE)->m_bDisabled);

    Click(ID_LAPS_LAP);
    Click(ID_LAPS_LAP);
    t->Model().RecordLapKey(u'1', true);
    ASSERT_EQ(list->GetRowCount(), 3);
    // The caption counts the space-bar laps only.
    EXPECT_EQ(list->GetCaption(), "Laps (2)");
    EXPECT_EQ(pane.GetWindowText(), "Laps (2)");
    EXPECT_EQ(list->GetEntry(2).m_cells[0], "L1");
    EXPECT_FALSE(pane.GetStrip().FindEntry(ID_LAPS_SAVE)->m_bDisabled);

    // A calculator (no timer) shows the placeholder.
    CWnd other;
    pane.ShowLaps(&other);
    EXPECT_EQ(pane.GetCurrentLapList(), nullptr);
    EXPECT_FALSE(pane.GetStrip().IsWindowVisible());
    EXPECT_EQ(pane.GetWindowText(), "Laps");
}

TEST_F(LapsPaneTest, NotesFollowTheTimersList)
{
    CTimerWnd* t = Make(KIND_COUNT_DOWN);
    for (int i = 0; i < 4; ++i)
        t->Model().RecordLapKey(u' ', true);
    pane.ShowLaps(static_cast<CWnd*>(t));
    CLapListCtrl* list = pane.GetCurrentLapList();
    ASSERT_EQ(list->GetRowCount(), 4);

    list->RunMenuCommand(ID_LAPS_NOTE_BEFORE, 3);
    ASSERT_EQ(list->GetRowCount(), 5);
    EXPECT_EQ(list->GetCurrentRow(), 3);
    ExpectRowsAreTheLog(*list, *t);
    // The note edit now writes into the note.
    pane.GetStrip().SetNote("sample 3 spilled");
    pane.RefreshLaps(t);
    ASSERT_EQ(list->GetRowCount(), 5);
    EXPECT_EQ(list->GetRecord(3)->m_nKind, LAP_KIND_NOTE);
    EXPECT_EQ(list->GetEntry(3).m_cells.back(), "sample 3 spilled");

    // Removing a row removes the record: a refill does not bring it back.
    list->RunMenuCommand(ID_LAPS_REMOVE, 0);
    EXPECT_EQ(t->Model().GetRecords().size(), 4u);
    ExpectRowsAreTheLog(*list, *t);
    pane.RefreshLaps(t);
    EXPECT_EQ(list->GetRowCount(), 4);

    // Closing the timer empties the list; commands then do nothing.
    timers.clear();
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(list->GetTimer(), nullptr);
    list->RunMenuCommand(ID_LAPS_NOTE_END, -1);
    EXPECT_EQ(list->GetRowCount(), 0);
}

TEST_F(LapsPaneTest, DraggedNoteMovesInTheTimersList)
{
    CTimerWnd* t = Make(KIND_COUNT_UP);
    for (int i = 0; i < 3; ++i)
        t->Model().RecordLapKey(u' ', true);
    pane.ShowLaps(static_cast<CWnd*>(t));
    CLapListCtrl* list = pane.GetCurrentLapList();
    list->RunMenuCommand(ID_LAPS_NOTE_START, -1);
    ASSERT_EQ(list->GetRecord(0)->m_nKind, LAP_KIND_NOTE);
    QCoreApplication::processEvents();

    // Press on the note row, drag to the gap after the last row, release.
    const int rh = list->GetRowHeight();
    const QPoint from(60, list->GetRowTop(0) + rh / 2);
    const QPoint gap(60, list->GetRowTop(3) + rh - 2);
    QTest::mousePress(list, Qt::LeftButton, {}, from);
    ASSERT_EQ(CWnd::GetCapture(), list);
    QTest::mouseMove(list, gap);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return list->GetDropPosition() == 4; })) << list->GetDropPosition();
    QTest::mouseRelease(list, Qt::LeftButton, {}, gap);
    EXPECT_EQ(t->Model().GetRecords().back()->m_nKind, LAP_KIND_NOTE);
    ExpectRowsAreTheLog(*list, *t);
    pane.RefreshLaps(t);
    EXPECT_EQ(list->GetRecord(3)->m_nKind, LAP_KIND_NOTE);
}

TEST_F(LapsPaneTest, LapInfoRowsAndCounts)
{
    CTimerWnd* t = Make(KIND_COUNT_UP);
    CTimerModel& m = t->Model();
    SetKeyInUse(m, LapKeyIndex(u'7'), 1);
    SetKeyInUse(m, LapKeyIndex(u'A'), 1);
    SetDefaultNote(m, LapKeyIndex(u'A'), "blank");
    SetKeyInUse(m, LapKeyIndex(u'5'), 0);
    CLapInfoListCtrl& info = pane.GetInfoList();
    info.SetAscending(1);
    info.Sort(0, 1);
    pane.ShowLaps(static_cast<CWnd*>(t));
    // A new timer uses the space bar and the digits; '5' was switched off.
    ASSERT_EQ(info.GetRowCount(), 11);
    EXPECT_EQ(info.GetEntry(0).m_cells[0], "Lap");
    EXPECT_EQ(info.FindKeyRow(u'5'), -1);
    EXPECT_EQ(info.GetEntry(info.FindKeyRow(u'7')).m_cells[0], "L7");
    EXPECT_EQ(info.GetEntry(10).m_cells[2], "blank");

    // Sorted by "Lap #", descending: a lap on '7' moves its row to the top.
    info.SetAscending(0);
    info.Sort(1, 1);
    EXPECT_EQ(settings.lapInfoSortColumn(), 1);
    m.RecordLapKey(u'7', true);
    EXPECT_EQ(info.GetRowKey(0), u'7');
    EXPECT_EQ(info.GetEntry(0).m_cells[1], "1");

    // A refill of the same timer updates counts but keeps the rows.
    SetKeyInUse(m, LapKeyIndex(u'C'), 1);
    pane.RefreshLaps(t);
    EXPECT_EQ(info.GetRowCount(), 11);
}

TEST_F(LapsPaneTest, SizerKeepsTheInfoWidthInTheClient)
{
    CTimerWnd* t = Make(KIND_ALARM);
    pane.ShowLaps(static_cast<CWnd*>(t));
    pane.SendMessage(WM_SIZER_DRAGGED, 0, 5000);
    EXPECT_EQ(pane.GetInfoWidth(), 0);
    pane.SendMessage(WM_SIZER_DRAGGED, 0, -5000);
    EXPECT_EQ(pane.GetInfoWidth(), 900 - 6);
    pane.SendMessage(WM_SIZER_RESET, 0, 0);
    EXPECT_EQ(pane.GetInfoWidth(), 220);
    // Narrower than the info list: the sizer sits at the left edge.
    pane.SetWindowPos(nullptr, 0, 0, 150, 200, SWP_NOZORDER);
    EXPECT_EQ(pane.GetSizer().GetWindowRect().left - pane.GetWindowRect().left, 0);
    pane.DestroyWindow();
    EXPECT_EQ(settings.lapInfoWidth(), 220);
}

TEST_F(LapsPaneTest, CounterShowsAdd)
{
    auto c = std::make_unique<CAdvCounterWnd>(KIND_NO_TIMER, settings);
    ConnectLapsPane(*c, pane);
    ASSERT_TRUE(c->CreateToolWindow(&host, CRect(0, 0, 331, 102)));
    pane.ShowLaps(static_cast<CWnd*>(c.get()));
    EXPECT_EQ(pane.GetCurrentLapList(), pane.GetLapList(4));
    EXPECT_EQ(pane.GetStrip().FindEntry(ID_LAPS_LAP)->m_strText, "Add");
    // "Add" counts the current counter one up.
    frame.current = c.get();
    Click(ID_LAPS_LAP);
    EXPECT_EQ(c->Model().GetLapCount(u' '), 1);
    EXPECT_EQ(c->GetDlgItem(IDC_COUNTER_COUNT)->GetWindowText(), "1");
    EXPECT_EQ(pane.GetCurrentLapList()->GetRowCount(), 1);
    frame.current = nullptr;
}

TEST_F(LapsPaneTest, LapSettingsDialog)
{
    CTimerWnd* t = Make(KIND_COUNT_UP);
    int modified = 0;
    pane.ShowLaps(static_cast<CWnd*>(t));
    const DialogHook old = SetDialogHook([&](CDialog& d) {
        auto& dlg = static_cast<CLapSettingsExDlg&>(d);
        CLapSettingsListCtrl& list = dlg.List();
        EXPECT_EQ(list.GetRowCount(), 35);
        EXPECT_EQ(list.FindKeyRow(u'B'), -1);
        EXPECT_EQ(list.FindKeyRow(u'P'), -1);
        EXPECT_EQ(list.GetCurrentRow(), list.FindKeyRow(u' '));
        d.GetDlgItemAs<CButton>(IDC_LAPSET_UNCHECK_ALL)->Click();
        EXPECT_TRUE(list.GetEntry(list.FindKeyRow(u' ')).IsChecked(0));
        // Key 'A': in use, current lap 5.
        list.SetCurSel(list.FindKeyRow(u'A'), 1, 1, 0);
        d.GetDlgItemAs<CButton>(IDC_LAPSET_USE)->Click();
        d.SetDlgItemText(IDC_LAPSET_COUNT, "5");
        // Sorting by "Lap #" keeps 'A' selected.
        list.Sort(2, 1);
        EXPECT_EQ(list.GetRowKey(list.GetCurrentRow()), u'A');
        d.GetDlgItemAs<CButton>(IDOK)->Click();
    });
    pane.GetStrip().SendMessage(WM_COMMAND, ID_LAPS_SETTINGS, 0);
    pane.OnSettings();
    SetDialogHook(old);
    (void)modified;
    CTimerModel& m = t->Model();
    EXPECT_EQ(m.GetLapCount(u'A'), 5);
    EXPECT_EQ(m.GetKeysInUse()[size_t(LapKeyIndex(u'A'))], 1);
    EXPECT_EQ(m.GetKeysInUse()[0], 1);
    m.RecordLapKey(u'A', true);
    EXPECT_EQ(m.GetLapCount(u'A'), 6);
    // The info list was rebuilt with the new key.
    EXPECT_NE(pane.GetInfoList().FindKeyRow(u'A'), -1);
}

TEST_F(LapsPaneTest, GalleryStepLapsPaneWithRecords)
{
    CTimerWnd* t = Make(KIND_COUNT_DOWN);
    CTimerModel& m = t->Model();
    SetKeyInUse(m, LapKeyIndex(u'1'), 1);
    SetDefaultNote(m, LapKeyIndex(u'1'), "colony count");
    t->Play();
    for (char16_t k : {u' ', u'1', u' ', u'1'})
        m.RecordLapKey(k, true);
    frame.current = t;
    pane.ShowLaps(static_cast<CWnd*>(t));
    pane.GetCurrentLapList()->RunMenuCommand(ID_LAPS_NOTE_END, -1);
    pane.GetStrip().SetNote("plate 2 contaminated");
    QCoreApplication::processEvents();
    const QImage shot = pane.grab().toImage();
    ASSERT_TRUE(shot.save(GalleryDir() + QStringLiteral("/laps-pane.png")));
}

namespace {

// A part of the pane by name ("list 1", "info", ...; else its class).
QString PartName(CLapContainer& pane, QWidget* part)
{
    for (int k = 1; k <= 4; ++k)
        if (pane.IsLapListMade(k) && part == pane.GetLapList(k))
            return QStringLiteral("list %1").arg(k);
    if (part == &pane.GetInfoList())
        return QStringLiteral("info");
    if (part == &pane.GetSizer())
        return QStringLiteral("sizer");
    if (part == &pane.GetStrip())
        return QStringLiteral("strip");
    return QString::fromLatin1(part->metaObject()->className());
}

// The pane's parts in their stacking order.
QStringList ChildOrder(CLapContainer& pane)
{
    QStringList out;
    for (QObject* child : pane.children())
        if (auto* w = qobject_cast<QWidget*>(child))
            out << PartName(pane, w);
    return out;
}

// The parts the Tab key visits, in its order.
QStringList TabOrder(CLapContainer& pane)
{
    QStringList out;
    for (QWidget* w = pane.nextInFocusChain(); w != &pane; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        QWidget* part = w;
        while (part && part->parentWidget() != &pane)
            part = part->parentWidget();
        if (part)
            out << (part == w ? PartName(pane, w) : PartName(pane, part) + QStringLiteral(" > ") +
                                                       QString::fromLatin1(w->metaObject()->className()));
    }
    return out;
}

} // namespace

// The pane makes a lap list when the list is first asked for, not with the
// pane (and the info list with the first): laps taken before it is shown are
// all there when it is, and the lists look exactly as lists made with the
// pane (rows, headers, column widths, the very pixels), with the same places
// among the pane's parts and in the order of the Tab key.
TEST_F(LapsPaneTest, ListMadeWhenFirstNeededIsAsOneMadeWithThePane)
{
    CTimerWnd* t = Make(KIND_COUNT_UP);
    CTimerWnd* down = Make(KIND_COUNT_DOWN);
    t->Model().RecordLapKey(u' ', true);
    t->Model().RecordLapKey(u'4', true);
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE(pane.IsLapListMade(k)) << k;
    EXPECT_TRUE(pane.findChildren<CLapListCtrl*>().isEmpty());
    EXPECT_FALSE(pane.GetInfoList().IsWindow());

    // A pane as every pane was made before: its four lists made with it.
    CLapContainer eager(settings);
    for (int k = 1; k <= 4; ++k)
        eager.GetLapList(k);
    ASSERT_TRUE(eager.Create(&host, CLapContainer::kPaneId + 1));
    EXPECT_EQ(eager.findChildren<CLapListCtrl*>().size(), 4);
    eager.SetWindowPos(nullptr, 0, 0, 900, 260, SWP_NOZORDER | SWP_SHOWWINDOW);
    ConnectLapsPane(*t, eager);

    frame.current = t;
    pane.ShowLaps(static_cast<CWnd*>(t));
    eager.ShowLaps(static_cast<CWnd*>(t));
    Click(ID_LAPS_LAP); // one more lap, shown by both panes
    CLapListCtrl* list = pane.GetCurrentLapList();
    CLapListCtrl* before = eager.GetCurrentLapList();
    ASSERT_TRUE(list && before);
    EXPECT_EQ(list, pane.GetLapList(KIND_COUNT_UP));
    EXPECT_FALSE(pane.IsLapListMade(KIND_COUNT_DOWN));
    EXPECT_TRUE(pane.GetInfoList().isVisible());
    EXPECT_EQ(pane.GetInfoList().geometry(), eager.GetInfoList().geometry());
    EXPECT_EQ(pane.GetInfoList().GetRowCount(), eager.GetInfoList().GetRowCount());
    EXPECT_TRUE(pane.GetInfoList().grab().toImage() == eager.GetInfoList().grab().toImage());
    ExpectRowsAreTheLog(*list, *t);
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->GetCaption(), before->GetCaption());
    EXPECT_EQ(list->geometry(), before->geometry());
    ASSERT_EQ(list->GetColumnCount(), before->GetColumnCount());
    for (int i = 0; i < list->GetColumnCount(); ++i) {
        EXPECT_EQ(list->GetColumn(i).width, before->GetColumn(i).width) << i;
        EXPECT_EQ(list->GetColumn(i).caption, before->GetColumn(i).caption) << i;
    }
    TestSupport::RunEventsFor(50);
    const QImage shown = list->grab().toImage();
    EXPECT_FALSE(shown.isNull());
    EXPECT_TRUE(shown == before->grab().toImage()) << "the lists' pictures differ";

    // Lists made later, out of kind order, take their places among the others.
    frame.current = down;
    pane.ShowLaps(static_cast<CWnd*>(down));
    EXPECT_TRUE(pane.GetCurrentLapList()->isVisible());
    pane.GetLapList(4);
    pane.GetLapList(1);
    pane.GetLapList(3);
    EXPECT_EQ(pane.findChildren<CLapListCtrl*>().size(), 4);
    EXPECT_EQ(ChildOrder(pane), ChildOrder(eager));
    EXPECT_EQ(TabOrder(pane), TabOrder(eager));
    eager.DestroyWindow();
}
