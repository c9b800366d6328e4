/*
 * Checks that history rows saved with a sheet come back when the sheet is read into a new view.
 * Two end-of-lap records and a note are written through LoadSave. The original sheet is destroyed,
 * and a new sheet loads the bytes. The rows must then point at the reloaded windows, keep their
 * titles, and leave the window id counter above every loaded id.
 */
#include "core/ModeFile.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WndFactory.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"
#include "timers/HistoryRecord.h"

#include <gtest/gtest.h>

namespace {

// The only override, a fixed help id, is enough to make an addable window for factory type 7.
class PlainTimerWnd : public CBaseWnd {
public:
    int GetHelpId() override { return 478; }
};

struct Sheet {
    CWimbrellTimerDoc doc;
    CWimbrellTimerView view;
    explicit Sheet(CAppSettings& settings) : view(settings)
    {
        view.SetDocument(&doc);
        view.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 900, 600), nullptr);
    }
};

} // namespace

TEST(SheetHistory, RowsTravelWithTheSheetAndFindTheirWindows)
{
    // Type 7 builds a PlainTimerWnd, and the registration is cleared at the end of the test.
    WndFactory::Register(7, {[](int) { return new PlainTimerWnd; }, {}, {}});
    CAppSettings settings; // the pane's and the sheets'
    CHistoryContainer pane(settings);
    // Registers the pane as the history store. It is unregistered at the end so later tests don't
    // reach a destroyed pane.
    RegisterHistoryStore(&pane);
    QByteArray bytes;
    // A placeholder that is overwritten with the first window's id.
    CWndId firstId(0, 0, true);
    {
        Sheet sheet(settings);
        AddWindowOptions o;
        WndResult code = WndResult::Done;
        CBaseWnd* a = sheet.view.AddWindow(7, 2, o, &code);
        CBaseWnd* b = sheet.view.AddWindow(7, 3, o, &code);
        ASSERT_TRUE(a && b);
        firstId = a->GetWndId();
        CLapData end;
        end.m_nKind = LAP_KIND_END;
        end.m_time = CMsTime(1700000000, 0);
        pane.AddRecord(a, end);
        end.m_nKind = LAP_KIND_ALARM;
        pane.AddRecord(b, end);
        // Adds a note row after the two records. It reads back as row 2.
        pane.FindList(&sheet.view)->InsertNote(-2);
        CMemoryFile f;
        // LoadSave with true writes the sheet into the memory file. The block then ends and the
        // sheet is destroyed, so the reloaded rows cannot point at the old windows.
        ASSERT_TRUE(sheet.view.LoadSave(f, true));
        bytes = f.Data();
    }
    Sheet back(settings);
    CMemoryFile in(bytes);
    ASSERT_TRUE(back.view.LoadSave(in, false));
    CHistoryListCtrl* list = pane.FindList(&back.view);
    ASSERT_NE(list, nullptr);
    // Two records and the note.
    ASSERT_EQ(list->GetRowCount(), 3);
    const CBaseWnd* first = back.view.Collection().GetWindows()[0];
    EXPECT_EQ(first->GetWndId(), firstId);
    EXPECT_EQ(list->GetRecord(0)->m_pWindow, first);
    EXPECT_EQ(list->GetEntry(0).m_strTitle, first->GetTitleText());
    EXPECT_EQ(list->GetRecord(1)->m_pWindow, back.view.Collection().GetWindows()[1]);
    EXPECT_TRUE(list->GetRecord(2)->IsNote());
    // A window made afterwards takes an id above every loaded one.
    EXPECT_GT(CWndId::PeekNext().Value(), back.view.Collection().GetWindows()[1]->GetWndId().Value());
    EXPECT_FALSE(back.view.IsIncomplete());
    RegisterHistoryStore(nullptr);
    WndFactory::ClearRegistrations();
}
