/*
 * Runs the program's main MDI frame. OnCreate builds the ribbon, the status bar panes, the
 * settings and lists panes, the clock and the tray icon. Ribbon commands are routed to the
 * application settings, and the status panes for the current window, queue, state counts, window
 * count and clock are kept current. Paths handed over by a second start are queued under a mutex
 * and opened one per posted WM_OPEN_QUEUED_FILE, waiting while any sheet is still being read. A
 * close asked during such a read is deferred and reposted later by CloseIfAskedDuringLoad. On
 * destroy, the notification queue is shut down before the hubs and tray icon are released, and the
 * user is asked whether pending messages are sent.
 */
#include "shell/MainFrame.h"

#include "controls/CommandsWnd.h"
#include "controls/ListMan.h"
#include "controls/RichEditCtrl.h"
#include "foundation/DrawKit.h"
#include "platform/framework/App.h"
#include "platform/system/Dialog.h"
#include "platform/system/LoopOwner.h"
#include "platform/framework/FrameStatusBar.h"
#include "platform/framework/Print.h"
#include "shell/PrintPane.h"
#include "platform/framework/Ribbon.h"
#include "platform/base/Clock.h"
#include "platform/base/Profile.h"
#include "platform/base/SaveFile.h"
#include "platform/system/TrayIcon.h"
#include "platform/system/UiServices.h"
#include "shell/AppIcon.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/KestrumPane.h"
#include "shell/CommandIds.h"
#include "shell/FrameServices.h"
#include "shell/KestrumRibbon.h"
#include "shell/NewVersionDlg.h"
#include "shell/StatusTexts.h"
#include "shell/TimeText.h"
#include "shell/TimerSlider.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WimbrellTimerApp.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Set in OnCreate. Cleared by the destructor only if it still points at that frame.
CMainFrame* g_mainFrame = nullptr;

// Same order as the counts array in UpdateStateCountPanes and as StateWord(i), so index 0 is the
// playing pane.
constexpr unsigned kStatePanes[5] = {ID_PANE_PLAYING, ID_PANE_PAUSED, ID_PANE_WAITING, ID_PANE_ENDED, ID_PANE_ALERTED};

} // namespace

CMainFrame* GetMainFrame() { return g_mainFrame; }

CMainFrame::CMainFrame(CAppSettings& settings) : m_settings(settings)
{
    setObjectName(QStringLiteral("Kestrum100MainFrame"));
    // Mapped in the constructor, before the window exists, so the handlers are in place for the
    // first command.
    MapFrameCommands();
}

CMainFrame::~CMainFrame()
{
    // Destroying the window first runs OnDestroy's shut-down (timers, notifications, hub
    // subscriptions) while the panes still exist.
    if (IsWindow())
        DestroyWindow();
    // The panes go before the docks that hold them.
    delete m_pSettingsPane.data();
    delete m_pListsPane.data();
    delete m_pPrintPane.data();
    delete m_pSlider; // the ribbon keeps it in sight, the frame owns it
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

BOOL CMainFrame::CreateFrame(const CRect& rect) { return Create(QStringLiteral("Kestrum"), WS_OVERLAPPEDWINDOW, rect); }

CKestrumPane* CMainFrame::GetSettingsPane() { return m_pSettingsPane.data(); }

CKestrumSplitPane* CMainFrame::GetListsPane() const { return m_pListsPane.data(); }

bool CMainFrame::IsInPanes(const CWnd* wnd) const
{
    if (!wnd)
        return false;
    // True for either pane itself or any widget inside it. A missing pane is skipped, and a null
    // window is in neither.
    for (const QWidget* pane :
         {static_cast<const QWidget*>(m_pSettingsPane.data()), static_cast<const QWidget*>(m_pListsPane.data())})
        if (pane && (pane == wnd || pane->isAncestorOf(wnd)))
            return true;
    return false;
}

CDockablePane* CMainFrame::GetPreviewListsPane() { return m_pListsPane.data(); }

CDockablePane* CMainFrame::GetPreviewSettingsPane() { return m_pSettingsPane.data(); }

void CMainFrame::ClearForPreview()
{
    // Resets every status pane: no current window, zero windows, an empty queue and all-zero state
    // counts.
    SetCurrentWindow(nullptr);
    UpdateWindowCountPane(0);
    UpdateQueuePane(true);
    UpdateStateCountPanes(nullptr);
}

CRibbonElement* CMainFrame::Element(unsigned id) const
{
    // Null when there is no ribbon or no element with that id, so every caller checks the result.
    return GetRibbonBar() ? GetRibbonBar()->FindByID(id) : nullptr;
}

// ------------------------------------------------------------------ creation

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Set only after the base creation succeeds, so a failed creation leaves GetMainFrame
    // unchanged.
    g_mainFrame = this;

    // 1, 2. The balloon tip; the hubs.
    m_toolTip.Create(this);
    // Each subscription is made only when the hub defines that event. m_subscribed tells
    // ShutDownNotifications that there may be subscriptions to undo.
    if (m_settings.GetHub().GetEventCount() > SETTINGS_EVENT_DATE_FORMAT)
        m_settings.GetHub().Subscribe(this, SETTINGS_EVENT_DATE_FORMAT);
    if (CWimbrellTimerApp* app = KestrumApp())
        if (app->GetAppHub().GetEventCount() > APP_EVENT_WINDOW_CLOSED)
            app->GetAppHub().Subscribe(this, APP_EVENT_WINDOW_CLOSED);
    m_subscribed = true;

    // 3, 4. Fonts and brushes; the application look.
    InitGlobalFontsAndBrushes();
    InitFontMetrics();
    // The look saved under ApplicationLook, or ID_VIEW_APPLOOK_OFF_2007_BLUE when none is saved.
    const auto look = static_cast<unsigned>(
        Profile::GetInt(QString(), QStringLiteral("ApplicationLook"), ID_VIEW_APPLOOK_OFF_2007_BLUE));
    ApplyLook(look);
    // Written back to the profile once the window has first been painted:
    // writing the profile out would hold the first picture up. A look the
    // user chooses before then is written at once and stays.
    m_startLookToKeep = true;
    AfterFirstPaint([this, look] {
        if (m_startLookToKeep)
            KeepLook(look);
    });

    // 6. The ribbon.
    if (!CreateRibbon(BuildKestrumRibbon()))
        return -1;

    // 7. The status bar's panes.
    CStatusBar* status = GetStatusBar();
    // A missing status bar fails the whole creation.
    if (!status)
        return -1;
    status->AddPane(ID_PANE_ACTIVE_WINDOW, QStringLiteral("Active Window"), CStatusBar::Part::Left);
    status->AddPane(ID_PANE_QUEUE, QStringLiteral("Emails/Texts in Cue"), CStatusBar::Part::Right);
    // The five state panes are added in kStatePanes order, each labelled with StateWord of its
    // index.
    for (int i = 0; i < 5; ++i)
        status->AddPane(kStatePanes[i], StateWord(i), CStatusBar::Part::Right);
    status->AddPane(ID_PANE_WINDOW_COUNT, QStringLiteral("Number of Windows"), CStatusBar::Part::Right);
    status->AddPane(ID_PANE_CLOCK, QStringLiteral("Time"), CStatusBar::Part::Right, 0, Qt::AlignHCenter);
    // The clock pane's width is fixed before it first gets text, and the counts start at zero.
    SizeClockPane();
    UpdateStateCountPanes(nullptr);
    UpdateWindowCountPane(0);

    // 8. The sheets' document menu with the windows dialog.
    EnableWindowsDialog(ID_WINDOW_MANAGER, QStringLiteral("Kestrum Sheets..."));

    // 9-12. The ribbon's fields.
    InitRibbonControls();

    // 13, 14. The settings pane and the lists pane.
    SetToolWindowFrame(this);
    m_pSettingsPane = new CKestrumPane;
    // Failing to create the settings pane fails creation. A lists pane failure, below, only
    // deletes that pane and creation goes on.
    if (!m_pSettingsPane->Create(QStringLiteral("Halvoren Kestrum"), this, CSize(311, 550), ID_SETTINGS_PANE,
                                 Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea)) {
        delete m_pSettingsPane.data();
        return -1;
    }
    m_pListsPane = new CKestrumSplitPane;
    // The lists pane needs the list manager. Without one, or if it cannot be created in the frame,
    // the pane is deleted.
    if (CListMan* lists = GetListMan(); !lists || !m_pListsPane->CreateInFrame(this, *lists)) {
        delete m_pListsPane.data();
    } else {
        // No sheet left: the panes show no windows, no queue and no states.
        lists->m_onLastSheetClosed = [this] {
            UpdateWindowCountPane(0);
            UpdateQueuePane(true);
            UpdateStateCountPanes(nullptr);
        };
    }
    // The print pane: its window is made by the first print preview.
    m_pPrintPane = new CPrintPane;
    m_pPrintPane->setParent(this);
    m_pPrintPane->hide();
    SetPrintPreviewFrame(this);

    // Clock changes reach every window through the application hub.
    m_clockWatcher = new CClockChangeWatcher(this);
    // A clock change goes to the frame services with the new time in milliseconds. It is then
    // broadcast on the app hub as APP_EVENT_CLOCK_CHANGED with that time in the LPARAM, and the
    // clock pane is refreshed.
    QObject::connect(m_clockWatcher, &CClockChangeWatcher::ClockChanged, this, [this](qint64 setMs) {
        FrameServices().OnClockSet(setMs);
        if (CWimbrellTimerApp* app = KestrumApp())
            app->GetAppHub().Broadcast(APP_EVENT_CLOCK_CHANGED, LPARAM(setMs));
        UpdateClockPane();
    });

    FrameServices().AttachFrame(this);

    // 16-19. The clock, the tray icon, the queue pane, the start-up check.
    SetTimer(FRAME_TIMER_CLOCK, 0);
    if (m_settings.hideFromTaskBar())
        AddTrayIcon();
    // false means the pane shows the pending count from the frame services.
    UpdateQueuePane(false);
    SetTimer(FRAME_TIMER_STARTUP, 0);
    return 0;
}

void CMainFrame::InitRibbonControls()
{
    CAppSettings& settings = m_settings;
    int type = settings.lButtonWndType(), kind = settings.lButtonSubType();
    // Each mouse combo is filled from the stored window type and kind, and that command is then
    // written back to the settings.
    FillMouseCommandList(Element(ID_COMBO_MSELBUTTON), type, kind, 2);
    settings.setLButtonCommand(type, kind);
    type = settings.rButtonWndType();
    kind = settings.rButtonSubType();
    FillMouseCommandList(Element(ID_COMBO_MSERBUTTON), type, kind, 3);
    settings.setRButtonCommand(type, kind);
    if (CRibbonElement* dates = Element(ID_COMBO_DATEFORMAT)) {
        dates->RemoveAllItems();
        const QStringList samples = DateFormatSamples(CMsTime::Now());
        // Each date sample's index is its item data. The combo therefore selects the entry whose
        // index equals the stored date format, and OnDateFormat reads that index back.
        for (int i = 0; i < samples.size(); ++i)
            dates->AddItem(samples[i], i);
        dates->SelectItemByData(settings.dateFormat());
    }
    if (CRibbonElement* e = Element(ID_SPIN_ADDLEFT))
        e->SetEditText(QString::number(settings.multiAddLeft()));
    if (CRibbonElement* e = Element(ID_SPIN_ADDRIGHT))
        e->SetEditText(QString::number(settings.multiAddRight()));
    if (CRibbonElement* e = Element(ID_SPIN_SIGDIGITS))
        e->SetEditText(QString::number(settings.sigDigits()));
    if (CRibbonElement* e = Element(ID_BUTTON_ICONCOLOR))
        e->SetColor(settings.defaultIcon());
    if (CRibbonElement* e = Element(ID_BUTTON_BACKGROUNDCOLOR))
        e->SetColor(settings.defaultBackground());
    if (CRibbonElement* e = Element(ID_TIMER_SLIDER); e && !m_pSlider) {
        // The slider is made only once. Its callback holds a guarded frame pointer and returns
        // null after the frame is gone, otherwise the current window.
        m_pSlider = CRibbonTimerSlider::Make(ID_TIMER_SLIDER, m_timerProgress, [frame = QPointer<CMainFrame>(this)] {
            return frame ? static_cast<CWnd*>(frame->GetCurrentWindow()) : nullptr;
        });
        if (m_pSlider)
            e->SetCustomWidget(m_pSlider);
    }
}

// Icon Color colours the current window; the other commands act on the
// sheet in front.
QObject* CMainFrame::CommandSubject(unsigned id) const
{
    // Icon Color is routed to the current window, which may be null.
    if (id == ID_BUTTON_ICONCOLOR)
        return GetCurrentWindow();
    return CMDIFrameWnd::CommandSubject(id);
}

CView* CMainFrame::StatusView() const
{
    // Uses the active view if there is one. Otherwise it takes the active view of the first child
    // frame that is not hidden, which may itself be null.
    if (CView* active = GetActiveView())
        return active;
    for (CMDIChildWnd* child : GetChildFrames())
        if (!child->isHidden())
            return child->GetActiveView();
    return nullptr;
}

void CMainFrame::OnIdleUpdateCmdUI()
{
    CView* active = StatusView();
    // The panes are refreshed only when the status view changes, not on every idle pass.
    if (active != m_lastActiveView.data()) {
        m_lastActiveView = active;
        UpdateStateCountPanes(active);
        // A view that is not a CWimbrellTimerView shows a window count of zero.
        if (auto* sheet = dynamic_cast<CWimbrellTimerView*>(active))
            UpdateWindowCountPane(sheet->Collection().GetCount());
        else
            UpdateWindowCountPane(0);
    }
    CMDIFrameWnd::OnIdleUpdateCmdUI();
}

// ------------------------------------------------------------------ commands

void CMainFrame::MapFrameCommands()
{
    MapCommandRange(ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_WINDOWS_7,
                    [this](unsigned id) { OnApplicationLook(id); });
    // The radio mark goes to the look whose id matches the one in force.
    MapUpdateRange(ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_WINDOWS_7,
                   [this](CCmdUI* ui) { ui->SetRadio(static_cast<int>(ui->m_nID) == GetLook().id); });
    MapCommand(ID_STYLE_MENU, [] {});

    MapCommand(ID_CHECK_SCINOTATION, [this] {
        // The setting announces its change on the settings hub.
        m_settings.setRovidizozoNotation(
            !(Element(ID_CHECK_SCINOTATION) && Element(ID_CHECK_SCINOTATION)->IsChecked()));
    });
    MapUpdate(ID_CHECK_SCINOTATION, [this](CCmdUI* ui) { ui->SetCheck(m_settings.rovidizozoNotation() ? 1 : 0); });
    MapCommand(ID_SPIN_SIGDIGITS, [this] { OnSigDigits(); });
    MapUpdate(ID_SPIN_SIGDIGITS, [](CCmdUI* ui) { ui->Enable(true); });

    MapCommand(ID_CHECK_24HOURFORMAT, [this] {
        m_settings.setTwentyFourHourFormat(
            !(Element(ID_CHECK_24HOURFORMAT) && Element(ID_CHECK_24HOURFORMAT)->IsChecked()));
    });
    MapUpdate(ID_CHECK_24HOURFORMAT, [this](CCmdUI* ui) { ui->SetCheck(m_settings.twentyFourHourFormat() ? 1 : 0); });
    MapCommand(ID_COMBO_DATEFORMAT, [this] { OnDateFormat(); });
    MapUpdate(ID_COMBO_DATEFORMAT, [](CCmdUI* ui) { ui->Enable(true); });

    MapCommand(ID_CHECK_HIDEFROMTASKBAR, [this] {
        // Same reading as the other check boxes. The tray icon is then added or removed to match
        // the stored setting.
        const bool wasChecked = Element(ID_CHECK_HIDEFROMTASKBAR) && Element(ID_CHECK_HIDEFROMTASKBAR)->IsChecked();
        m_settings.setHideFromTaskBar(!wasChecked);
        if (m_settings.hideFromTaskBar())
            AddTrayIcon();
        else
            RemoveKestrumTrayIcon();
    });
    MapUpdate(ID_CHECK_HIDEFROMTASKBAR, [this](CCmdUI* ui) { ui->SetCheck(m_settings.hideFromTaskBar() ? 1 : 0); });
    MapCommand(ID_CHECK_MSBYDEFAULT, [this] { m_settings.setUseMSDefault(!m_settings.useMSDefault()); });
    MapUpdate(ID_CHECK_MSBYDEFAULT, [this](CCmdUI* ui) { ui->SetCheck(m_settings.useMSDefault() ? 1 : 0); });

    // The print preview hides both panes and gives them back as they were
    // when it closes; until then their toggles wait.
    MapCommand(ID_CHECK_SHOWPANE, [this] {
        if (!m_pSettingsPane || IsPreviewShown())
            return;
        m_pSettingsPane->ShowPane(!m_pSettingsPane->IsPaneVisible(), false, true);
    });
    MapUpdate(ID_CHECK_SHOWPANE, [this](CCmdUI* ui) {
        ui->Enable(!IsPreviewShown());
        ui->SetCheck(m_pSettingsPane && m_pSettingsPane->IsPaneVisible());
    });
    MapCommand(ID_CHECK_WINDOWLIST, [this] {
        if (!m_pListsPane || IsPreviewShown())
            return;
        m_pListsPane->ShowPane(!m_pListsPane->IsPaneVisible(), false, false);
    });
    MapUpdate(ID_CHECK_WINDOWLIST, [this](CCmdUI* ui) {
        ui->Enable(!IsPreviewShown());
        ui->SetCheck(m_pListsPane && m_pListsPane->IsPaneVisible());
    });

    MapCommand(ID_BUTTON_DEFAULTALERTS, [this] { FrameServices().ShowDefaultAlertSettings(this); });
    MapCommand(ID_BUTTON_POPUPNOTIFICATIONS, [this] { FrameServices().ShowPopupNotificationSettings(this); });
    MapCommand(ID_BUTTON_EMAILSETTINGS, [this] { ShowEmailAccountDialog(); });

    MapCommand(ID_COMBO_MSELBUTTON, [this] { OnMouseCommandList(true); });
    MapCommand(ID_COMBO_MSERBUTTON, [this] { OnMouseCommandList(false); });
    MapUpdate(ID_COMBO_MSELBUTTON, [](CCmdUI* ui) { ui->Enable(true); });
    MapUpdate(ID_COMBO_MSERBUTTON, [](CCmdUI* ui) { ui->Enable(true); });
    MapCommand(ID_SPIN_ADDLEFT, [this] { OnAddCountEdited(true); });
    MapCommand(ID_SPIN_ADDRIGHT, [this] { OnAddCountEdited(false); });
    // Each spin box is disabled while its button's window type is 0.
    MapUpdate(ID_SPIN_ADDLEFT, [this](CCmdUI* ui) { ui->Enable(m_settings.lButtonWndType() != 0); });
    MapUpdate(ID_SPIN_ADDRIGHT, [this](CCmdUI* ui) { ui->Enable(m_settings.rButtonWndType() != 0); });
    // The add buttons add to the sheet in front: none without one, nor
    // while it waits behind the print preview.
    auto sheetInFront = [this] { return GetActiveView() != nullptr && !IsPreviewShown(); };
    MapUpdate(ID_BUTTON_ADDLEFT,
              [this, sheetInFront](CCmdUI* ui) { ui->Enable(m_settings.lButtonWndType() != 0 && sheetInFront()); });
    MapUpdate(ID_BUTTON_ADDRIGHT,
              [this, sheetInFront](CCmdUI* ui) { ui->Enable(m_settings.rButtonWndType() != 0 && sheetInFront()); });

    // Takes the colour the ribbon button now holds. Without the element, the setting is left as it
    // is.
    MapCommand(ID_DEFAULT_ICON_COLOR, [this] {
        if (CRibbonElement* e = Element(ID_BUTTON_ICONCOLOR))
            m_settings.setDefaultIcon(e->GetColor());
    });
    MapCommand(ID_DEFAULT_BACKGROUND_COLOR, [this] {
        if (CRibbonElement* e = Element(ID_BUTTON_BACKGROUNDCOLOR))
            m_settings.setDefaultBackground(e->GetColor());
    });
    MapCommand(ID_DISMISS_ALL_BUBBLES, [] { FrameServices().DismissAllNotifyBubbles(); });
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A click on the ribbon or a command key leaves the focus in the field
    // being typed in (of the settings pane or of a window on the sheet).
    // Its entry is committed first, so that a save, a Play, a replica...
    // takes the value the field shows, as it would had the focus left it.
    // The clipboard and undo commands act on the field's own text.
    switch (LOWORD(wParam)) {
    // These four commands leave the field uncommitted. Every other command commits it first.
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
    case ID_EDIT_UNDO: break;
    default: CommitFocusedEntry(); break;
    }
    return CMDIFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::CommitFocusedEntry()
{
    // Only a CCustomRichEditCtrl with focus inside the frame or inside the settings pane is
    // committed. Focus anywhere else commits nothing.
    if (auto* field = dynamic_cast<CCustomRichEditCtrl*>(CWnd::GetFocus());
        field && (IsChild(field) || (m_pSettingsPane && m_pSettingsPane->IsChild(field))))
        field->CommitEntry();
}

void CMainFrame::OnApplicationLook(unsigned id)
{
    // Applies the look, then writes it to the profile at once.
    ApplyLook(id);
    KeepLook(id);
}

void CMainFrame::ApplyLook(unsigned id)
{
    // The wait cursor covers the restyle and redraw.
    CWaitCursor wait;
    // The same look again changes nothing (its styles are in force already).
    if (static_cast<int>(id) != GetLook().id) {
        SetLook(static_cast<int>(id));
        RedrawWindow();
    }
}

void CMainFrame::KeepLook(unsigned id)
{
    // Clearing the flag stops the first-paint callback from writing the start look over this one.
    m_startLookToKeep = false;
    Profile::WriteInt(QString(), QStringLiteral("ApplicationLook"), static_cast<int>(id));
}

void CMainFrame::OnSigDigits()
{
    CRibbonElement* e = Element(ID_SPIN_SIGDIGITS);
    if (!e)
        return;
    // Text that is not a number reads as 0 and clamps to 1, and "40" becomes 25. The field is
    // rewritten with the clamped value so it shows what is stored.
    const int value = std::clamp(e->GetEditText().trimmed().toInt(), 1, 25);
    e->SetEditText(QString::number(value));
    m_settings.setSigDigits(value);
}

void CMainFrame::OnAddCountEdited(bool left)
{
    CRibbonElement* e = Element(left ? ID_SPIN_ADDLEFT : ID_SPIN_ADDRIGHT);
    if (!e)
        return;
    // Clamped to 1 through 100: "0" or a blank field gives 1, and "250" gives 100.
    const int value = std::clamp(e->GetEditText().trimmed().toInt(), 1, 100);
    e->SetEditText(QString::number(value));
    if (left)
        m_settings.setMultiAddLeft(value);
    else
        m_settings.setMultiAddRight(value);
}

void CMainFrame::OnDateFormat()
{
    CRibbonElement* e = Element(ID_COMBO_DATEFORMAT);
    // With no selection (-1) the stored format is left unchanged.
    if (!e || e->GetCurSel() < 0)
        return;
    const int value = static_cast<int>(e->GetItemData(e->GetCurSel()));
    m_settings.setDateFormat(value);
}

void CMainFrame::OnMouseCommandList(bool left)
{
    CRibbonElement* e = Element(left ? ID_COMBO_MSELBUTTON : ID_COMBO_MSERBUTTON);
    if (!e || e->GetCurSel() < 0)
        return;
    // One item value carries both the window type and the kind, which MouseItemType and
    // MouseItemKind pull apart.
    const qintptr data = e->GetItemData(e->GetCurSel());
    if (left)
        m_settings.setLButtonCommand(MouseItemType(data), MouseItemKind(data));
    else
        m_settings.setRButtonCommand(MouseItemType(data), MouseItemKind(data));
}

// ------------------------------------------------------------------ help

void CMainFrame::HtmlHelp(uintptr_t data, UINT command)
{
    constexpr uintptr_t kSheetContext = 0x20082;
    constexpr uintptr_t kMainContext = 0x10080;
    // While a modal box disables the frame, a context request with kSheetContext is dropped. A
    // zero context is sent as kMainContext.
    if (command == HH_HELP_CONTEXT) {
        // A modal box is open: the sheet behind it asks for nothing.
        if (!isEnabled() && data == kSheetContext)
            return;
        if (data == 0)
            data = kMainContext;
    }
    CWaitCursor wait;
    // The platform sends one request per press: no second one to drop.
    if (command == HH_HELP_CONTEXT && LOWORD(data) == 130) {
        if (CBaseWnd* current = GetCurrentWindow())
            data = static_cast<uintptr_t>(current->GetHelpId()) + 0x10000;
    }
    CMDIFrameWnd::HtmlHelp(data, command);
}

// ------------------------------------------------------------------ services

CBaseWnd* CMainFrame::GetCurrentWindow() const { return m_pCurrentWnd.data(); }

void CMainFrame::SetCurrentWindow(CBaseWnd* wnd)
{
    CBaseWnd* old = m_pCurrentWnd.data();
    // The old window's current mark is cleared only on a real change. A change also updates the
    // active-window pane (empty for null), selects the new window in the lists, and shows taskbar
    // progress only for a count-down timer.
    if (old && old != wnd)
        old->ClearCurrent();
    if (old != wnd) {
        SetActiveWindowPane(wnd ? wnd->GetTitleText() : QString());
        if (wnd)
            if (CListMan* lists = GetListMan())
                lists->SelectWnd(wnd);
        SetTaskbarProgressShown(wnd && FrameServices().IsCountDownTimer(wnd));
    }
    m_pCurrentWnd = wnd;
}

void CMainFrame::SetActiveWindowPane(const QString& text)
{
    if (CStatusBar* s = GetStatusBar()) {
        s->SetPaneText(ID_PANE_ACTIVE_WINDOW, text);
    }
}

void CMainFrame::UpdateStateCountPanes(CView* view)
{
    // The print preview in front of the sheet shows no counts until it closes.
    if (view && (view != StatusView() || IsPreviewShown()))
        return;
    SheetStateCounts counts;
    if (auto* source = dynamic_cast<ISheetStatusSource*>(view))
        counts = source->GetStateCounts();
    const int values[5] = {counts.playing, counts.paused, counts.waiting, counts.ended, counts.alerted};
    CStatusBar* s = GetStatusBar();
    if (!s)
        return;
    // SetPaneText schedules the repaint of a changed pane; painting here would flush the whole
    // window at every change of a timer's state.
    for (int i = 0; i < 5; ++i)
        s->SetPaneText(kStatePanes[i], StateCountPaneText(values[i], StateWord(i)));
}

void CMainFrame::UpdateWindowCountPane(int count)
{
    if (CStatusBar* s = GetStatusBar()) {
        s->SetPaneText(ID_PANE_WINDOW_COUNT, WindowCountPaneText(count));
    }
}

void CMainFrame::UpdateQueuePane(bool queueEmpty)
{
    // true shows zero without asking the frame services, as after the last sheet closes.
    const int count = queueEmpty ? 0 : FrameServices().PendingCount();
    if (CStatusBar* s = GetStatusBar()) {
        s->SetPaneText(ID_PANE_QUEUE, QueuePaneText(count));
    }
}

void CMainFrame::UpdateClockPane()
{
    QString text;
    FormatDateTime(1, CMsTime::Now(), text, 0, m_settings.GetTimeTextSettings());
    if (CStatusBar* s = GetStatusBar()) {
        s->SetPaneText(ID_PANE_CLOCK, text);
        // Unlike the state panes, the clock pane's area is repainted right away so each tick
        // shows.
        s->update(s->PaneRect(ID_PANE_CLOCK));
    }
}

void CMainFrame::SizeClockPane()
{
    CMsTime sample;
    // A fixed sample time, formatted with the current settings plus one "X" of margin, sets the
    // pane's width so later times fit.
    sample.SetDateTime(2000, 12, 12, 23, 0, 0, 0);
    QString text;
    FormatDateTime(0, sample, text, 0, m_settings.GetTimeTextSettings());
    if (CStatusBar* s = GetStatusBar()) {
        s->SetPaneWidthText(ID_PANE_CLOCK, text + QStringLiteral("X"));
    }
}

void CMainFrame::HideTrackingToolTip()
{
    if (m_toolTip.IsWindow())
        m_toolTip.HideTip();
}

int CMainFrame::ShowEmailAccountDialog() { return FrameServices().ShowEmailAccountDialog(this); }

bool CMainFrame::ConfirmSmtpConfiguration()
{
    // Asks until the SMTP configuration is complete. Any answer but Yes returns false, and Yes
    // opens the e-mail account dialog. Whatever that dialog returns, the loop checks the
    // configuration again, so it ends only on a complete configuration or a refusal.
    while (!FrameServices().IsSmtpConfigurationComplete()) {
        const int answer = MessageBox(this,
                                      QStringLiteral("Your SMTP configuration is incomplete. You can not send the "
                                                     "notifications without completing the configuration. Would you "
                                                     "like to configure your SMTP settings?"),
                                      QStringLiteral("Kestrum"), MB_YESNO | MB_ICONEXCLAMATION);
        if (answer != IDYES)
            return false;
        if (ShowEmailAccountDialog() != IDOK && !FrameServices().IsSmtpConfigurationComplete())
            continue;
    }
    return true;
}

// ------------------------------------------------------------------ second starts

static QString WhyNotASheetFile(const QString& path)
{
    // An empty result means the path is an existing regular file. Otherwise the text is the reason
    // shown to the user.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The file does not exist.");
    if (info.isDir())
        return QStringLiteral("It is a folder, not a file.");
    if (!info.isFile())
        return NotARegularFileText();
    return QString();
}

bool CMainFrame::IsLoadingSheet()
{
    CWinApp* app = AfxGetApp();
    // True when any document of the first document template is still opening. With no app or no
    // template, nothing counts as loading.
    CDocTemplate* sheets = app ? app->GetFirstDocTemplate() : nullptr;
    if (!sheets)
        return false;
    const std::vector<CDocument*> docs = sheets->Documents();
    return std::any_of(docs.begin(), docs.end(), [](const CDocument* d) { return CDocTemplate::IsOpening(d); });
}

void CMainFrame::QueueHandedOverPath(const QString& path)
{
    // The hand-off brings the window forward, also one that started hidden.
    if (isHidden() && !(m_settings.hideFromTaskBar() && GetTrayIcon().IsAdded() && isMinimized()))
        show();
    // A question of the program's own stays above the window it belongs to:
    // it comes forward, and the main window with it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->window() != this) {
        if (isMinimized())
            RestoreMinimizedWindow(this);
        BringWindowToForeground(modal->window());
    } else {
        BringWindowToForeground(this);
    }
    // An empty path only brings the window forward.
    if (path.isEmpty())
        return;
    QMutexLocker lock(&m_queueLock);
    // Only a path added to an empty queue posts WM_OPEN_QUEUED_FILE. Each open posts the next, so
    // one message chain drains the queue.
    const bool wasEmpty = m_queuedPaths.isEmpty();
    m_queuedPaths << path;
    if (wasEmpty)
        PostMessage(WM_OPEN_QUEUED_FILE);
}

QStringList CMainFrame::QueuedPaths() const
{
    // The lock is taken through a const_cast so a const caller still gets a copy made under the
    // mutex.
    QMutexLocker lock(&const_cast<CMainFrame*>(this)->m_queueLock);
    return m_queuedPaths;
}

void CMainFrame::OpenNextQueuedFile()
{
    // A sheet still being read is finished first (its end posts this again):
    // a handed-over sheet never opens inside the read's question.
    if (IsLoadingSheet())
        return;
    QMutexLocker lock(&m_queueLock);
    if (m_queuedPaths.isEmpty())
        return;
    // The path is removed from the queue before it is opened. An empty entry stops the chain here
    // without posting again.
    const QString path = m_queuedPaths.takeFirst();
    if (path.isEmpty())
        return;
    // Only regular files are opened; the second start has ended, so the
    // user hears here why another path was not.
    if (const QString why = WhyNotASheetFile(path); !why.isEmpty())
        AfxMessageBox(QStringLiteral("Kestrum cannot open %1:\n\n%2").arg(QDir::toNativeSeparators(path), why),
                      MB_OK | MB_ICONEXCLAMATION);
    else if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(path);
    // Posted after each open so the next queued path follows. An empty queue ends the chain at the
    // check above.
    PostMessage(WM_OPEN_QUEUED_FILE);
}

// ------------------------------------------------------------------ closing

void CMainFrame::OnClose()
{
    // Ignores a second close that arrives while the first is still running.
    if (m_closing)
        return;
    if (IsLoadingSheet()) {
        // Never offered for saving half-read: the read's question (if up)
        // is answered "No", the read is abandoned, and the close follows.
        m_closeAfterLoad = true;
        if (CWimbrellTimerApp* app = KestrumApp())
            app->SetEnding(true);
        // What was opened over the read's question (the e-mail account
        // dialog of the alerted timers) ends with it: left up, it would hold
        // the read, and the close, until the user answered both.
        EndModalLoops();
        // The modal still on top is ended: a CDialog through EndDialog with IDCANCEL, any other
        // QDialog through reject.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<CDialog*>(modal))
            dialog->EndDialog(IDCANCEL);
        else if (auto* box = qobject_cast<QDialog*>(modal))
            box->reject();
        return;
    }
    m_closing = true;
    CWimbrellTimerApp* app = KestrumApp();
    if (app)
        app->SetEnding(true);
    CMDIFrameWnd::OnClose();
    // If the base close did not destroy the window, the close was called off, so the ending flag
    // is reset.
    m_closing = false;
    if (IsWindow() && app)
        app->SetEnding(false); // called off: hand-offs are taken again
}

void CMainFrame::CloseIfAskedDuringLoad()
{
    // Acts only when a close waited on a read and no read is left. The flag is cleared before
    // WM_CLOSE is posted so the close is asked once.
    if (!m_closeAfterLoad || IsLoadingSheet())
        return;
    m_closeAfterLoad = false;
    PostMessage(WM_CLOSE);
}

// ------------------------------------------------------------------ tray

void CMainFrame::AddTrayIcon()
{
    // Removing first means calling this while an icon is already added still leaves just one.
    RemoveKestrumTrayIcon();
    CMDIFrameWnd::AddTrayIcon(KestrumAppIcon(), QStringLiteral("Halvoren Kestrum"), WM_TRAY_NOTIFY);
}

void CMainFrame::RemoveKestrumTrayIcon() { RemoveTrayIcon(); }

void CMainFrame::ActivateMain()
{
    if (isActiveWindow())
        return;
    BringWindowToForeground(this);
}

void CMainFrame::changeEvent(QEvent* e)
{
    // The hide is queued instead of being done inside the state-change event. It needs the
    // setting, an added icon and an available system tray.
    CMDIFrameWnd::changeEvent(e);
    // With a tray icon to come back through, a minimised window leaves the taskbar.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && m_settings.hideFromTaskBar() &&
        GetTrayIcon().IsAdded() && TrayIcon::IsSystemTrayAvailable())
        QMetaObject::invokeMethod(
            this, [this] { hide(); }, Qt::QueuedConnection);
}

// ------------------------------------------------------------------ messages

void CMainFrame::OnTimer(UINT_PTR id)
{
    if (id == FRAME_TIMER_CLOCK) {
        // The clock timer is one-shot. It is killed, the pane is refreshed, and the timer is
        // re-armed with the delay ClockDelayMs derives from the current milliseconds.
        KillTimer(FRAME_TIMER_CLOCK);
        UpdateClockPane();
        SetTimer(FRAME_TIMER_CLOCK, static_cast<UINT>(ClockDelayMs(ClockNow().milliseconds)));
        return;
    }
    if (id == FRAME_TIMER_STARTUP) {
        KillTimer(FRAME_TIMER_STARTUP);
        StartupCheck();
        return;
    }
    // A notification queue's timer: the queue sends what is due.
    KillTimer(id);
    FrameServices().OnQueueTimer(static_cast<unsigned>(id));
}

void CMainFrame::StartupCheck()
{
    if (!m_bStartupCheckPending)
        return;
    // Runs once, because the pending flag is cleared before the dialog. The new-version dialog
    // appears only when asking is allowed and the stored latest version is newer than
    // PROGRAM_VERSION.
    m_bStartupCheckPending = 0;
    if (m_settings.askDownload() && IsNewerVersion(m_settings.latestVersion(), PROGRAM_VERSION)) {
        CNewVersionDlg dlg(m_settings, this);
        dlg.DoModal();
    }
}

void CMainFrame::OnMove(int x, int y)
{
    CMDIFrameWnd::OnMove(x, y);
    HideTrackingToolTip();
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CMDIFrameWnd::OnActivate(state, other, minimized);
    // Activation posts WM_APP_ACTIVATED, which repaints the frame once activation is handled.
    // Losing activation hides the tracking tip.
    if (state != WA_INACTIVE)
        PostMessage(WM_APP_ACTIVATED);
    else
        HideTrackingToolTip();
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_FORMAT_CHANGED:
        // Only the date-format event refreshes and resizes the clock pane.
        if (wParam == SETTINGS_EVENT_DATE_FORMAT) {
            UpdateClockPane();
            SizeClockPane();
        }
        return 0;
    case WM_SHEETWND_CLOSED: return 0;
    case WM_EMAIL_QUEUE_CHANGED: UpdateQueuePane(false); return 0;
    case WM_SHOW_POSTED_MESSAGE: {
        const QVariant& payload = MessagePayload();
        // Shows the stored payload, with lParam as the box style. An invalid or empty payload
        // shows nothing.
        if (payload.isValid() && !payload.toString().isEmpty())
            MessageBox(this, payload.toString(), QStringLiteral("Kestrum"), static_cast<UINT>(lParam));
        return 0;
    }
    case WM_OPEN_QUEUED_FILE: OpenNextQueuedFile(); return 0;
    case WM_TRAY_NOTIFY:
        // A click or double-click on the tray icon restores the window if needed. Activation comes
        // later through a posted WM_ACTIVATE_MAIN.
        if (lParam == WM_LBUTTONDOWN || lParam == WM_LBUTTONDBLCLK) {
            if (isMinimized() || isHidden())
                RestoreMinimizedWindow(this);
            PostMessage(WM_ACTIVATE_MAIN);
        }
        return 0;
    case WM_ACTIVATE_MAIN: ActivateMain(); return 0;
    case WM_APP_ACTIVATED: update(); return 0;
    default: break;
    }
    return CMDIFrameWnd::WindowProc(msg, wParam, lParam);
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg)
{
    // Space on a control it presses is that control's, not a lap.
    const bool spaceClicks = msg->wParam == VK_SPACE && IsClickedBySpace(QApplication::focusWidget());
    // A key press goes first to the current window through the frame services, passing the low and
    // high words of lParam. If it is taken, the frame stops there.
    if (msg->message == WM_KEYDOWN && m_pCurrentWnd && !spaceClicks &&
        FrameServices().OfferKeyToTimer(m_pCurrentWnd.data(), static_cast<UINT>(msg->wParam),
                                        LOWORD(static_cast<uintptr_t>(msg->lParam)),
                                        HIWORD(static_cast<uintptr_t>(msg->lParam))))
        return TRUE;
    // Space does nothing on the preview's pages; a button of its toolbar with
    // the focus takes it.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_SPACE && IsPreviewShown()) {
        const QWidget* focus = QApplication::focusWidget();
        // Swallowed when nothing has focus, when the preview itself has it, or when the focus lies
        // outside the preview.
        if (!focus || focus == GetPreview() || !GetPreview()->isAncestorOf(focus))
            return TRUE;
    }
    return CMDIFrameWnd::PreTranslateMessage(msg);
}

// ------------------------------------------------------------------ shut-down

void CMainFrame::ShutDownNotifications()
{
    IFrameServices& services = FrameServices();
    // Bubbles and queue sending stop first. The hub subscriptions are then dropped once and the
    // tray icon removed. Only then is the user asked about pending messages: Yes sends them all
    // and waits, No deletes them. The services are detached last.
    services.DismissAllNotifyBubbles();
    services.StopQueueMessages();
    if (m_subscribed) {
        if (m_settings.GetHub().GetEventCount() > SETTINGS_EVENT_DATE_FORMAT)
            m_settings.GetHub().Unsubscribe(this, SETTINGS_EVENT_DATE_FORMAT);
        if (CWimbrellTimerApp* app = KestrumApp()) {
            if (app->GetAppHub().GetEventCount() > APP_EVENT_WINDOW_CLOSED)
                app->GetAppHub().Unsubscribe(this, APP_EVENT_WINDOW_CLOSED);
        }
        m_subscribed = false;
    }
    RemoveKestrumTrayIcon();
    if (services.PendingCount() != 0) {
        const int answer = MessageBox(this,
                                      QStringLiteral("There are email/text message notifications in the queue, would "
                                                     "you like to send them all?"),
                                      QStringLiteral("Kestrum"), MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES)
            services.SendAllAndWait();
        else
            services.DeleteAllAndCancel();
    }
    services.DetachFrame();
}

void CMainFrame::OnDestroy()
{
    // The timers are killed first so neither fires during shut-down. The last-sheet callback,
    // which captures this frame, is cleared so the list manager cannot call into a destroyed
    // frame.
    KillTimer(FRAME_TIMER_CLOCK);
    KillTimer(FRAME_TIMER_STARTUP);
    ShutDownNotifications();
    if (CListMan* lists = GetListMan())
        lists->m_onLastSheetClosed = nullptr;
    // Each frame registration is cleared only if it still names this frame.
    if (GetToolWindowFrame() == this)
        SetToolWindowFrame(nullptr);
    if (GetPrintPreviewFrame() == this)
        SetPrintPreviewFrame(nullptr);
    m_pCurrentWnd = nullptr;
    CMDIFrameWnd::OnDestroy();
}
