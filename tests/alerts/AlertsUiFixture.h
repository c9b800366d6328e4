#pragma once
// Shared pieces of the notification dialog and panel tests: a shown top-level
// window, the dialog, file-dialog and message-box hooks for one test, and
// the gallery folder.
#include "platform/system/Dialog.h"
#include "foundation/DrawKit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>

#include <deque>

inline void ShowTopLevel(CWnd& wnd, int width, int height)
{
    if (!g_bKitInitialised) {
        InitGlobalFontsAndBrushes();
        InitFontMetrics();
    }
    wnd.Create(QStringLiteral("Test"), WS_OVERLAPPED | WS_CLIPCHILDREN, CRect(0, 0, width, height), nullptr, 0);
    wnd.ShowWindow(SW_SHOW);
    QApplication::setActiveWindow(&wnd);
    (void)QTest::qWaitForWindowActive(&wnd);
}

inline void ClickButton(CDialog& d, int id)
{
    if (auto* b = d.GetDlgItemAs<CButton>(id))
        b->Click();
}

// A real mouse click on a dialog's button, check box or radio button, with
// the dialog shown and active as the user sees it (the hooked dialog runs
// without being shown). Clicks near the left edge: the box of a check box or
// radio button, inside a push button.
inline void UserClick(CDialog& d, int id)
{
    if (!d.isVisible()) {
        d.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(&d);
        (void)QTest::qWaitForWindowActive(&d);
    }
    CWnd* item = d.GetDlgItem(id);
    QAbstractButton* button = item ? item->findChild<QAbstractButton*>() : nullptr;
    if (button)
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Installs the hooks for one test and restores the old ones afterwards.
struct UiHooks {
    UiHooks()
    {
        if (!g_bKitInitialised) {
            InitGlobalFontsAndBrushes();
            InitFontMetrics();
        }
        oldDialog = SetDialogHook([this](CDialog& d) {
            if (dialog)
                dialog(d);
        });
        oldFile = SetFileDialogHook([this](const FileDialogRequest& r) {
            fileRequests.push_back(r);
            if (files.empty())
                return QString();
            const QString f = files.front();
            files.pop_front();
            return f;
        });
        oldBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes << r.text;
            if (answers.empty())
                return IDOK;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~UiHooks()
    {
        SetDialogHook(oldDialog);
        SetFileDialogHook(oldFile);
        SetMessageBoxHook(oldBox);
    }
    std::function<void(CDialog&)> dialog;
    std::deque<QString> files;  // answers of the file dialogs, "" cancels
    std::deque<int> answers;    // answers of the message boxes (IDOK when none)
    std::vector<FileDialogRequest> fileRequests;
    QStringList boxes;

private:
    DialogHook oldDialog;
    FileDialogHook oldFile;
    MessageBoxHook oldBox;
};

inline QString GalleryPath(const QString& name)
{
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}
