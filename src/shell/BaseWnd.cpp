#include "shell/BaseWnd.h"

#include "controls/CustomButton.h"
#include "controls/ListMan.h"
#include "controls/RichEditCtrl.h"
#include "core/ControlFile.h"
#include "foundation/DrawKit.h"
#include "foundation/RecentImages.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/framework/Frame.h"
#include "platform/framework/FrameFocus.h"
#include "platform/framework/SolidFill.h"
#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "shell/KestrumPane.h"
#include "shell/NotifyHub.h"
#include "shell/ToolWindowSkin.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr int kProgressTitleControl = 1106;
constexpr int kButtonTop = 10;
constexpr int kButtonHeight = 20;

CKestrumPane* SettingsPane()
{
    IToolWindowFrame* frame = GetToolWindowFrame();
    return frame ? frame->GetSettingsPane() : nullptr;
}

// What a window's background is made of: windows that agree on all of it
// have the same background.
struct BackgroundKey {
    int width;
    int height;
    bool current;
    int baseBitmap;
    int overlayBitmap;
    COLORREF tint;
    QRect shaded; // empty when not shaded
    bool operator==(const BackgroundKey&) const = default;
};

// The backgrounds made last. A sheet of windows of one kind and colour needs
// two (the current window's and the others'): each is painted once and the
// windows share it; a window that draws more on its background gets its own
// copy as it draws.
using SharedBackgrounds = CRecentImages<BackgroundKey, 8>;

SharedBackgrounds& Backgrounds()
{
    static SharedBackgrounds backgrounds;
    return backgrounds;
}

// A title field in `parent` at `place`, coloured before it is made (so that
// it is coloured once); null when it cannot be made.
std::unique_ptr<CCustomRichEditCtrl> NewTitleField(CWnd* parent, const CRect& place, int colour)
{
    auto field = std::make_unique<CCustomRichEditCtrl>();
    field->SetColours(colour, colour, FALSE);
    if (!field->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, place, parent, IDC_TITLE_FIELD))
        return nullptr;
    field->SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return field;
}

// Sets a field's text without telling its parent of a change.
void SetTextQuietly(CCustomRichEditCtrl& field, const QString& text)
{
    field.SuspendChangeNotifications(true);
    field.SetWindowText(text);
    field.SuspendChangeNotifications(false);
}

// Draws a title field's picture with the text and colour given: what a
// window shows in its field's place before its field is made. A field made
// as a window's is (hidden, at its place's size, in its colour) and never
// shown draws for every window; it is made again for another size or colour.
void DrawTitleAsItsField(QPainter& painter, const QRect& place, const QString& text, int colour)
{
    static QPointer<CWnd> holder;
    static QPointer<CCustomRichEditCtrl> stamp;
    static int stampColour = -1;
    if (!holder) {
        holder = new CWnd;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, holder.data(), &QObject::deleteLater);
    }
    if (!stamp || stamp->size() != place.size() || stampColour != colour) {
        delete stamp.data();
        // The holder owns it.
        stamp = NewTitleField(holder, CRect(0, 0, place.width(), place.height()), colour).release();
        if (!stamp)
            return;
        stampColour = colour;
    }
    SetTextQuietly(*stamp, text);
    stamp->render(&painter, place.topLeft());
}
} // namespace

CBaseWnd::CBaseWnd() : m_layout(this)
{
    RegisterToolWindowSkins();
    m_crIcon = DEFAULT_ICON_COLOUR;
    m_nSkinBaseBitmap = kSkinToolWindowBase;
    m_nSkinOverlayBitmap = kSkinToolWindowBadge;
}

CBaseWnd::~CBaseWnd()
{
    if (IsWindow())
        DestroyWindow();
}

BOOL CBaseWnd::CreateToolWindow(CWnd* parent, const CRect& rect, UINT id)
{
    return CWnd::Create(QString(), WS_CHILD | WS_CLIPCHILDREN, rect, parent, id);
}

ISheetHost* CBaseWnd::GetSheetHost() const
{
    if (m_bHostLookedUpEachTime)
        return dynamic_cast<ISheetHost*>(GetParent());
    if (!m_bHostKnown) {
        m_pHost = dynamic_cast<ISheetHost*>(GetParent());
        m_bHostKnown = true;
    }
    return m_pHost;
}

bool CBaseWnd::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
        m_bHostKnown = false;
        m_pHost = nullptr;
        break;
    case QEvent::Enter:
    case QEvent::DragEnter:
        // The pointer may go on into the title: the field is there for it.
        MakeTitleField();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (ForwardToTitleField(static_cast<QMouseEvent*>(e)))
            return true;
        break;
    default: break;
    }
    return CWnd::event(e);
}

bool CBaseWnd::ForwardToTitleField(QMouseEvent* e)
{
    // A press in the title's place before the field was made (the pointer
    // came without moving there first) goes to the field made for it, and
    // so do the moves and the release that follow it.
    const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
    if (press && !m_pTitleField && m_rcTitle.PtInRect(CPoint(e->position().toPoint())) && MakeTitleField()) {
        m_bTitlePressForwarded = true;
        if (QLineEdit* edit = m_pTitleField->GetLineEdit())
            edit->setFocus(Qt::MouseFocusReason);
    }
    if (!m_bTitlePressForwarded || !m_pTitleField)
        return false;
    if (e->type() == QEvent::MouseButtonRelease)
        m_bTitlePressForwarded = false;
    QLineEdit* edit = m_pTitleField->GetLineEdit();
    if (!edit)
        return false;
    const QPointF at = edit->mapFrom(this, e->position());
    QMouseEvent forwarded(e->type(), at, e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                          e->modifiers(), e->pointingDevice());
    QCoreApplication::sendEvent(edit, &forwarded);
    return true;
}

IListedSheet* CBaseWnd::ListedSheet() { return GetSheetHost(); }

// --- Creation and destruction -------------------------------------------------------------

int CBaseWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_bHostLookedUpEachTime = false;
    m_bHostKnown = false;
    // On a sheet the window paints all of its place itself (the sheet's
    // colour where its controls leave it showing, as the sheet would): the
    // sheet paints nothing under it, and a window slid along keeps its pixels.
    if (SolidFill(parentWidget()).isValid())
        setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_nFullWidth == 0 && cs)
        m_nFullWidth = cs->rect.Width();
    m_menu.SetTarget(this);

    // A window made before the main window's first picture (a sheet opened
    // at the start) shows its title as its field would and makes the field
    // once that picture is on the screen, or as soon as anything needs it
    // (a click, the keyboard, a screen reader, a caller of GetTitleField).
    auto* frame = dynamic_cast<CMDIFrameWnd*>(GetTopLevelParent());
    if (frame && !frame->IsFirstPaintDone())
        frame->AfterFirstPaint([guard = QPointer<CBaseWnd>(this)] {
            if (guard)
                guard->MakeTitleField();
        });
    else if (!MakeTitleField())
        return -1;

    struct ButtonSpec {
        std::unique_ptr<CCustomButton>& button;
        const char* text;
        UINT id;
        int image;
    };
    const ButtonSpec specs[] = {
        {m_pCloseButton, "Close (Ctrl+W)", ID_CLOSE_WINDOW, kImageClose},
        {m_pExpandButton, "Expand (Ctrl+E)", ID_EXPAND_CONTRACT, kImageExpand},
        {m_pContractButton, "Contract (Ctrl+E)", ID_EXPAND_CONTRACT, kImageContract},
    };
    for (const ButtonSpec& spec : specs) {
        spec.button = std::make_unique<CCustomButton>();
        if (!spec.button->Create(QString::fromLatin1(spec.text), this, spec.id, spec.image))
            return -1;
        spec.button->installEventFilter(this);
    }
    m_pCloseButton->ShowWindow(SW_SHOWNOACTIVATE);

    m_focusOrder.SetOwner(this);
    AddToWindowList();
    m_nExpandState = EXPAND_NONE;
    return 0;
}

void CBaseWnd::OnDestroy()
{
    ISheetHost* host = GetSheetHost();
    if (m_bInPopup && host)
        host->RemoveFromPoppedWindow(this);
    IToolWindowFrame* frame = GetToolWindowFrame();
    if (frame && frame->GetCurrentWindow() == this) {
        // The frame clears this window, empties its active-window pane,
        // drops the list selection and the taskbar progress, and forgets it.
        frame->SetCurrentWindow(nullptr);
        ClearCurrent();
        if (CListMan* man = GetListMan())
            man->SelectWnd(nullptr);
    }
    if (host && host->GetCurrentWindow() == this)
        host->SetCurrentWindow(nullptr);
    if (host && host->GetPendingScrollTarget() == this)
        host->SetPendingScrollTarget(nullptr);
    RemoveFromWindowList();
    if (m_nHighlightTimer) {
        KillTimer(m_nHighlightTimer);
        m_nHighlightTimer = 0;
    }
    if (CNotifyHub* hub = GetAppHub())
        hub->Broadcast(APP_EVENT_WINDOW_CLOSED, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
    CWnd::OnDestroy();
}

void CBaseWnd::AddToWindowList()
{
    CListMan* man = GetListMan();
    if (!man || m_bListed)
        return;
    if (CListContainer* container = man->GetContainer(this)) {
        container->AddWnd(this);
        m_bListed = m_nRowIndex >= 0;
    }
}

void CBaseWnd::RemoveFromWindowList()
{
    CListMan* man = GetListMan();
    if (man && m_bListed) {
        if (CListContainer* container = man->GetContainer(this))
            container->RemoveWnd(this);
    }
    m_bListed = false;
    m_nRowIndex = -1;
}

// --- Title ---------------------------------------------------------------------------------

bool CBaseWnd::MakeTitleField()
{
    if (m_pTitleField)
        return true;
    if (!IsWindow() || m_bMakingTitleField)
        return false;
    m_bMakingTitleField = true;
    auto field = NewTitleField(this, m_rcTitle.IsRectEmpty() ? CRect(43, 10, 100, 30) : m_rcTitle,
                               m_bCurrent ? kTitleColourCurrent : kTitleColourIdle);
    m_bMakingTitleField = false;
    if (!field)
        return false;
    m_pTitleField = std::move(field);
    SetFieldName(m_pTitleField.get(), QStringLiteral("Title"));
    SetTextQuietly(*m_pTitleField, m_strTitle);
    // First of the window's controls wherever they are listed (its children,
    // the keyboard's order, the focus chain), as when made with the window.
    m_pTitleField->lower();
    m_focusOrder.AddFirst(m_pTitleField.get());
    return true;
}

CCustomRichEditCtrl* CBaseWnd::GetTitleField() const
{
    const_cast<CBaseWnd*>(this)->MakeTitleField();
    return m_pTitleField.get();
}

CTabOrderList& CBaseWnd::FocusOrder()
{
    MakeTitleField();
    return m_focusOrder;
}

void CBaseWnd::SetTitleText(const QString& text, int quiet)
{
    if (!m_pTitleField || !m_pTitleField->IsWindow()) {
        const bool changed = text != m_strTitle;
        m_strTitle = text;
        if (!IsWindow())
            return;
        // The title the window shows in its field's place; a field would
        // tell of a new text as a change.
        if (changed) {
            InvalidateRect(&m_rcTitle);
            if (!quiet)
                OnTitleChanged();
        }
        NotifyAccessibleNameChanged(this);
        RepaintPopup();
        return;
    }
    if (quiet)
        SetTextQuietly(*m_pTitleField, text);
    else
        m_pTitleField->SetWindowText(text);
    m_strTitle = text;
    NotifyAccessibleNameChanged(this);
    RepaintPopup();
}

QString CBaseWnd::AccessibleName() const
{
    const QString title = GetTitleText().trimmed();
    return title.isEmpty() ? m_strCaption : title;
}

QString CBaseWnd::GetTitleText() const
{
    if (m_pTitleField && m_pTitleField->IsWindow())
        return m_pTitleField->GetWindowText();
    return m_strTitle;
}

void CBaseWnd::OnTitleChanged()
{
    m_strTitle = GetTitleText();
    ISheetHost* host = GetSheetHost();
    if (!m_bQuiet && host)
        host->MarkModified(MOD_TITLE_EDITED);
    IToolWindowFrame* frame = GetToolWindowFrame();
    if (frame && frame->GetCurrentWindow() == this)
        frame->SetActiveWindowPane(m_strTitle);
    if (CListMan* man = GetListMan())
        man->UpdateWndTitle(this);
    NotifyAccessibleNameChanged(this);
    RepaintPopup();
}

void CBaseWnd::RepaintPopup()
{
    if (m_pPopChild)
        m_pPopChild->RepaintMirror();
}

// --- Layout and expand state ------------------------------------------------------------------

void CBaseWnd::SetExpandState(int state)
{
    m_nExpandState = state == EXPAND_COMPACT ? EXPAND_COMPACT : EXPAND_FULL;
    m_layout.ApplyWindowHeight(m_nExpandState);
    m_rcContent = m_layout.GetContentRect(m_nExpandState);
    LayoutControls(1);
}

void CBaseWnd::LayoutControls(int redraw)
{
    if (!IsWindow())
        return;
    const int width = GetClientRect().Width();
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    m_pCloseButton->SetWindowPos(nullptr, width - 60, kButtonTop, 50, kButtonHeight, flags);
    ISheetHost* host = GetSheetHost();
    const int mode = host ? host->GetLayoutMode() : LAYOUT_NORMAL;
    int titleLeft = 10;
    if (mode == LAYOUT_NORMAL) {
        m_pExpandButton->SetWindowPos(nullptr, 10, kButtonTop, 23, kButtonHeight, flags);
        m_pContractButton->SetWindowPos(nullptr, 10, kButtonTop, 23, kButtonHeight, flags);
        m_pExpandButton->ShowWindow(m_nExpandState == EXPAND_COMPACT ? SW_SHOWNOACTIVATE : SW_HIDE);
        m_pContractButton->ShowWindow(m_nExpandState == EXPAND_FULL ? SW_SHOWNOACTIVATE : SW_HIDE);
        titleLeft = 43;
    } else {
        m_pExpandButton->ShowWindow(SW_HIDE);
        m_pContractButton->ShowWindow(SW_HIDE);
    }
    const CRect title(titleLeft, kButtonTop, titleLeft + std::max(0, width - 69 - titleLeft),
                      kButtonTop + kButtonHeight);
    if (m_pTitleField) {
        m_pTitleField->SetWindowPos(nullptr, title.left, title.top, title.Width(), title.Height(), flags);
    } else if (title != m_rcTitle) {
        InvalidateRect(&m_rcTitle);
        InvalidateRect(&title);
    }
    m_rcTitle = title;
    if (redraw) {
        RebuildBackBuffer(1);
        Invalidate();
    }
}

void CBaseWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_nExpandState != EXPAND_NONE)
        m_rcContent = m_layout.GetContentRect(m_nExpandState);
    if (cx != m_nBufferWidth || cy != m_nBufferHeight)
        RebuildBackBuffer(0);
}

void CBaseWnd::PlaceControl(CWnd* control, const CRect* rect, int row, UINT flags, int state)
{
    if (!control)
        return;
    CRect r;
    if (rect)
        r = *rect;
    else
        r = CRect(m_rcContent.right + 9, m_rcContent.top + row * 23, m_rcContent.right + 59,
                  m_rcContent.top + row * 23 + 20);
    flags |= SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;
    if (control->IsWindowVisible())
        flags &= ~SWP_SHOWWINDOW;
    control->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), flags);
    if (auto* button = dynamic_cast<CCustomButton*>(control)) {
        button->SetState(state);
        if (state == CCustomButton::Disabled && !button->IsWindowVisible() && CWnd::GetCapture() == button)
            ReleaseCapture();
    }
}

// --- Buffers and painting -----------------------------------------------------------------------

int CBaseWnd::RebuildBackBuffer(int redraw)
{
    if (!IsWindow())
        return 0;
    const CRect client = GetClientRect();
    m_nBufferWidth = client.Width();
    m_nBufferHeight = client.Height();
    m_bFrameStale = true;
    if (!isVisible() && !m_bComposing) {
        // Nothing shows the window (a sheet loading before its frame is
        // shown, a sheet in a hidden tab): the buffer is made when the frame
        // is next composed, not at every resize and layout until then.
        m_imgBack = QImage();
        return 1;
    }
    const BackgroundKey key{m_nBufferWidth,       m_nBufferHeight, m_bCurrent != 0,
                            m_nSkinBaseBitmap,    m_nSkinOverlayBitmap,
                            m_crIcon,             m_bShade ? m_rcContent.ToQRect() : QRect()};
    m_imgBack = Backgrounds().Get(key, [&] {
        QImage image(std::max(1, key.width), std::max(1, key.height), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        DrawSkinBackground(painter, this, key.current, key.baseBitmap, key.overlayBitmap, key.tint, false, 0, 0,
                           false);
        if (m_bShade)
            DrawShade(painter, 200, m_rcContent.left, m_rcContent.top, m_rcContent.right, m_rcContent.bottom);
        return image;
    });
    // A frame of its own keeps its memory while its size stands: it is
    // composed whole. Otherwise the frame is the background. A frame being
    // composed now gets its memory there, unless it shares a like window's.
    if (!DrawsOnFrame())
        m_imgFrame = m_imgBack;
    else if (!m_bComposing && m_imgFrame.size() != m_imgBack.size())
        m_imgFrame = QImage(m_imgBack.size(), QImage::Format_RGB32);
    if (redraw)
        RepaintWhole();
    return 1;
}

void CBaseWnd::RepaintWhole()
{
    m_bRepaint = 1;
    Invalidate();
}

void CBaseWnd::ComposeFrame(const CSize* size)
{
    if (m_imgBack.isNull()) {
        m_bComposing = true;
        RebuildBackBuffer(0);
        m_bComposing = false;
    }
    if (m_imgBack.isNull())
        return;
    const bool highlighted = m_nHighlightAlpha != 0 && !m_imgOverlay.isNull();
    if (!highlighted && !DrawsOnFrame()) {
        // Nothing differs from the background: the frame shares its picture.
        m_imgFrame = m_imgBack;
        return;
    }
    // A frame that was the background (or of another size) gets memory of
    // its own, the background whole in it; then what is composed now.
    const bool fresh = m_imgFrame.size() != m_imgBack.size() || m_imgFrame.constBits() == m_imgBack.constBits();
    if (fresh)
        m_imgFrame = QImage(m_imgBack.size(), QImage::Format_RGB32);
    const QSize area = size && !fresh ? QSize(size->cx, size->cy) : m_imgBack.size();
    {
        QPainter painter(&m_imgFrame);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (!m_composeRegion.isEmpty() && !fresh)
            painter.setClipRegion(m_composeRegion);
        painter.drawImage(QPoint(0, 0), m_imgBack, QRect(QPoint(0, 0), area));
    }
    DrawHighlight();
}

void CBaseWnd::DrawHighlight()
{
    if (m_nHighlightAlpha == 0 || m_imgOverlay.isNull() || m_imgFrame.isNull())
        return;
    const CRect content = m_layout.GetContentRect(m_nExpandState == EXPAND_NONE ? EXPAND_FULL : m_nExpandState);
    QPainter painter(&m_imgFrame);
    if (!m_composeRegion.isEmpty())
        painter.setClipRegion(m_composeRegion);
    painter.setOpacity(m_nHighlightAlpha / 255.0);
    painter.drawImage(QRect(content.left, content.top, content.Width(), content.Height()), m_imgOverlay,
                      QRect(0, 0, content.Width(), content.Height()));
}

// The children that paint themselves in their own place: the window's
// frame is not drawn under them.
static bool PaintsOwnPlace(const QObject* object)
{
    const auto* child = qobject_cast<const CWnd*>(object);
    return child && child->isVisible() && !dynamic_cast<const CCustomButton*>(child);
}

void CBaseWnd::ExcludeChildrenFromClip(CDC* dc)
{
    if (!dc)
        return;
    for (QObject* object : children()) {
        if (!PaintsOwnPlace(object))
            continue;
        const QRect r = static_cast<const CWnd*>(object)->geometry();
        dc->ExcludeClipRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
}

void CBaseWnd::OnPaint()
{
    CPaintDC dc(this);
    // Where a control does not cover all of its place, the sheet shows.
    if (const QColor sheet = SolidFill(parentWidget()); sheet.isValid() && testAttribute(Qt::WA_OpaquePaintEvent))
        for (QObject* object : children())
            if (PaintsOwnPlace(object))
                dc.FillSolidRect(CRect(static_cast<const CWnd*>(object)->geometry()), FromQColor(sheet));
    ExcludeChildrenFromClip(&dc);
    // What changed was invalidated and is composed again; a paint that
    // only shows the window where it now stands copies the frame as it is.
    // So does a paint asked for before the frame was last composed: a window
    // sliding into sight shows there what it held when it was composed
    // (out of sight, the place it asked to paint waits for it to show).
    const quint64 invalidations = InvalidationCount();
    const bool changed = IsPaintAsked() && invalidations != m_nComposedAt;
    const bool whole = m_bFrameStale || m_imgFrame.isNull() || m_imgFrame.size() != size();
    if (whole || changed) {
        // Only what the window asked to paint changed (a timer's tick):
        // that part of the frame is composed, what is painted now and what
        // waits to be.
        if (!whole && ComposesInPart())
            m_composeRegion = PaintRegion() + InvalidRegion();
        ComposeFrame(nullptr);
        m_composeRegion = QRegion();
        m_bFrameStale = false;
        m_nComposedAt = invalidations;
    }
    if (m_imgFrame.isNull())
        return;
    CRect clip;
    dc.GetClipBox(&clip);
    if (QPainter* painter = dc.GetPainter()) {
        painter->drawImage(QPoint(clip.left, clip.top), m_imgFrame,
                           QRect(clip.left, clip.top, clip.Width(), clip.Height()));
        if (!m_pTitleField && !m_rcTitle.IsRectEmpty() && QRect(clip.ToQRect()).intersects(m_rcTitle.ToQRect()))
            DrawTitleAsItsField(*painter, m_rcTitle.ToQRect(), m_strTitle,
                                m_bCurrent ? kTitleColourCurrent : kTitleColourIdle);
    }
}

// --- Highlight -------------------------------------------------------------------------------------

void CBaseWnd::StartHighlight()
{
    m_nHighlightAlpha = 255;
    m_bFrameStale = true;
    if (m_nHighlightTimer)
        return;
    if (m_imgOverlay.isNull()) {
        m_layout.m_rect = CWndLayout::ContentRect(EXPAND_FULL, GetClientRect().Width());
        const CRect& r = m_layout.m_rect;
        m_imgOverlay = QImage(std::max(1, r.Width()), std::max(1, r.Height()), QImage::Format_RGB32);
        m_imgOverlay.fill(QColor(200, 255, 200));
    }
    m_nHighlightTimer = SetTimer(kHighlightTimer, kHighlightPeriodMs);
}

void CBaseWnd::OnTimer(UINT_PTR id)
{
    if (id != kHighlightTimer) {
        CWnd::OnTimer(id);
        return;
    }
    m_nHighlightAlpha -= kHighlightStep;
    m_bFrameStale = true;
    if (m_nHighlightAlpha < 0) {
        m_nHighlightAlpha = 0;
        KillTimer(kHighlightTimer);
        m_nHighlightTimer = 0;
        m_imgOverlay = QImage();
    }
    RepaintWhole();
    RepaintPopup();
}

// --- Current window -----------------------------------------------------------------------------------

int CBaseWnd::Activate(int focusFirst)
{
    ISheetHost* host = GetSheetHost();
    if (host)
        host->SetPendingScrollTarget(nullptr);
    // A window of a sheet behind the one in front (an animation that ended
    // after the user went to another sheet, a copy made into it) becomes
    // current in its own sheet only; it takes the panes, the status bar and
    // the focus when its sheet comes forward.
    if (host && !host->IsFrontSheet()) {
        host->SetCurrentWindow(this);
        return TRUE;
    }
    CWnd* focus = CWnd::GetFocus();
    IToolWindowFrame* frame = GetToolWindowFrame();
    const bool foreground = frame ? frame->IsForeground() : true;
    MakeTitleField();
    if (focus != this && !(focus && IsChild(focus)) && foreground) {
        QWidget* next = m_focusOrder.MoveFocus(true, false);
        if (!focusFirst || !next || next == m_pTitleField.get() ||
            (m_pTitleField && next == static_cast<QWidget*>(m_pTitleField->GetLineEdit())))
            SetFocus();
        else if (m_focusOrder.IsEnabled())
            FocusControlSelectAll(next);
    } else if (!foreground && !m_bCurrent && isVisible()) {
        // The main window is not active (a dialog that came up while this
        // window was made has just closed, or another window is in front)
        // and this window becomes current. When the focus the main window
        // gives out once it is active again lies in another tool window,
        // that window would become current again: the focus goes to this
        // window instead, without activating anything now.
        CBaseWnd* other = nullptr;
        for (QWidget* w = window()->focusWidget(); w && !other; w = w->parentWidget())
            other = dynamic_cast<CBaseWnd*>(w);
        if (other && other != this) {
            QWidget* next = focusFirst && m_focusOrder.IsEnabled() ? m_focusOrder.MoveFocus(true, false) : nullptr;
            if (!next || next == m_pTitleField.get() ||
                (m_pTitleField && next == static_cast<QWidget*>(m_pTitleField->GetLineEdit())))
                next = this;
            next->setFocus(Qt::OtherFocusReason);
        }
    }
    MakeCurrent();
    RepaintWhole();
    return TRUE;
}

int CBaseWnd::MakeCurrent()
{
    IToolWindowFrame* frame = GetToolWindowFrame();
    CKestrumPane* pane = SettingsPane();
    const int barId = GetSettingsBarId();
    CBarBaseWnd* bar = pane ? pane->FindBar(barId) : nullptr;
    if (bar)
        bar->m_bLayoutSuppressed = 1;
    if (frame)
        frame->SetCurrentWindow(this);
    if (pane)
        pane->ShowBar(barId);
    SetWindowPos(wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (m_bCurrent) {
        if (bar)
            bar->m_bLayoutSuppressed = 0;
        return 0;
    }
    if (!bar || bar->GetTargetWnd() != this) {
        ShowSettingsBar(1);
        // A panel of the bar can show a dialog (a data file that cannot be
        // read) under which the user makes another window current, from a
        // timer's question: that window stays the current one.
        if (frame && frame->GetCurrentWindow() != this) {
            if (bar)
                bar->m_bLayoutSuppressed = 0;
            return 0;
        }
    }
    m_bCurrent = 1;
    if (MakeTitleField())
        m_pTitleField->SetColours(kTitleColourCurrent, kTitleColourCurrent, TRUE);
    if (ISheetHost* host = GetSheetHost())
        host->SetCurrentWindow(this);
    if (CListMan* man = GetListMan())
        man->SelectWnd(this);
    RepaintPopup();
    RebuildBackBuffer(1);
    if (bar) {
        bar->m_bLayoutSuppressed = 0;
        bar->SendMessage(WM_PANEL_LAYOUT_CHANGED);
    }
    return 1;
}

int CBaseWnd::ClearCurrent()
{
    if (!m_bCurrent)
        return 0;
    m_bCurrent = 0;
    if (m_pTitleField)
        m_pTitleField->SetColours(kTitleColourIdle, kTitleColourIdle, TRUE);
    else
        InvalidateRect(&m_rcTitle);
    ISheetHost* host = GetSheetHost();
    if (host && m_nExpandState == EXPAND_FULL && host->GetLayoutMode() == LAYOUT_NORMAL)
        SetExpandState(EXPAND_COMPACT);
    else
        RebuildBackBuffer(1);
    RepaintPopup();
    Invalidate();
    return 1;
}

int CBaseWnd::ShowSettingsBar(int force)
{
    ISheetHost* host = GetSheetHost();
    if (host && host->IsLoading())
        return 0;
    if (IToolWindowFrame* frame = GetToolWindowFrame())
        frame->SetCurrentWindow(this);
    CKestrumPane* pane = SettingsPane();
    CBarBaseWnd* bar = pane ? pane->FindBar(GetSettingsBarId()) : nullptr;
    if (!bar)
        return 0;
    if (!force && bar->GetTargetWnd() == this)
        return 0;
    bar->SetTargetWnd(this);
    return 1;
}

// --- Type, kind, colour, popup, list row ------------------------------------------------------------------

int CBaseWnd::SetTypeAndKind(int type, int kind)
{
    if (type == m_nWndType && kind == m_nWndKind)
        return 1;
    const bool hadType = m_nWndType != 0;
    if (hadType)
        RemoveFromWindowList();
    m_nWndType = type;
    m_nWndKind = kind;
    UpdatePopupLabels();
    if (hadType && IsWindow()) {
        AddToWindowList();
        if (CListMan* man = GetListMan())
            man->SelectWnd(m_bCurrent ? this : nullptr);
    }
    CKestrumListEntry& row = m_listRows[0];
    const int cells = ListCellCountFor(type, kind);
    if (cells > 0) {
        row.m_cells.assign(static_cast<size_t>(cells), QString());
        RebuildBackBuffer(1);
        return 1;
    }
    row.m_cells.assign(10, QString());
    return 0;
}

void CBaseWnd::SetIconColor(COLORREF colour)
{
    if (colour == m_crIcon)
        return;
    m_crIcon = colour;
    std::fill(std::begin(m_displayCache), std::end(m_displayCache), 0u);
    RefreshListEntry();
    if (CListMan* man = GetListMan())
        if (IHistoryPane* history = man->GetHistoryPane())
            history->RefreshWindowEntries(this);
    // The skin is tinted with the icon colour: the background follows it.
    RebuildBackBuffer(0);
    Invalidate(FALSE);
    RepaintPopup();
}

void CBaseWnd::SetPopChild(IPopupMirror* mirror)
{
    if (!m_bQuiet)
        if (ISheetHost* host = GetSheetHost())
            host->MarkModified(MOD_COLOUR_OR_POPUP);
    m_pPopChild = mirror;
    m_bInPopup = mirror ? 1 : 0;
    UpdatePopupLabels();
    if (m_bInPopup)
        m_pPopChild->SetMirrorTexts(m_popupTexts, m_dPopupProgress);
}

void CBaseWnd::RefreshListEntry()
{
    CKestrumListEntry& row = ListRow();
    row.m_strTitle = GetTitleText();
    row.m_crBox = m_crIcon;
    FillListCells(row);
    if (CListMan* man = GetListMan())
        man->UpdateWndRow(this, row);
}

// --- Mouse -------------------------------------------------------------------------------------------------------

void CBaseWnd::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    if (IToolWindowFrame* frame = GetToolWindowFrame())
        frame->HideTrackingToolTip();
    Activate(1);
    ISheetHost* host = GetSheetHost();
    if (host)
        host->UpdateDropMarker(this);
    SetCapture();
    m_bHeld = 1;
    m_bDragArmed = 1;
    m_bMoved = 0;
    m_ptPress = point;
    if (host)
        GetParent()->SendMessage(WM_SHEETWND_DRAG_BEGIN, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)), SHEET_DRAG_PRESS);
}

void CBaseWnd::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    if (!m_bDragArmed || CWnd::GetCapture() != this)
        return;
    m_bMoved = 1;
    if (point == m_ptPress)
        return;
    const QPoint pos = this->pos();
    SetWindowPos(wndTop, pos.x() + point.x - m_ptPress.x, pos.y() + point.y - m_ptPress.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
    if (GetSheetHost())
        GetParent()->SendMessage(WM_SHEETWND_DRAG_BEGIN, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)), SHEET_DRAG_MOVE);
}

void CBaseWnd::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
}

void CBaseWnd::OnRButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
}

void CBaseWnd::OnCaptureChanged(CWnd* newCapture)
{
    (void)newCapture;
    m_bHeld = 0;
    const bool click = m_bDragArmed && !m_bMoved;
    const bool wasArmed = m_bDragArmed != 0;
    m_bMoved = 0;
    m_bDragArmed = 0;
    if (click)
        OnClick();
    if (wasArmed && GetSheetHost())
        GetParent()->SendMessage(WM_SHEETWND_DRAG_END, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)), SHEET_DRAG_MOVE);
}

void CBaseWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    if (ISheetHost* host = GetSheetHost()) {
        host->BringSheetToFront();
        host->ScrollToWindow(this, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
    }
}

void CBaseWnd::OnRButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    Activate(1);
    CPoint screen = point;
    ClientToScreen(&screen);
    if (!m_menu.Show(this, &screen, nullptr))
        return; // the window was closed while its menu was up
}

void CBaseWnd::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    if (ISheetHost* host = GetSheetHost())
        if (host->GetPendingScrollTarget() == this)
            host->SetPendingScrollTarget(nullptr);
}

// --- Commands and messages ---------------------------------------------------------------------------------------------

BOOL CBaseWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_TITLE_FIELD) {
        if (code == EN_CHANGE)
            OnTitleChanged();
        return TRUE;
    }
    ISheetHost* host = GetSheetHost();
    switch (id) {
    case ID_EXPAND_CONTRACT:
        if (host && host->GetLayoutMode() == LAYOUT_NORMAL) {
            SetExpandState(m_nExpandState == EXPAND_COMPACT ? EXPAND_FULL : EXPAND_COMPACT);
            host->RecalcScrollRangeFor(this);
            host->ScrollToWindow(this, SCROLL_ACTIVATE);
        }
        return TRUE;
    case ID_CLOSE_WINDOW:
        // The view destroys the window; never inside this handler.
        PostMessage(WM_BASEWND_CLOSE_REQUEST);
        return TRUE;
    case ID_GO_TO_WINDOW:
        if (host) {
            host->BringSheetToFront();
            host->ScrollToWindow(this, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
        }
        return TRUE;
    case ID_SHOW_IN_POPUP:
        if (m_bCanPop && host) {
            if (m_bInPopup) {
                host->RemoveFromPoppedWindow(this);
            } else {
                host->AddToPoppedWindow(this, true, -1);
                host->ShowPoppedWindow();
            }
        }
        return TRUE;
    default: break;
    }
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CBaseWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DESTROY:
        // From here on the parent may be part way through its own end.
        m_bHostLookedUpEachTime = true;
        m_bHostKnown = false;
        m_pHost = nullptr;
        break;
    case WM_SHEETWND_REFRESH: Activate(1); return 0;
    case WM_BASEWND_CLOSE_REQUEST:
        if (ISheetHost* host = GetSheetHost())
            host->CloseWindowAsked(this); // may delete this window: nothing may follow
        return 0;
    case WM_HELPHITTEST: return GetHelpId() + 0x10000;
    case WM_COMMANDHELP: return 0;
    default: break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CBaseWnd::PreTranslateMessage(MSG* msg)
{
    // FocusOrder makes the title field, the first stop, when it is not made.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && FocusOrder().IsEnabled() &&
        GetKeyState(VK_CONTROL) >= 0) {
        const bool back = GetKeyState(VK_SHIFT) < 0;
        // Past its last control the keyboard goes on to the next window or pane.
        if (m_focusOrder.AtEnd(!back) && FocusNeighbour(!back))
            return TRUE;
        if (m_focusOrder.MoveFocus(!back, true))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

bool CBaseWnd::FocusNeighbour(bool forward)
{
    // The main window's round: the next tool window of the sheet, the panes,
    // the ribbon and round again.
    auto* frame = dynamic_cast<CMDIFrameWnd*>(GetTopLevelParent());
    if (!frame)
        return false;
    FrameFocus::MoveInRing(frame, forward);
    return true;
}

QString CBaseWnd::ButtonToolTip(const CWnd* button) const
{
    if (!button || dynamic_cast<const CCustomRadioButton*>(button))
        return QString();
    QString text = button->GetWindowText();
    if (!m_bCurrent) {
        const int paren = text.lastIndexOf(QLatin1Char('('));
        if (paren > 0)
            text.truncate(paren - 1);
    }
    return text;
}

bool CBaseWnd::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        if (auto* button = qobject_cast<CCustomButton*>(watched)) {
            const QString tip = ButtonToolTip(button);
            auto* help = static_cast<QHelpEvent*>(e);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, button);
            return true;
        }
    }
    return CWnd::eventFilter(watched, e);
}

// --- Records ------------------------------------------------------------------------------------------------------------

bool CBaseWnd::SaveRecords(CControlFile& file, QString* error)
{
    ISheetHost* host = GetSheetHost();
    const bool replicating = host && host->IsReplicating();
    int32_t type = m_nWndType, kind = m_nWndKind, version = 1;
    const QString title = GetTitleText();
    if (!file.AddData(&type, CF_TYPE_INT, REC_TYPE) || !file.AddData(&kind, CF_TYPE_INT, REC_KIND) ||
        !file.AddData(&version, CF_TYPE_INT, REC_VERSION) || !file.AddData(&m_strCaption, CF_TYPE_TEXT, REC_CAPTION) ||
        !file.AddData(&title, CF_TYPE_TEXT, REC_TITLE))
        return RecordFailure(file, false, error);
    if (!replicating) {
        int32_t low = static_cast<int32_t>(m_id.GetLow()), high = static_cast<int32_t>(m_id.GetHigh());
        if (!file.AddData(&low, CF_TYPE_INT, REC_ID_LOW) || !file.AddData(&high, CF_TYPE_INT, REC_ID_HIGH))
            return RecordFailure(file, false, error);
    }
    // Child windows of the view live on its canvas: their position is the
    // canvas position.
    const QPoint pos = this->pos();
    int32_t x = pos.x(), y = pos.y();
    uint32_t colour = m_crIcon;
    uint8_t inPopup = m_bInPopup ? 1 : 0;
    int32_t popupIndex = m_pPopChild ? m_pPopChild->GetMirrorIndex() : -1;
    if (!file.AddData(&x, CF_TYPE_INT, REC_CANVAS_X) || !file.AddData(&y, CF_TYPE_INT, REC_CANVAS_Y) ||
        !file.AddData(&colour, CF_TYPE_COLOR, REC_ICON_COLOUR) || !file.AddData(&inPopup, CF_TYPE_BYTE, REC_IN_POPUP) ||
        !file.AddData(&popupIndex, CF_TYPE_INT, REC_POPUP_INDEX))
        return RecordFailure(file, false, error);
    return true;
}

bool CBaseWnd::LoadRecords(CControlFile& file, CWnd* progressDialog, QString* error)
{
    ISheetHost* host = GetSheetHost();
    const bool replicating = host && host->IsReplicating();
    QString title;
    if (!file.GetData(&title, CF_TYPE_TEXT, REC_TITLE))
        return RecordFailure(file, true, error);
    if (replicating)
        title += QStringLiteral(" #%1").arg(host->TakeReplicaNumber());
    if (progressDialog)
        if (CWnd* label = progressDialog->GetDlgItem(kProgressTitleControl))
            label->SetWindowText(title);
    if (m_pTitleField && m_pTitleField->IsWindow()) {
        m_pTitleField->SetWindowText(title);
        m_strTitle = title;
    } else {
        SetTitleText(title, 0);
    }

    if (replicating) {
        m_id.Renew();
    } else {
        int32_t low = 0, high = 0;
        if (!file.GetData(&low, CF_TYPE_INT, REC_ID_LOW) || !file.GetData(&high, CF_TYPE_INT, REC_ID_HIGH))
            return RecordFailure(file, true, error);
        m_id.Assign(static_cast<uint32_t>(low), static_cast<uint32_t>(high));
    }

    int32_t x = 0, y = 0;
    if (!file.GetData(&x, CF_TYPE_INT, REC_CANVAS_X) || !file.GetData(&y, CF_TYPE_INT, REC_CANVAS_Y))
        return RecordFailure(file, true, error);
    // Read as unsigned: a negative value is a huge one and is capped too.
    const uint32_t cx = std::min<uint32_t>(static_cast<uint32_t>(x), kMaxCanvasCoordinate);
    const uint32_t cy = std::min<uint32_t>(static_cast<uint32_t>(y), kMaxCanvasCoordinate);
    if (IsWindow())
        SetWindowPos(nullptr, static_cast<int>(cx), static_cast<int>(cy), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    uint8_t inPopup = 0;
    int32_t popupIndex = -1;
    if (!file.GetData(&inPopup, CF_TYPE_BYTE, REC_IN_POPUP) || !file.GetData(&popupIndex, CF_TYPE_INT, REC_POPUP_INDEX))
        return RecordFailure(file, true, error);
    m_bInPopup = (inPopup && !replicating) ? 1 : 0;

    uint32_t colour = 0;
    if (!file.GetData(&colour, CF_TYPE_COLOR, REC_ICON_COLOUR))
        return RecordFailure(file, true, error);
    SetIconColor(colour);
    RebuildBackBuffer(1);
    Invalidate(FALSE);
    if (m_bInPopup && host) {
        m_bInPopup = 0; // the popped window sets it again through SetPopChild
        host->AddToPoppedWindow(this, false, popupIndex);
    }
    return true;
}
