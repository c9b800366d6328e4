// The note command strip: its note entries, following the list's current
// row, and passing typed notes to the derived strip.
#include "ControlTestUtil.h"

#include "controls/KestrumListCtrl.h"
#include "controls/ListCommands.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// A strip with one button of its own in front of the note entries.
class TestStrip : public CListCommands {
public:
    bool stretchFirst = false;
    QStringList notes;
    void SetNote(const QString& text) override
    {
        notes << text;
        if (m_pList)
            m_pList->SetCellText(m_nCurrentRow, m_pList->GetColumnCount() - 1, text);
    }
    void UpdateButtons() override {}

protected:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        if (CListCommands::OnCreate(cs) == -1)
            return -1;
        AddEntry(stretchFirst ? CCommandsWndEntry::Edit : CCommandsWndEntry::Button, 1001, QStringLiteral("Copy"),
                 stretchFirst ? 1 : 0);
        return AddNoteEntries() ? 0 : -1;
    }
};

class NoteStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowTopLevel(pane, 600, 300);
        list.SetColumnCount(2);
        list.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 200), &pane, 2);
        const char* notes[] = {"first", "", "first"};
        for (const char* n : notes) {
            CKestrumListEntry e(2);
            e.m_cells[1] = QString::fromUtf8(n);
            list.InsertEntry(-2, e, 0);
        }
        ASSERT_TRUE(strip.Create(CRect(0, 200, 600, 226), &pane));
    }
    QLineEdit* Edit() const
    {
        return strip.GetNoteEdit()->m_pControl->findChild<QLineEdit*>();
    }
    RecorderWnd pane;
    CKestrumListCtrl list;
    TestStrip strip;
};

TEST_F(NoteStrip, NoteEntriesCloseTheStrip)
{
    const auto& entries = strip.Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1]->m_nCommandId, CListCommands::kNewNoteId);
    EXPECT_EQ(entries[1]->m_strText, "New Note");
    EXPECT_EQ(entries[2]->m_nKind, CCommandsWndEntry::Label);
    EXPECT_EQ(entries[2]->m_strText, " Note:");
    EXPECT_EQ(entries[3]->m_nCommandId, CListCommands::kNoteEditId);
    EXPECT_TRUE(entries[3]->m_bStretch);

    // A strip that already stretches cannot take the note edit.
    TestStrip stretching;
    stretching.stretchFirst = true;
    EXPECT_FALSE(stretching.Create(CRect(0, 0, 600, 26), &pane));

    // Commands other than the note edit go to the pane.
    QTest::mouseClick(entries[1]->m_pControl.get(), Qt::LeftButton);
    ASSERT_GE(pane.Count(WM_COMMAND), 1);
    EXPECT_EQ(LOWORD(pane.Of(WM_COMMAND).back().wParam), CListCommands::kNewNoteId);
}

TEST_F(NoteStrip, FollowsTheCurrentRowAndPassesTypedNotes)
{
    // No list or no row: label and edit disabled, the edit hidden; a change
    // notice that still arrives is ignored.
    strip.SetList(nullptr, -1);
    EXPECT_TRUE(strip.GetNoteLabel()->m_bDisabled);
    EXPECT_TRUE(strip.GetNoteEdit()->m_pControl->isHidden());
    strip.SendMessage(WM_COMMAND, MAKEWPARAM(CListCommands::kNoteEditId, EN_CHANGE),
                      HandleToLParam(strip.GetNoteEdit()->m_pControl->GetSafeHwnd()));
    EXPECT_TRUE(strip.notes.isEmpty());

    strip.SetList(&list, 0);
    EXPECT_FALSE(strip.GetNoteLabel()->m_bDisabled);
    EXPECT_FALSE(strip.GetNoteEdit()->m_pControl->isHidden());
    EXPECT_EQ(Edit()->text(), "first");
    strip.notes.clear(); // filling from the row writes the same text back
    // A row showing the same note: no change at all.
    strip.SetList(&list, 2);
    EXPECT_TRUE(strip.notes.isEmpty());
    // A row without a note empties the edit.
    strip.SetList(&list, 1);
    EXPECT_EQ(Edit()->text(), "");

    // Typing stores the note into the current row.
    strip.notes.clear();
    Edit()->setFocus();
    QTest::keyClicks(Edit(), "ok");
    EXPECT_EQ(strip.notes.back(), "ok");
    EXPECT_EQ(list.GetEntry(1).m_cells[1], "ok");
    EXPECT_EQ(pane.Count(WM_COMMAND), 0); // the note edit is the strip's own

    // Losing the row keeps the text but disables the entries.
    strip.SetList(&list, -1);
    EXPECT_EQ(Edit()->text(), "ok");
    EXPECT_TRUE(strip.GetNoteEdit()->m_bDisabled);
    strip.SetList(&list, 5); // out of range: an empty note
    EXPECT_EQ(Edit()->text(), "");
}

} // namespace
