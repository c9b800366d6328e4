// Menus, message boxes and dialogs whose window ends while they are up (a
// timer, an alert or a posted close ends it): they end with it, are never
// freed a second time by it, and hand it nothing afterwards.
#include "platform/system/Dialog.h"
#include "platform/system/LoopOwner.h"
#include "platform/system/UiServices.h"
#include "platform/system/Wnd.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include "CommandWnd.h"

#include <functional>

#include "LoopProbe.h"

namespace {

const DialogTemplate kNote{
    "Note",
    160,
    50,
    {
        {DialogItem::EditText, 1200, "", 7, 7, 140, 12},
        {DialogItem::DefPushButton, IDOK, "OK", 40, 28, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "Cancel", 95, 28, 50, 14},
    },
};

CCommandWnd* MakeShownWindow()
{
    auto* w = new CCommandWnd;
    w->CreateEx(0, "Owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr);
    return w;
}

enum class Ending { DestroyWindow, Delete };

// Ends the window as a timer or a close would: its window, or the object too.
void End(QPointer<CCommandWnd>& w, Ending how)
{
    if (!w)
        return;
    if (how == Ending::DestroyWindow)
        w->DestroyWindow();
    else
        delete w.data();
}

CMenu TwoItems()
{
    CMenu menu;
    menu.AppendMenu(MF_STRING, 501, "Play");
    menu.AppendMenu(MF_STRING, 502, "Pause");
    return menu;
}

} // namespace

TEST(LoopOwner, AMenuEndsWithItsWindowAndSendsItNothing)
{
    for (Ending how : {Ending::DestroyWindow, Ending::Delete}) {
        SCOPED_TRACE(how == Ending::DestroyWindow ? "window destroyed" : "object deleted");
        QPointer<CCommandWnd> owner(MakeShownWindow());
        LoopProbe probe(LoopProbe::Popup, [&](QWidget*) { End(owner, how); });
        const CMenu menu = TwoItems();
        // The choice would be posted to the owner: there is none to post.
        EXPECT_EQ(menu.TrackPopupMenu(TPM_RIGHTBUTTON, 150, 150, owner), FALSE);
        EXPECT_TRUE(probe.Acted());
        EXPECT_FALSE(probe.Rescued()) << "the menu stayed up after its window ended";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        TestSupport::DeliverPosted();
        if (owner) {
            EXPECT_TRUE(owner->commands.empty());
        }
        delete owner.data();
    }
}

// The menu of a window that stays answers as before: chosen from the real
// menu with the keyboard, posted to the owner.
TEST(LoopOwner, AMenuOfAWindowThatStaysStillSendsTheChoice)
{
    QPointer<CCommandWnd> owner(MakeShownWindow());
    LoopProbe probe(LoopProbe::Popup, [](QWidget* menu) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const CMenu menu = TwoItems();
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, 150, 150, owner), 502);
    EXPECT_FALSE(probe.Rescued());
    delete owner.data();
}

TEST(LoopOwner, AMessageBoxEndsWithItsWindow)
{
    for (Ending how : {Ending::DestroyWindow, Ending::Delete}) {
        SCOPED_TRACE(how == Ending::DestroyWindow ? "window destroyed" : "object deleted");
        QPointer<CCommandWnd> owner(MakeShownWindow());
        LoopProbe probe(LoopProbe::Modal, [&](QWidget*) { End(owner, how); });
        // Closed without a button: No for a Yes/No question.
        EXPECT_EQ(MessageBox(owner, "Close the sheet?", "Kestrum", MB_YESNO | MB_ICONQUESTION), IDNO);
        EXPECT_TRUE(probe.Acted());
        EXPECT_FALSE(probe.Rescued()) << "the box stayed up after its window ended";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        delete owner.data();
    }
}

// A dialog owned by a window that ends is cancelled (its loop does not run on
// hidden), and the owner does not free the dialog its caller holds.
TEST(LoopOwner, ADialogIsCancelledWhenItsOwnerEnds)
{
    for (Ending how : {Ending::DestroyWindow, Ending::Delete}) {
        SCOPED_TRACE(how == Ending::DestroyWindow ? "window destroyed" : "object deleted");
        QPointer<CCommandWnd> owner(MakeShownWindow());
        CDialog dlg(&kNote, owner);
        LoopProbe probe(LoopProbe::Modal, [&](QWidget*) { End(owner, how); });
        // A loop running on hidden is out of the probe's sight: end it here.
        QTimer late;
        late.setSingleShot(true);
        QObject::connect(&late, &QTimer::timeout, [&dlg] { dlg.EndDialog(-2); });
        late.start(5000);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_FALSE(probe.Rescued()) << "the dialog ran on after its owner ended";
        EXPECT_FALSE(dlg.IsWindow());
        delete owner.data();
    }
}

// A dialog about a window (not owned by it) ends when that window ends.
TEST(LoopOwner, ADialogForASubjectEndsWithTheSubject)
{
    QPointer<CCommandWnd> subject(MakeShownWindow());
    CDialog dlg(&kNote);
    LoopProbe probe(LoopProbe::Modal, [&](QWidget*) { End(subject, Ending::Delete); });
    EXPECT_EQ(dlg.DoModalFor(subject), IDCANCEL);
    EXPECT_FALSE(probe.Rescued()) << "the dialog ran on after its subject ended";

    // A subject that stays: the user's answer comes back.
    QPointer<CCommandWnd> stays(MakeShownWindow());
    LoopProbe ok(LoopProbe::Modal, [](QWidget* d) { QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return); });
    EXPECT_EQ(dlg.DoModalFor(stays), IDOK);
    EXPECT_FALSE(ok.Rescued());
    delete stays.data();
}

// A dialog ended by code (its subject went) while a box, file dialog, menu or
// dialog it opened over itself is up takes that with it: the answer would go
// to a dialog that is over. A box of another window opened meanwhile stays
// for the user.
TEST(LoopOwner, WhatADialogOpenedEndsWhenItsSubjectEnds)
{
    enum class Opened { Box, FileDialog, MenuOfAControl, Dialog, BoxOfAnother };
    const struct {
        const char* name;
        Opened opened;
    } cases[] = {
        {"box", Opened::Box},
        {"file dialog", Opened::FileDialog},
        {"menu of a control", Opened::MenuOfAControl},
        {"dialog", Opened::Dialog},
        {"box of another window", Opened::BoxOfAnother},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<CCommandWnd> subject(MakeShownWindow());
        QPointer<CCommandWnd> another(MakeShownWindow());
        CDialog dlg(&kNote);
        bool openedUp = false, openedRescued = false;
        LoopProbe outer(LoopProbe::Modal, [&](QWidget*) {
            LoopProbe inner(
                c.opened == Opened::MenuOfAControl ? LoopProbe::Popup : LoopProbe::Modal,
                [&](QWidget* up) {
                    openedUp = up != &dlg;
                    End(subject, Ending::Delete);
                },
                3000);
            switch (c.opened) {
            case Opened::Box: MessageBox(&dlg, "Enter an integer.", "Kestrum", MB_OK); break;
            case Opened::FileDialog: {
                CFileDialog file(TRUE, "wav", QString(), OFN_FILEMUSTEXIST, "All Files (*.*)|*.*||", &dlg);
                file.DoModal();
                break;
            }
            case Opened::MenuOfAControl: TwoItems().TrackPopupMenu(TPM_RETURNCMD, 150, 150, dlg.GetDlgItem(1200)); break;
            case Opened::Dialog: {
                CDialog nested(&kNote, &dlg);
                nested.DoModal();
                break;
            }
            case Opened::BoxOfAnother: MessageBox(another, "Timer went off.", "Kestrum", MB_OK); break;
            }
            openedRescued = inner.Rescued();
        });
        EXPECT_EQ(dlg.DoModalFor(subject), IDCANCEL);
        EXPECT_TRUE(openedUp);
        EXPECT_EQ(openedRescued, c.opened == Opened::BoxOfAnother);
        EXPECT_FALSE(outer.Rescued());
        EXPECT_FALSE(IsModalLoopRunning());
        delete another.data();
    }
}

// Every running loop is listed and can be ended from outside, innermost
// first: a menu opened from a dialog and the dialog end together.
TEST(LoopOwner, RunningLoopsAreListedAndEndTogether)
{
    EXPECT_FALSE(IsModalLoopRunning());
    CDialog dlg(&kNote);
    int chosen = -1;
    bool listedInMenu = false;
    LoopProbe outer(LoopProbe::Modal, [&](QWidget*) {
        LoopProbe inner(LoopProbe::Popup, [&](QWidget*) {
            listedInMenu = IsModalLoopRunning();
            EndModalLoops();
        });
        const CMenu menu = TwoItems();
        chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 150, 150, &dlg);
        EXPECT_FALSE(inner.Rescued());
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(outer.Rescued());
    EXPECT_TRUE(listedInMenu);
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(IsModalLoopRunning());
}
