/*
 * Binds the sheet's ribbon commands to handlers and to enable/check updates: adding windows singly
 * or in batches, closing with a confirmation, driving the current timer or all timers, and
 * sheet-wide actions such as layout, colours, sorting and shuffling. The constructor maps
 * everything once, and every handler reaches the sheet through the ISheetCommandView and its
 * canvas. Ribbon text and colours come from the optional reader functions, or else from the main
 * frame's ribbon bar. Timer handlers reach timers by casting windows, in arrangement order, to
 * ITimerControl.
 */
#include "shell/SheetCommands.h"

#include "controls/ListMan.h"
#include "core/MsTime.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/LoopOwner.h"
#include "platform/system/Rand.h"
#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/CommandIds.h"
#include "shell/MessageDlg.h"
#include "shell/SheetCanvas.h"
#include "shell/TimerSlider.h"

#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace {

// Gives nullptr when there is no main frame, no ribbon bar or no element with that id.
CRibbonElement* RibbonElement(unsigned id)
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->GetRibbonBar() ? frame->GetRibbonBar()->FindByID(id) : nullptr;
}

// A null window or one that does not implement ITimerControl gives nullptr, so callers skip it.
ITimerControl* AsTimer(CBaseWnd* wnd)
{
    if (!wnd)
        return nullptr;
    return dynamic_cast<ITimerControl*>(wnd);
}

// Replaces the first "%s" of a text by `value`, as text.
QString FillOnce(QString text, const QString& value)
{
    const int at = text.indexOf(QLatin1String("%s"));
    // Replacing two characters removes exactly the "%s"; e.g. "close the following %s?" with
    // "alarm" gives "close the following alarm?". Without "%s" the text comes back unchanged.
    if (at >= 0)
        text.replace(at, 2, value);
    return text;
}

} // namespace

QString CSheetCommands::RibbonText(unsigned id) const
{
    // A text function in the reader takes precedence over the ribbon bar; with neither, a missing
    // element gives an empty string.
    if (m_ribbon.text)
        return m_ribbon.text(id);
    CRibbonElement* e = RibbonElement(id);
    return e ? e->GetEditText() : QString();
}

COLORREF CSheetCommands::RibbonColour(unsigned id, COLORREF fallback) const
{
    // With no colour function and no element the fallback is returned; callers pass the current
    // colour there, so a missing element leads to no change.
    if (m_ribbon.colour)
        return m_ribbon.colour(id);
    CRibbonElement* e = RibbonElement(id);
    return e ? e->GetColor() : fallback;
}

// A timer with an unknown kind and any unlisted type both give the plain noun "window".
QString WindowKindName(int type, int kind)
{
    switch (type) {
    case WT_MOLARITY: return QStringLiteral("molarity calculator");
    case WT_DILUTION: return QStringLiteral("dilution calculator");
    case WT_AB_DILUTION: return QStringLiteral("A:B dilution calculator");
    case WT_CONVERTER: return QStringLiteral("converter");
    case WT_COUNTER: return QStringLiteral("counter");
    case WT_TIMER:
        if (kind == WK_COUNT_UP)
            return QStringLiteral("count up timer");
        if (kind == WK_COUNT_DOWN)
            return QStringLiteral("count down timer");
        if (kind == WK_ALARM)
            return QStringLiteral("alarm");
        return QStringLiteral("window");
    case WT_MOLAR_MASS: return QStringLiteral("molar mass calculator");
    default: return QStringLiteral("window");
    }
}

QString CloseWindowQuestion(int type, int kind, const QString& title)
{
    // A title that is empty or only whitespace is shown as "<No Name>".
    QString name = title.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("<No Name>");
    QString text = QStringLiteral("Are you sure you want to close the following %s?\n\n");
    // The noun fills the "%s"; e.g. WT_TIMER with WK_ALARM asks about the "alarm", followed by the
    // title and the shift-key hint.
    text = FillOnce(text, WindowKindName(type, kind));
    return text + name +
           QStringLiteral("\n\nIn the future, if you would like to skip this prompt, hold down the shift key while "
                          "closing the window.");
}

QString AddErrorText(WndResult code)
{
    // Only three codes have a text, and any other code gives an empty string; TooMany fills %1
    // with kMaxSheetWindows.
    if (code == WndResult::TooMany)
        return QStringLiteral(
                   "The maximum limit of %1 timers and calculators has been reached so your window could not "
                   "be added!\n\nWould you like to create a new Kestrum sheet to create more windows? Your "
                   "current sheet will remain as it is now.")
            .arg(kMaxSheetWindows);
    if (code == WndResult::Unsupported)
        return QStringLiteral("Unknown window type encountered.");
    if (code == WndResult::WriteFailed)
        return QStringLiteral("An unknown error occurred!");
    return {};
}

// Eleven type/kind pairs for random adds; AddMany indexes them with rand() % 11, so that modulus
// and the number of entries must change together.
const std::vector<std::pair<int, int>>& RandomAddPairs()
{
    static const std::vector<std::pair<int, int>> pairs = {
        {WT_MOLARITY, WK_PLAIN},     {WT_DILUTION, WK_PLAIN},   {WT_AB_DILUTION, WK_PLAIN}, {WT_CONVERTER, WK_PLAIN},
        {WT_COUNTER, WK_COUNT_UP},   {WT_COUNTER, WK_COUNT_DOWN}, {WT_COUNTER, WK_NO_TIMER}, {WT_MOLAR_MASS, WK_PLAIN},
        {WT_TIMER, WK_COUNT_UP},     {WT_TIMER, WK_COUNT_DOWN}, {WT_TIMER, WK_ALARM}};
    return pairs;
}

// m_view is held by reference and every handler mapped below reaches the sheet through it, so the
// view must outlive this object.
CSheetCommands::CSheetCommands(ISheetCommandView& view, SheetRibbonReader ribbon)
    : m_view(view), m_ribbon(std::move(ribbon))
{
    MapCommands();
    MapUpdates();
}

// May be nullptr; every handler that uses the current window checks for that.
CBaseWnd* CSheetCommands::Current() const { return m_view.Canvas().GetCurrentWindow(); }

ITimerControl* CSheetCommands::CurrentTimer() const { return AsTimer(Current()); }

// Goes by window type only, not by the ITimerControl cast; it lets the all-timer items be enabled
// even when no timer is in a counted state.
bool CSheetCommands::HasTimers() const
{
    for (CBaseWnd* w : m_view.WindowsInOrder())
        if (w && (w->GetWndType() == WT_COUNTER || w->GetWndType() == WT_TIMER))
            return true;
    return false;
}

// Visits, in arrangement order, only the windows that cast to ITimerControl; null windows drop out
// in AsTimer.
template <class F>
void CSheetCommands::ForEachTimer(F f) const
{
    for (CBaseWnd* w : m_view.WindowsInOrder())
        if (ITimerControl* t = AsTimer(w))
            f(t);
}

// ------------------------------------------------------------------ adding

void CSheetCommands::ShowAddError(WndResult code)
{
    // Nothing is shown for codes that are not failures or for ReadError; every other failure gets
    // a message box.
    if (!WndFailed(code) || code == WndResult::ReadError)
        return;
    // On "yes" ID_FILE_NEW is posted rather than sent, so the new sheet is created after this
    // handler and the box have returned.
    if (code == WndResult::TooMany) {
        const int answer = MessageBox(m_view.OwnerWindow(), AddErrorText(code), QStringLiteral("Too Many Windows!"),
                                      MB_YESNO | MB_ICONEXCLAMATION);
        if (answer == IDYES)
            if (CMainFrame* frame = GetMainFrame())
                frame->PostMessage(WM_COMMAND, ID_FILE_NEW, 0);
        return;
    }
    MessageBox(m_view.OwnerWindow(), AddErrorText(code), QStringLiteral("Kestrum Error"), MB_OK | MB_ICONEXCLAMATION);
}

// The point stays nullptr, so the window slides in; it is activated both as created and once
// placed, and a failure shows its error.
void CSheetCommands::AddOne(int type, int kind)
{
    AddWindowOptions options;
    options.activate = true;
    options.activateNew = true;
    options.startTimer = true;
    WndResult result = WndResult::Done;
    if (!m_view.Canvas().AddWindow(type, kind, options, &result))
        ShowAddError(result);
}

void CSheetCommands::AddBatch(int count, const std::function<std::pair<int, int>()>& pair, bool progress)
{
    // A zero or negative count adds nothing and opens no dialog.
    if (count <= 0)
        return;
    std::unique_ptr<CMessageDlg> message;
    if (progress) {
        message = std::make_unique<CMessageDlg>(m_view.OwnerWindow());
        // The detail text and DestroyWindow below are both guarded by IsWindow, so a dialog that
        // failed to create is simply not used.
        if (message->CreateModeless(m_view.OwnerWindow())) {
            message->SetDlgItemText(IDC_MESSAGE_TEXT, QStringLiteral("Adding..."));
            message->ShowWindow(SW_SHOW);
        }
    }
    // Painting stays off for the whole loop, and the canvas size is recomputed once after it
    // rather than for each window.
    m_view.SuspendPainting(true);
    // One shared instant: every timer window in the batch gets it as its batch start, so they all
    // start together.
    const CMsTime now = CMsTime::Now();
    CBaseWnd* first = nullptr;
    WndResult failure = WndResult::Done;
    AddWindowOptions options;
    options.startTimer = true;
    for (int i = 0; i < count; ++i) {
        const auto [type, kind] = pair();
        WndResult result = WndResult::Done;
        CBaseWnd* wnd = m_view.Canvas().AddWindow(type, kind, options, &result);
        // The first failure ends the batch; windows added before it stay, and its code is reported
        // after the cleanup.
        if (!wnd) {
            failure = result;
            break;
        }
        if (!first)
            first = wnd;
        // Only WT_TIMER windows take the batch start, even if a counter also casts to
        // ITimerControl.
        if (ITimerControl* t = AsTimer(wnd); t && wnd->GetWndType() == WT_TIMER)
            t->SetBatchStart(now);
        if (message && message->IsWindow())
            message->SetDlgItemText(IDC_MESSAGE_DETAIL, wnd->GetTitleText());
    }
    m_view.SuspendPainting(false);
    m_view.Canvas().UpdateScrollSizes();
    if (message && message->IsWindow())
        message->DestroyWindow();
    // Scrolls to, activates and highlights the first window added; if none was added nothing
    // scrolls.
    if (first)
        m_view.Canvas().ScrollToWindow(first, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
    // Reported last, after the progress dialog is gone; a complete batch leaves failure at Done.
    ShowAddError(failure);
}

void CSheetCommands::AddFromEdit(bool left)
{
    // The edit's number as it stands: nothing for 0, a negative number or text.
    const int count = RibbonText(left ? ID_SPIN_ADDLEFT : ID_SPIN_ADDRIGHT).trimmed().toInt();
    const CAppSettings& settings = m_view.Settings();
    const int type = left ? settings.lButtonWndType() : settings.rButtonWndType();
    const int kind = left ? settings.lButtonSubType() : settings.rButtonSubType();
    // A side set to no window type adds nothing.
    if (type == WT_NONE)
        return;
    // The same pair is added count times; the progress dialog appears only above five, e.g. for 6
    // windows but not for 5.
    AddBatch(
        count, [type, kind] { return std::make_pair(type, kind); }, count > 5);
}

void CSheetCommands::AddMany(int count, AddSource source)
{
    // The wait cursor lasts until the function returns, covering the whole batch.
    CWaitCursor wait;
    const CAppSettings& settings = m_view.Settings();
    const std::pair<int, int> left(settings.lButtonWndType(), settings.lButtonSubType());
    const std::pair<int, int> right(settings.rButtonWndType(), settings.rButtonSubType());
    // A left or right batch does nothing when that side's type is 0, while a random batch always
    // goes ahead.
    if ((source == AddSource::Left && left.first == 0) || (source == AddSource::Right && right.first == 0))
        return;
    AddBatch(
        count,
        [&] {
            if (source == AddSource::Left)
                return left;
            if (source == AddSource::Right)
                return right;
            return RandomAddPairs()[static_cast<size_t>(Rand::rand() % 11)];
        },
        false);
}

// ------------------------------------------------------------------ windows

void CSheetCommands::CloseCurrentWindow() { CloseWindowAsked(Current()); }

void CSheetCommands::CloseWindowAsked(CBaseWnd* wnd)
{
    if (!wnd)
        return;
    // Shift is read both from Qt's modifiers and from the key state; either one skips the
    // question.
    const bool shift = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) || GetKeyState(VK_SHIFT) < 0;
    if (!shift) {
        // The question is about the window; it closes with the window.
        const CLoopOwnerWatch alive(wnd);
        const int answer = MessageBox(wnd, CloseWindowQuestion(wnd->GetWndType(), wnd->GetWndKind(), wnd->GetTitleText()),
                                      QStringLiteral("Close Window"), MB_OKCANCEL | MB_ICONQUESTION);
        // Cancel, or the window going away while the box was open, leaves the window as it is.
        if (answer != IDOK || !alive)
            return;
    }
    m_view.Canvas().CloseWindow(wnd);
}

void CSheetCommands::MapCommands()
{
    // Each add button maps to one fixed type/kind pair; the pair is copied into its lambda, so the
    // lambda does not refer to this local array.
    const struct {
        unsigned id;
        int type, kind;
    } adds[] = {{ID_BUTTON_ADDCOUNTUP, 7, 1},        {ID_BUTTON_ADDCOUNTDOWN, 7, 2}, {ID_BUTTON_ADDALARM, 7, 3},
                {ID_BUTTON_ADDCOUNTER, 6, 4},        {ID_BUTTON_ADDMOLARITY, 1, 0},  {ID_BUTTON_ADDDILUTION, 2, 0},
                {ID_BUTTON_ADDSERIALDILUTION, 3, 0}, {ID_BUTTON_ADDCONVERTER, 5, 0}, {ID_BUTTON_ADDFWCALC, 8, 0}};
    for (const auto& a : adds) {
        const int type = a.type, kind = a.kind;
        MapCommand(a.id, [this, type, kind] { AddOne(type, kind); });
    }
    MapCommand(ID_BUTTON_ADDLEFT, [this] { AddFromEdit(true); });
    MapCommand(ID_BUTTON_ADDRIGHT, [this] { AddFromEdit(false); });
    // Preset batch sizes of 10 and 100, none with a progress dialog.
    MapCommand(ID_ADD_RANDOM_10, [this] { AddMany(10, AddSource::Random); });
    MapCommand(ID_ADD_RANDOM_100, [this] { AddMany(100, AddSource::Random); });
    MapCommand(ID_ADD_LEFT_10, [this] { AddMany(10, AddSource::Left); });
    MapCommand(ID_ADD_LEFT_100, [this] { AddMany(100, AddSource::Left); });
    MapCommand(ID_ADD_RIGHT_10, [this] { AddMany(10, AddSource::Right); });
    MapCommand(ID_ADD_RIGHT_100, [this] { AddMany(100, AddSource::Right); });

    // The current timer.
    MapCommand(ID_BUTTON_PLAY, [this] {
        // Each current-timer command first checks the matching state, so it does nothing on a
        // non-timer window or in the wrong state; nullptr means no shared instant.
        if (ITimerControl* t = CurrentTimer(); t && t->CanPlay())
            t->Play(nullptr);
    });
    MapCommand(ID_BUTTON_PAUSE, [this] {
        if (ITimerControl* t = CurrentTimer(); t && t->CanPause())
            t->Pause(nullptr);
    });
    MapCommand(ID_BUTTON_STOP, [this] {
        if (ITimerControl* t = CurrentTimer(); t && t->CanReset())
            t->Reset(true);
    });
    MapCommand(ID_BUTTON_ENDALERT, [this] {
        if (ITimerControl* t = CurrentTimer(); t && t->IsAlerted())
            t->EndAlert();
    });
    MapCommand(ID_CHECK_SHOWMS, [this] {
        if (ITimerControl* t = CurrentTimer())
            t->SetShowMilliseconds(!t->ShowsMilliseconds());
    });
    MapCommand(ID_TIMER_SLIDER, [this] {
        CMainFrame* frame = GetMainFrame();
        // Only a count-down timer takes the slider; it gets the frame's progress fraction and
        // whether any timer slider is pressed.
        if (ITimerControl* t = CurrentTimer(); frame && t && t->GetTimerKind() == WK_COUNT_DOWN)
            t->SetSliderPosition(frame->GetTimerProgress().fraction, CTimerSliderWnd::IsAnyPressed());
    });

    // All timers, in arrangement order.
    MapCommand(ID_BUTTON_PLAYALL, [this] {
        // All timers receive the same instant, so they start or pause together; each is still
        // checked with CanPlay or CanPause.
        const CMsTime now = CMsTime::Now();
        ForEachTimer([&](ITimerControl* t) {
            if (t->CanPlay())
                t->Play(&now);
        });
    });
    MapCommand(ID_BUTTON_PAUSEALL, [this] {
        const CMsTime now = CMsTime::Now();
        ForEachTimer([&](ITimerControl* t) {
            if (t->CanPause())
                t->Pause(&now);
        });
    });
    MapCommand(ID_BUTTON_STOPALL, [this] {
        // Each timer's buttons follow its reset, so that it can be played again.
        ForEachTimer([](ITimerControl* t) {
            if (t->CanReset())
                t->Reset(true);
        });
    });
    MapCommand(ID_BUTTON_ENDALERTALL, [this] {
        ForEachTimer([](ITimerControl* t) {
            if (t->IsAlerted())
                t->EndAlert();
        });
    });
    MapCommand(ID_BUTTON_SHOWMSALL, [this] { ForEachTimer([](ITimerControl* t) { t->SetShowMilliseconds(true); }); });
    MapCommand(ID_BUTTON_HIDEMSALL, [this] { ForEachTimer([](ITimerControl* t) { t->SetShowMilliseconds(false); }); });
    // These two do nothing themselves; their update handlers below still set whether they are
    // enabled.
    MapCommand(ID_BUTTON_ALLTIMERS, [] {});
    MapCommand(ID_BUTTON_SORT, [] {});

    // The current window.
    MapCommand(ID_BUTTON_SHOWCURRENT, [this] {
        // Also selects the window in the list manager when there is one.
        if (CBaseWnd* w = Current()) {
            m_view.Canvas().ScrollToWindow(w, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
            if (CListMan* lists = GetListMan())
                lists->SelectWnd(w);
        }
    });
    MapCommand(ID_CLOSE_CURRENT_WINDOW, [this] { CloseCurrentWindow(); });
    MapCommand(ID_EXPAND_CURRENT_WINDOW, [this] {
        CBaseWnd* w = Current();
        // Toggles only in layout mode 1: state 2 becomes 1 and any other state becomes 2; the
        // canvas size is recomputed for that window before scrolling to it.
        if (!w || m_view.Canvas().GetLayoutMode() != 1)
            return;
        w->SetExpandState(w->GetExpandState() == 2 ? 1 : 2);
        m_view.Canvas().UpdateScrollSizes(w);
        m_view.Canvas().ScrollToWindow(w, SCROLL_ACTIVATE);
    });
    MapCommand(ID_BUTTON_REPLICATE, [this] {
        if (Current())
            m_view.ReplicateCurrent();
    });
    MapCommand(ID_BUTTON_ICONCOLOR, [this] {
        CBaseWnd* w = Current();
        if (!w)
            return;
        // The window's own colour is the fallback, so a missing ribbon element or an unchanged
        // pick returns early; the back buffer is rebuilt to show the new colour.
        const COLORREF colour = RibbonColour(ID_BUTTON_ICONCOLOR, w->GetIconColor());
        if (colour == w->GetIconColor())
            return;
        m_view.Canvas().MarkModified(MOD_COLOUR_OR_POPUP);
        w->SetIconColor(colour);
        w->RebuildBackBuffer(1);
    });
    MapCommand(ID_ICON_COLOR_ALL, [this] {
        // Falls back to the settings' default icon colour; the sheet is marked modified only when
        // at least one window changed.
        const COLORREF colour = RibbonColour(ID_BUTTON_ICONCOLOR, m_view.Settings().defaultIcon());
        bool changed = false;
        for (CBaseWnd* w : m_view.WindowsInOrder()) {
            if (!w || w->GetIconColor() == colour)
                continue;
            w->SetIconColor(colour);
            w->RebuildBackBuffer(1);
            changed = true;
        }
        if (changed)
            m_view.Canvas().MarkModified(MOD_COLOUR_OR_POPUP);
    });
    MapCommand(ID_CHECK_SHOWINPOPUP, [this] {
        CBaseWnd* w = Current();
        ITimerControl* t = AsTimer(w);
        // Membership toggles only for windows that may pop and, for timers, whose timer allows the
        // popup; the update handler applies the same test.
        if (w && w->m_bCanPop && (!t || t->MayShowInPopup()))
            m_view.TogglePoppedMembership(w);
    });
    MapCommand(ID_CHECK_DISPLAYPOPUP, [this] {
        m_view.Canvas().MarkModified(MOD_COLOUR_OR_POPUP);
        m_view.TogglePoppedWindow();
    });

    // The sheet.
    MapCommand(ID_BUTTON_LAYOUTLARGE, [this] {
        // Normal switches to large, and any other mode, large included, switches to normal.
        m_view.ChangeLayoutMode(m_view.Canvas().GetLayoutMode() == LAYOUT_NORMAL ? LAYOUT_LARGE : LAYOUT_NORMAL);
    });
    MapCommand(ID_BUTTON_BACKGROUNDCOLOR, [this] {
        // Same no-change test as the icon colour: an unchanged or missing ribbon colour leaves the
        // sheet unmodified.
        const COLORREF colour = RibbonColour(ID_BUTTON_BACKGROUNDCOLOR, m_view.Canvas().GetBackgroundColor());
        if (colour == m_view.Canvas().GetBackgroundColor())
            return;
        m_view.Canvas().MarkModified(MOD_COLOUR_OR_POPUP);
        m_view.ChangeBackgroundColor(colour);
    });
    MapCommand(ID_BUTTON_SORTASC, [this] { m_view.SortWindows(true); });
    MapCommand(ID_BUTTON_SORTDES, [this] { m_view.SortWindows(false); });
    MapCommand(ID_BUTTON_RANDOMIZE, [this] { m_view.ShuffleWindows(false); });
    MapCommand(ID_BUTTON_RANDOMIZETRACK, [this] { m_view.ShuffleWindows(true); });
    MapCommand(ID_REARRANGE, [this] { m_view.Rearrange(); });
    MapCommand(ID_BUTTON_CLEARDATA, [this] { m_view.ClearHistoryAndLaps(); });
}

void CSheetCommands::MapUpdates()
{
    // Queries the view anew on each call; e.g. the play-all update may call it twice.
    auto counts = [this] { return m_view.GetStateCounts(); };
    MapUpdate(ID_BUTTON_BACKGROUNDCOLOR, [](CCmdUI* ui) { ui->Enable(true); });
    for (unsigned id : {ID_BUTTON_ICONCOLOR, ID_BUTTON_SHOWCURRENT, ID_BUTTON_REPLICATE})
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(Current() != nullptr); });
    MapUpdate(ID_BUTTON_PLAY, [this](CCmdUI* ui) {
        ITimerControl* t = CurrentTimer();
        ui->Enable(t && t->CanPlay());
    });
    MapUpdate(ID_BUTTON_PAUSE, [this](CCmdUI* ui) {
        ITimerControl* t = CurrentTimer();
        ui->Enable(t && t->CanPause());
    });
    MapUpdate(ID_BUTTON_STOP, [this](CCmdUI* ui) {
        ITimerControl* t = CurrentTimer();
        ui->Enable(t && t->CanReset());
    });
    MapUpdate(ID_BUTTON_ENDALERT, [this](CCmdUI* ui) {
        ITimerControl* t = CurrentTimer();
        ui->Enable(t && t->IsAlerted());
    });
    // Play all is enabled while any timer is waiting or paused.
    MapUpdate(ID_BUTTON_PLAYALL, [counts](CCmdUI* ui) { ui->Enable(counts().waiting > 0 || counts().paused > 0); });
    MapUpdate(ID_BUTTON_PAUSEALL, [counts](CCmdUI* ui) { ui->Enable(counts().playing > 0); });
    // Stop all is enabled while any timer is playing, paused or ended.
    MapUpdate(ID_BUTTON_STOPALL, [counts](CCmdUI* ui) {
        const SheetStateCounts c = counts();
        ui->Enable(c.playing > 0 || c.paused > 0 || c.ended > 0);
    });
    MapUpdate(ID_BUTTON_ENDALERTALL, [counts](CCmdUI* ui) { ui->Enable(counts().alerted > 0); });
    // Enabled by any counted timer state, or else by any counter or timer window being present.
    MapUpdate(ID_BUTTON_ALLTIMERS, [this, counts](CCmdUI* ui) {
        const SheetStateCounts c = counts();
        ui->Enable(c.playing > 0 || c.paused > 0 || c.waiting > 0 || c.ended > 0 || c.alerted > 0 || HasTimers());
    });
    for (unsigned id : {ID_BUTTON_SHOWMSALL, ID_BUTTON_HIDEMSALL})
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(HasTimers()); });
    MapUpdate(ID_CHECK_SHOWMS, [this](CCmdUI* ui) {
        ITimerControl* t = CurrentTimer();
        ui->Enable(t != nullptr);
        ui->SetCheck(t && t->ShowsMilliseconds() ? 1 : 0);
    });
    MapUpdate(ID_TIMER_SLIDER, [this](CCmdUI* ui) {
        ITimerControl* t = CurrentTimer();
        ui->Enable(t && t->GetTimerKind() == WK_COUNT_DOWN);
    });
    MapUpdate(ID_BUTTON_LAYOUTLARGE,
              [this](CCmdUI* ui) { ui->SetCheck(m_view.Canvas().GetLayoutMode() == LAYOUT_LARGE ? 1 : 0); });
    MapUpdate(ID_CHECK_SHOWINPOPUP, [this](CCmdUI* ui) {
        CBaseWnd* w = Current();
        ITimerControl* t = AsTimer(w);
        const bool may = w && w->m_bCanPop && (!t || t->MayShowInPopup());
        ui->Enable(may);
        ui->SetCheck(may && m_view.IsInPoppedWindow(w) ? 1 : 0);
    });
    MapUpdate(ID_CHECK_DISPLAYPOPUP, [this](CCmdUI* ui) { ui->SetCheck(m_view.IsPoppedWindowVisible() ? 1 : 0); });
    // Sort needs more than one window, and the sort and shuffle items also need no running
    // animation; e.g. two windows during an animation leave them disabled.
    MapUpdate(ID_BUTTON_SORT, [this](CCmdUI* ui) { ui->Enable(m_view.WindowsInOrder().size() > 1); });
    for (unsigned id : {ID_BUTTON_SORTASC, ID_BUTTON_SORTDES, ID_BUTTON_RANDOMIZE, ID_BUTTON_RANDOMIZETRACK})
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(!m_view.IsAnimating() && m_view.WindowsInOrder().size() >= 2); });
    // Rearrange and colouring all windows need at least one window.
    for (unsigned id : {ID_REARRANGE, ID_ICON_COLOR_ALL})
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(!m_view.WindowsInOrder().empty()); });
}
