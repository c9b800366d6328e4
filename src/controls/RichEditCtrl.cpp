#include "controls/RichEditCtrl.h"

#include "controls/ControlHost.h"
#include "controls/ControlLogic.h"
#include "controls/KestrumWnd.h"
#include "controls/ToolTipCtrl.h"
#include "foundation/DrawKit.h"
#include "core/HPAFormat.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QMimeData>

namespace {

// The background of selected text in a field.
constexpr QRgb kSelectionBack = 0x3070d0;

bool CtrlHeld() { return QApplication::keyboardModifiers() & Qt::ControlModifier; }
bool AltHeld() { return QApplication::keyboardModifiers() & Qt::AltModifier; }
bool ShiftHeld() { return QApplication::keyboardModifiers() & Qt::ShiftModifier; }

QString ClipboardText(bool* ok)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    *ok = data && data->hasText();
    return *ok ? data->text() : QString();
}

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0085) || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// The field holds one line. A line copied with its line end (a cell of a
// spreadsheet, a line of a document) goes in without it, and the lines of a
// text of several go in as one, each break between them (with any blank
// lines) as one space: "Ca3(PO4)2" over "H2O" is the formula "Ca3(PO4)2 H2O".
QString AsOneLine(const QString& text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && IsLineBreak(text.at(first)))
        ++first;
    while (last > first && IsLineBreak(text.at(last - 1)))
        --last;
    QString line;
    line.reserve(last - first);
    for (qsizetype i = first; i < last; ++i) {
        if (!IsLineBreak(text.at(i))) {
            line += text.at(i);
            continue;
        }
        while (i + 1 < last && IsLineBreak(text.at(i + 1)))
            ++i;
        line += QLatin1Char(' ');
    }
    return line;
}

} // namespace

// ---- drop target ------------------------------------------------------------

CRichEditDropTarget::CRichEditDropTarget(CCustomRichEditCtrl* field) : QObject(field), m_pField(field) {}

Qt::DropAction CRichEditDropTarget::OnDragOver(const QMimeData* data, Qt::KeyboardModifiers keys, int position)
{
    if (!m_pField->TakesTypedText() || !data || !data->hasText())
        return Qt::IgnoreAction;
    const bool copy = keys & Qt::ControlModifier;
    const bool focused = CWnd::GetFocus() == m_pField;
    if (focused) {
        int s = 0, e = 0;
        m_pField->GetSel(s, e);
        if (s != e && position >= s && position <= e) {
            // Within the selection: no move; a copy only at either end.
            if (!copy || (position != s && position != e))
                return Qt::IgnoreAction;
        }
    }
    const bool isMove = focused && !copy;
    if (m_pField->InsertText(data->text(), position, position, FALSE, isMove, FALSE) > 0)
        return copy ? Qt::CopyAction : Qt::MoveAction;
    return Qt::IgnoreAction;
}

bool CRichEditDropTarget::OnDrop(const QMimeData* data, Qt::DropAction effect, int position)
{
    if (!data || !data->hasText())
        return false;
    const bool focused = CWnd::GetFocus() == m_pField;
    m_pField->InsertText(data->text(), position, position, TRUE, focused && effect == Qt::MoveAction, FALSE);
    if (focused)
        return false; // the field removed a moved source itself
    m_pField->SetFocus();
    return true;
}

bool CRichEditDropTarget::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* d = static_cast<QDragMoveEvent*>(e);
        const int pos = m_pField->CharFromPos(CPoint(d->position().toPoint()));
        const Qt::DropAction a = OnDragOver(d->mimeData(), d->modifiers(), pos);
        if (a == Qt::IgnoreAction) {
            d->ignore();
        } else {
            d->setDropAction(a);
            d->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        const int pos = m_pField->CharFromPos(CPoint(d->position().toPoint()));
        const Qt::DropAction effect = (d->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
        if (OnDrop(d->mimeData(), effect, pos)) {
            d->setDropAction(effect);
            d->accept();
        } else {
            d->setDropAction(Qt::IgnoreAction);
            d->accept();
        }
        return true;
    }
    case QEvent::DragLeave: return true;
    default: return QObject::eventFilter(watched, e);
    }
}

// ---- the field ----------------------------------------------------------------

CCustomRichEditCtrl::CCustomRichEditCtrl() = default;
CCustomRichEditCtrl::~CCustomRichEditCtrl() = default;

void CCustomRichEditCtrl::CreateValidator() { m_pValidator = std::make_unique<CStringValidator>(); }

int CCustomRichEditCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_pEdit = new QLineEdit(this);
    m_pEdit->setFrame(false);
    m_pEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_pEdit->setDragEnabled(true);
    m_pEdit->setAcceptDrops(true);
    HostWidget(m_pEdit);
    m_pDropTarget = new CRichEditDropTarget(this);
    m_pEdit->installEventFilter(m_pDropTarget);
    if (!cs->name.isEmpty())
        m_pEdit->setText(cs->name);
    connect(m_pEdit, &QLineEdit::textChanged, this, [this] {
        // Range formats belong to the text they were set for. The window told
        // of the change mostly sets new ones at once (a formula recalculated
        // as it is typed), and each setting lays the text out again: the old
        // ones are cleared only when it did not.
        const bool stale = !m_rangeFormats.empty() && m_pEdit->text() != m_strFormattedText;
        if (stale)
            m_rangeFormats.clear();
        const QPointer<QLineEdit> edit = m_pEdit;
        if (!m_bChangeSuspended && IsWindow())
            NotifyParent(EN_CHANGE);
        if (stale && edit && m_rangeFormats.empty() && edit->text() != m_strFormattedText)
            ApplyRangeFormats();
    });
    CreateValidator();
    ApplyStyle();
    return 0;
}

void CCustomRichEditCtrl::OnDestroy()
{
    if (m_pEdit && m_pDropTarget)
        m_pEdit->removeEventFilter(m_pDropTarget);
    CWnd::OnDestroy();
    m_pValidator.reset();
}

void CCustomRichEditCtrl::ApplyStyle()
{
    if (!m_pEdit)
        return;
    m_pEdit->setFont(m_bBold ? g_fontLabelBold.GetQFont() : g_fontLabel.GetQFont());
    ApplyBackground();
}

namespace {
// The width of the black ring a bordered field draws around its inner edit.
constexpr int kBorderWidth = 1;

int RingWidth(const CWnd& field) { return (field.GetStyle() & WS_BORDER) ? kBorderWidth : 0; }

// The inner edit inside the field's border.
void PlaceInnerEdit(CWnd& field, QLineEdit& edit)
{
    const int ring = RingWidth(field);
    const QRect inner = field.rect().adjusted(ring, ring, -ring, -ring);
    if (edit.geometry() != inner)
        edit.setGeometry(inner);
}
} // namespace

void CCustomRichEditCtrl::ApplyBackground()
{
    if (!m_pEdit)
        return;
    const bool focused = CWnd::GetFocus() == this;
    m_nShownColour = IsReadOnly() ? 6 : (focused ? m_nFocusedColour : m_nUnfocusedColour);
    // The thin black border is a ring drawn by the field around its inner
    // edit, and the colours go through palettes: a style sheet of the
    // field's own would be parsed and polished for every field and at every
    // change of focus. The field's palette carries the ring (its window
    // colour) and the edit's colours (the base, text and selection colours,
    // which the edit takes from it): one palette to resolve for both.
    PlaceInnerEdit(*this, *m_pEdit);
    if (!m_pEdit->styleSheet().isEmpty())
        m_pEdit->setStyleSheet(QString());
    const bool ring = RingWidth(*this) > 0;
    if (ring)
        setAutoFillBackground(true);
    QPalette palette = this->palette();
    if (ring)
        palette.setColor(QPalette::Window, Qt::black);
    if (!m_bFixedColours) {
        const QColor back = KitQColor(m_nShownColour);
        const QColor text = KitQColor(5);
        m_pEdit->setFrame(false);
        m_pEdit->setAutoFillBackground(true);
        // The edit fills its place with the base colour; without a ring
        // the field's window colour is the edit's own background as well.
        if (!ring)
            palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::Base, back);
        palette.setColor(QPalette::Text, text);
        // Without the focus a field keeps its selection but does not show
        // it, so that only the field being typed in looks selected.
        palette.setColor(QPalette::Highlight, focused ? QColor(kSelectionBack) : back);
        palette.setColor(QPalette::HighlightedText, focused ? QColor(Qt::white) : text);
    }
    if (palette != this->palette() || palette.resolveMask() != this->palette().resolveMask())
        setPalette(palette);
}

void CCustomRichEditCtrl::SetColours(int unfocused, int focused, BOOL redraw)
{
    m_nUnfocusedColour = unfocused;
    m_nFocusedColour = focused;
    ApplyBackground();
    if (redraw && IsWindow())
        Invalidate();
}

void CCustomRichEditCtrl::SetReadOnly(BOOL readOnly)
{
    // A field handed back to the user starts the entry from the text it
    // shows now: Escape goes back to that, never to a text the program
    // showed in it before (a result or an error text it has since removed).
    if (!readOnly && IsReadOnly())
        m_strTextAtFocus = GetWindowText();
    if (m_pEdit)
        m_pEdit->setReadOnly(readOnly);
    if (readOnly) {
        m_nUnfocusedColour = m_nFocusedColour = 6;
    } else {
        m_nUnfocusedColour = 1;
        m_nFocusedColour = 2;
    }
    ApplyBackground();
    if (IsWindow())
        Invalidate();
}

BOOL CCustomRichEditCtrl::IsReadOnly() const { return m_pEdit && m_pEdit->isReadOnly(); }

void CCustomRichEditCtrl::SetBold(int bold)
{
    m_bBold = bold;
    ApplyStyle();
}

void CCustomRichEditCtrl::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    if (m_pEdit)
        m_pEdit->setAlignment(alignment | Qt::AlignVCenter);
}

void CCustomRichEditCtrl::SetMaxLength(int n)
{
    if (m_pValidator)
        m_pValidator->m_nMaxLength = n;
    if (m_pEdit)
        m_pEdit->setMaxLength(n > 0 ? n : 32767);
}

BOOL CCustomRichEditCtrl::SetValidatedText(const QString& text)
{
    if (m_pValidator && !m_pValidator->Validate(text))
        return FALSE;
    SetWindowText(text);
    return TRUE;
}

void CCustomRichEditCtrl::SetWindowText(const QString& text)
{
    if (m_pEdit) {
        // A text set while the user is elsewhere shows from its start, so a
        // long number keeps its sign and leading digits in sight. A field
        // the user is not in that already shows the text is left as it is:
        // setting it again would lay it out and repaint it (a value worked
        // out again at every keystroke mostly stays).
        const bool elsewhere = CWnd::GetFocus() != this;
        if (!elsewhere || m_pEdit->text() != text)
            m_pEdit->setText(text);
        if (elsewhere)
            m_pEdit->setCursorPosition(0);
    } else
        CWnd::SetWindowText(text);
}

QString CCustomRichEditCtrl::GetWindowText() const { return m_pEdit ? m_pEdit->text() : CWnd::GetWindowText(); }

void CCustomRichEditCtrl::SetSel(int start, int end)
{
    if (!m_pEdit)
        return;
    const int len = static_cast<int>(m_pEdit->text().size());
    if (start < 0) {
        m_pEdit->deselect();
        return;
    }
    if (end < 0 || end > len)
        end = len;
    start = std::min(start, len);
    m_pEdit->setSelection(start, end - start);
}

void CCustomRichEditCtrl::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (!m_pEdit)
        return;
    if (m_pEdit->hasSelectedText()) {
        start = m_pEdit->selectionStart();
        end = m_pEdit->selectionEnd();
    } else {
        start = end = m_pEdit->cursorPosition();
    }
}

void CCustomRichEditCtrl::ReplaceSel(const QString& text)
{
    if (m_pEdit)
        m_pEdit->insert(text); // undoable
}

void CCustomRichEditCtrl::SetRangeFormats(const std::vector<CRangeFormat>& formats)
{
    m_rangeFormats = formats;
    m_strFormattedText = GetWindowText();
    ApplyRangeFormats();
}

void CCustomRichEditCtrl::SetTextWithFormats(const QString& text, const std::vector<CRangeFormat>& formats)
{
    // The formats are the new text's before it is set, so the change does
    // not clear them first as stale.
    m_rangeFormats = formats;
    m_strFormattedText = text;
    if (GetWindowText() != text)
        SetWindowText(text);
    if (GetWindowText() != m_strFormattedText)
        m_rangeFormats.clear(); // the field holds another text than was given
    ApplyRangeFormats();
}

namespace {
// The formats cut to a text of `length` units: those that show on it.
std::vector<CRangeFormat> CutToText(const std::vector<CRangeFormat>& formats, int length)
{
    std::vector<CRangeFormat> cut;
    cut.reserve(formats.size());
    for (const CRangeFormat& f : formats) {
        const int start = std::clamp(f.start, 0, length);
        const int n = std::clamp(f.length, 0, length - start);
        if (n > 0)
            cut.push_back({start, n, f.style});
    }
    return cut;
}
} // namespace

void CCustomRichEditCtrl::ApplyRangeFormats()
{
    if (!m_pEdit)
        return;
    const int len = static_cast<int>(m_pEdit->text().size());
    std::vector<CRangeFormat> shown = CutToText(m_rangeFormats, len);
    // The line edit keeps its formats, at the same places, through changes of
    // its text, and what lies past the end of the text shows nothing: when
    // those it holds look the same on the text it has now (a Backspace
    // removed a subscript at the end, say), it is not laid out again. It
    // still holds all of them, for a text that grows into them again.
    if (m_bShownFormatsKnown && CutToText(m_shownFormats, len) == shown)
        return;
    // The line edit takes formats of ranges of its text through an input
    // method event that commits nothing; its positions count from the caret.
    const int caret = m_pEdit->cursorPosition();
    QList<QInputMethodEvent::Attribute> attributes;
    for (const CRangeFormat& f : shown) {
        QTextCharFormat format;
        if (f.style == CRangeFormat::Subscript) {
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        } else {
            format.setForeground(QColor(Qt::red));
            format.setFontWeight(QFont::Bold);
        }
        attributes.append(
            QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, f.start - caret, f.length, format));
    }
    const bool readOnly = m_pEdit->isReadOnly();
    const bool suspended = m_bChangeSuspended;
    m_bChangeSuspended = true;
    m_bApplyingFormats = true;
    m_pEdit->setReadOnly(false); // a read-only line edit ignores the event
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(m_pEdit, &event);
    m_pEdit->setReadOnly(readOnly);
    m_bApplyingFormats = false;
    m_bChangeSuspended = suspended;
    m_shownFormats = std::move(shown);
    m_bShownFormatsKnown = true;
    m_pEdit->update();
}

int CCustomRichEditCtrl::CharFromPos(CPoint p) const
{
    if (!m_pEdit)
        return 0;
    return m_pEdit->cursorPositionAt(p.ToQPoint());
}

void CCustomRichEditCtrl::ShowTip(const QString& title, const QString& text)
{
    if (CCustomToolTipCtrl* tip = ControlHost().GetTrackingToolTip())
        tip->ShowTip(this, title, text, CCustomToolTipCtrl::IconWarning);
}

void CCustomRichEditCtrl::HideTip() { ControlHost().HideTrackingToolTip(); }

int CCustomRichEditCtrl::InsertText(const QString& text, int start, int end, BOOL doInsert, BOOL isMove, BOOL silent)
{
    if (!m_pValidator)
        return 0;
    QString inserted = AsOneLine(text);
    if (inserted.isEmpty() && !text.isEmpty())
        return 0; // an empty line: nothing to paste
    m_pValidator->NormaliseInserted(inserted, GetWindowText().left(std::max(start, 0)));
    int s = 0, e = 0;
    GetSel(s, e);
    const CInsertPlan plan = PlanInsert(GetWindowText(), inserted, start, end, isMove, s, e);
    if (!m_pValidator->Validate(plan.wouldBe)) {
        if (!silent && m_bErrorTips)
            ShowTip(m_pValidator->m_strTitle, m_pValidator->m_strMessage);
        return 0;
    }
    if (doInsert && m_pEdit) {
        const int len = static_cast<int>(GetWindowText().size());
        const int a = std::clamp(start, 0, len);
        const int b = std::clamp(end, a, len);
        SetSel(a, b);
        ReplaceSel(inserted);
        if (plan.isMove) {
            const int n = static_cast<int>(inserted.size());
            int ws = plan.sourceStart, we = plan.sourceEnd;
            if (a < ws)
                ws += n - (b - a);
            if (a < we)
                we += n - (b - a);
            SetSel(ws, we);
            ReplaceSel(QString());
        }
        m_pEdit->setCursorPosition(plan.caret);
    }
    return static_cast<int>(inserted.size());
}

int CCustomRichEditCtrl::PasteFromClipboard(BOOL doInsert, BOOL silent)
{
    if (!TakesTypedText())
        return 0;
    bool ok = false;
    const QString text = ClipboardText(&ok);
    if (!ok)
        return 0;
    int s = 0, e = 0;
    GetSel(s, e);
    return InsertText(text, s, e, doInsert, FALSE, silent);
}

void CCustomRichEditCtrl::PasteAsUser()
{
    if (IsReadOnly()) {
        ShowReadOnlyTip();
        return;
    }
    PasteFromClipboard(TRUE, FALSE);
}

void CCustomRichEditCtrl::ShowReadOnlyTip()
{
    if (m_bErrorTips)
        ShowTip(QString::fromLatin1(ValidatorText::kTitle), QString::fromLatin1(ValidatorText::kReadOnly));
}

void CCustomRichEditCtrl::OnMButtonUp(UINT, CPoint point)
{
    // The selection paste of the X11 desktop, at the pointer; the inner
    // field never gets the button, so nothing passes the validator by.
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    if (IsReadOnly()) {
        ShowReadOnlyTip();
        return;
    }
    if (!TakesTypedText())
        return;
    const QString text = clipboard->text(QClipboard::Selection);
    if (text.isEmpty())
        return;
    const int at = CharFromPos(point);
    InsertText(text, at, at, TRUE, FALSE, FALSE);
}

bool CCustomRichEditCtrl::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_pEdit) {
        switch (e->type()) {
        case QEvent::FocusIn:
            // A press of any button gives the field the focus before the
            // field sees the press itself.
            m_bFocusFromPress = static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_bPressGaveFocus = m_bFocusFromPress;
            m_bFocusFromPress = false;
            break;
        default: break;
        }
    }
    if (watched == m_pEdit && e->type() == QEvent::InputMethod && !m_bApplyingFormats) {
        // An input method lays the text out with formats of its own.
        m_bShownFormatsKnown = false;
        ValidateInputMethodCommit(static_cast<QInputMethodEvent*>(e));
    }
    return CWnd::eventFilter(watched, e);
}

void CCustomRichEditCtrl::ValidateInputMethodCommit(QInputMethodEvent* e)
{
    if (e->commitString().isEmpty() || !m_pValidator || !m_pEdit || m_pEdit->isReadOnly())
        return;
    // The commit replaces the selection, or the given range around the caret.
    int s = 0, end = 0;
    GetSel(s, end);
    if (s == end) {
        const int len = static_cast<int>(GetWindowText().size());
        s = std::clamp(s + e->replacementStart(), 0, len);
        end = std::clamp(s + e->replacementLength(), s, len);
    }
    QString committed = e->commitString();
    const QString text = GetWindowText();
    m_pValidator->NormaliseInserted(committed, text.left(s));
    if (m_pValidator->Validate(text.left(s) + committed + text.mid(end))) {
        e->setCommitString(committed, e->replacementStart(), e->replacementLength());
        return;
    }
    if (m_bErrorTips)
        ShowTip(m_pValidator->m_strTitle, m_pValidator->m_strMessage);
    e->setCommitString(QString());
}

void SetEditTextRect(CCustomRichEditCtrl* edit, int margin)
{
    if (edit)
        edit->SetTextRectMargin(margin);
}

void CCustomRichEditCtrl::SetTextRectMargin(int margin)
{
    m_nTextMargin = margin;
    const CRect client = GetClientRect();
    OnSize(0, client.Width(), client.Height());
}

void CCustomRichEditCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_pEdit)
        PlaceInnerEdit(*this, *m_pEdit);
    if (!m_pEdit || !g_bKitInitialised)
        return;
    // The formatting rectangle, as text margins of the inner field. The
    // inner field keeps 2 pixels of its own on each side and stands inside
    // the border, so those are not given twice.
    const bool border = (GetStyle() & WS_BORDER) != 0;
    const CRect r = EditTextRect(CSize(cx, cy), border, m_nTextMargin);
    const int own = 2 + (border ? 1 : 0) + 1;
    m_pEdit->setTextMargins(std::max(0, r.left - own), 0, std::max(0, cx - r.right - own - 2), 0);
}

void CCustomRichEditCtrl::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    if (!show)
        HideTip();
}

void CCustomRichEditCtrl::OnSetFocus(CWnd* oldWnd)
{
    m_strTextAtFocus = GetWindowText();
    if (IToolWindow* tool = dynamic_cast<IToolWindow*>(GetParent()))
        tool->MakeToolCurrent();
    // The new colours are painted by the event loop (a palette change
    // schedules the field's repaint).
    if (!m_bFixedColours)
        ApplyBackground();
    CWnd::OnSetFocus(oldWnd);
    RequestScrollIntoView();
}

void CCustomRichEditCtrl::NormaliseText()
{
    if (!m_pValidator)
        return;
    QString t = GetWindowText();
    m_pValidator->Normalise(t);
    if (t != GetWindowText())
        SetWindowText(t);
}

void CCustomRichEditCtrl::FinishEntry()
{
    if (m_bNormaliseOnCommit)
        NormaliseText();
    // An entry left half typed (a bare sign or point outside the range)
    // does not stay: the text it had when editing began comes back.
    if (RestoresIncompleteEntry() && m_pValidator && m_pValidator->IsIncomplete(GetWindowText()) &&
        !m_pValidator->IsIncomplete(m_strTextAtFocus))
        SetWindowText(m_strTextAtFocus);
}

void CCustomRichEditCtrl::CommitEntry()
{
    if (!IsWindow())
        return;
    HideTip();
    FinishEntry();
    AfterFocusLost();
    // Editing goes on from the value committed.
    m_strTextAtFocus = GetWindowText();
    // Told at once, as the command that follows reads what the owner made
    // of it; no window gets the focus.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_EDIT_FOCUS_LOST, 0, 0);
}

void CCustomRichEditCtrl::OnKillFocus(CWnd* newWnd)
{
    HideTip();
    FinishEntry();
    if (m_pEdit)
        m_pEdit->setCursorPosition(0);
    CWnd::OnKillFocus(newWnd);
    if (!m_bFixedColours)
        ApplyBackground();
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_EDIT_FOCUS_LOST, reinterpret_cast<WPARAM>(newWnd ? newWnd->GetSafeHwnd() : nullptr), 0);
    AfterFocusLost();
}

void CCustomRichEditCtrl::RequestScrollIntoView()
{
    if (!m_bScrollIntoView)
        return;
    for (CWnd* w = GetParent(); w; w = w->GetParent()) {
        if (dynamic_cast<CKestrumWnd*>(w) || dynamic_cast<IToolWindow*>(w)) {
            if (CWnd* host = w->GetParent())
                host->SendMessage(WM_SCROLL_INTO_VIEW, 0, HandleToLParam(GetSafeHwnd()));
            return;
        }
    }
}

bool CCustomRichEditCtrl::PreKeyDown(UINT vk)
{
    if (vk == VK_ESCAPE) {
        HideTip();
        // Escape takes back what the user typed; a read-only field shows
        // what the program put there (a result written since the field got
        // the focus stays).
        if (!IsReadOnly() && GetWindowText() != m_strTextAtFocus)
            SetWindowText(m_strTextAtFocus);
    }
    const bool ctrl = CtrlHeld();
    const bool alt = AltHeld();
    if (vk == VK_INSERT && ShiftHeld() && !ctrl && !alt) {
        PasteAsUser(); // the other paste key
        return true;
    }
    if (!ctrl || alt) {
        RequestScrollIntoView();
    } else {
        switch (vk) {
        case 'A': SetSel(0, -1); return true;
        case 'C':
            if (m_pEdit)
                m_pEdit->copy();
            return true;
        case 'V': PasteAsUser(); return true;
        case 'X':
            if (IsReadOnly()) {
                ShowReadOnlyTip();
                return true;
            }
            if (m_pEdit)
                m_pEdit->cut();
            return true;
        case 'Z':
            if (m_pEdit)
                m_pEdit->undo();
            return true;
        default: break;
        }
    }
    if (vk == VK_RETURN || vk == VK_ESCAPE) {
        if (CWnd* parent = GetParent(); parent && dynamic_cast<IToolWindow*>(parent)) {
            parent->SetFocus();
            return true;
        }
        if (m_bNormaliseOnCommit)
            NormaliseText();
        CWnd* target = ControlHost().GetCurrentToolWindow();
        if (!target)
            target = GetParent();
        if (target)
            target->SetFocus();
    }
    return false;
}

namespace {
// Set while the characters of a consumed key press arrive.
bool g_dropCharsOfKey = false;
} // namespace

LRESULT CCustomRichEditCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_KEYDOWN) {
        g_dropCharsOfKey = false;
        if (PreKeyDown(static_cast<UINT>(wParam))) {
            g_dropCharsOfKey = true;
            return 0;
        }
    } else if (msg == WM_SYSKEYDOWN) {
        g_dropCharsOfKey = false;
        // Alt+Backspace is the field's other undo key, as Ctrl+Z.
        if (wParam == VK_BACK && !CtrlHeld()) {
            if (m_pEdit)
                m_pEdit->undo();
            g_dropCharsOfKey = true;
            return 0;
        }
    } else if (msg == WM_SYSCHAR) {
        if (g_dropCharsOfKey)
            return 0;
    } else if (msg == WM_KEYUP || msg == WM_SYSKEYUP) {
        g_dropCharsOfKey = false;
    } else if (msg == WM_PASTE) {
        PasteFromClipboard(TRUE, FALSE);
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CCustomRichEditCtrl::PreTranslateMessage(MSG* msg) { return CWnd::PreTranslateMessage(msg); }

void CCustomRichEditCtrl::OnChar(UINT nChar, UINT repeat, UINT flags)
{
    if (g_dropCharsOfKey)
        return;
    if (CtrlHeld() || nChar == '\t' || nChar == '\r' || nChar == '\n' || nChar == 0x1b) {
        if (nChar < 0x20 && CtrlHeld())
            return; // Ctrl shortcuts were handled when the key went down
        Default();
        return;
    }
    if (IsReadOnly()) {
        ShowReadOnlyTip();
        Default();
        return;
    }
    if (nChar == '\b' || nChar < 0x20 || nChar == 0x7f) {
        Default(); // deletions and control characters are never validated
        return;
    }
    int s = 0, e = 0;
    GetSel(s, e);
    const QString text = GetWindowText();
    const QString wouldBe = text.left(s) + QChar(static_cast<char16_t>(nChar)) + text.mid(e);
    if (m_pValidator && !m_pValidator->Validate(wouldBe)) {
        if (m_bErrorTips)
            ShowTip(m_pValidator->m_strTitle, m_pValidator->m_strMessage);
        return;
    }
    (void)repeat;
    (void)flags;
    Default();
}

void CCustomRichEditCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    // A field the user was not in (the press itself may just have given it
    // the focus) offers all its text to the menu.
    const bool pressGaveFocus = m_bPressGaveFocus;
    m_bPressGaveFocus = false;
    if (CWnd::GetFocus() != this || pressGaveFocus) {
        SetSel(0, -1);
        SetFocus();
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    ShowContextMenu(screen);
    CWnd::OnRButtonDown(flags, point);
}

void CCustomRichEditCtrl::OnContextMenu(CWnd*, CPoint) {}

void CCustomRichEditCtrl::ShowContextMenu(CPoint screenPoint)
{
    delete m_pMenu;
    m_pMenu = new QMenu(this);
    const QString text = GetWindowText();
    const bool hasSel = m_pEdit && m_pEdit->hasSelectedText();
    const bool takesText = TakesTypedText();
    struct Item {
        UINT id;
        const char* label;
        bool enabled;
    };
    const Item items[] = {
        {ID_EDIT_UNDO, "&Undo\tCtrl+Z", m_pEdit && m_pEdit->isUndoAvailable()},
        {ID_EDIT_REDO, "&Redo\tCtrl+Y", m_pEdit && m_pEdit->isRedoAvailable()},
        {0, nullptr, false},
        {ID_EDIT_CUT, "Cu&t\tCtrl+X", hasSel && takesText},
        {ID_EDIT_COPY, "&Copy\tCtrl+C", hasSel},
        {ID_EDIT_PASTE, "&Paste\tCtrl+V", PasteFromClipboard(FALSE, TRUE) > 0},
        {0, nullptr, false},
        {ID_EDIT_SELECT_ALL_TEXT, "Select &All\tCtrl+A", !text.isEmpty()},
        {ID_EDIT_CLEAR_ALL_TEXT, "Clear All", !text.isEmpty() && takesText},
    };
    for (const Item& item : items) {
        if (!item.label) {
            m_pMenu->addSeparator();
            continue;
        }
        QAction* a = m_pMenu->addAction(QString::fromLatin1(item.label));
        a->setData(item.id);
        a->setEnabled(item.enabled);
        const UINT id = item.id;
        connect(a, &QAction::triggered, this, [this, id] { RunMenuCommand(id); });
    }
    m_pMenu->popup(screenPoint.ToQPoint());
}

BOOL CCustomRichEditCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
    case ID_EDIT_SELECT_ALL_TEXT:
    case ID_EDIT_CLEAR_ALL_TEXT: RunMenuCommand(id); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
    }
}

void CCustomRichEditCtrl::RunMenuCommand(UINT id)
{
    if (!m_pEdit)
        return;
    switch (id) {
    case ID_EDIT_UNDO: m_pEdit->undo(); break;
    case ID_EDIT_REDO: m_pEdit->redo(); break;
    case ID_EDIT_CUT:
        if (TakesTypedText())
            m_pEdit->cut();
        break;
    case ID_EDIT_COPY: m_pEdit->copy(); break;
    case ID_EDIT_PASTE: PasteAsUser(); break;
    case ID_EDIT_SELECT_ALL_TEXT: SetSel(0, -1); break;
    case ID_EDIT_CLEAR_ALL_TEXT:
        if (TakesTypedText()) {
            SetSel(0, -1);
            ReplaceSel(QString());
        }
        break;
    default: break;
    }
}

// ---- number field --------------------------------------------------------------

void CNumberRichEditCtrl::CreateValidator()
{
    auto v = std::make_unique<CNumberValidator>();
    v->m_bAllowDecimal = true;
    v->m_bAllowSign = true;
    v->m_bAllowExponent = false;
    v->m_dMaximum = 0;
    v->m_dMinimum = 1;
    m_pValidator = std::move(v);
}

double CNumberRichEditCtrl::GetNumber() const
{
    if (!IsWindow() || !m_pValidator)
        return 0;
    QString t = GetWindowText();
    m_pValidator->Normalise(t);
    return LeadingDouble(t);
}

// ---- high-precision number field ------------------------------------------------

void CHPANumberRichEditCtrl::CreateValidator()
{
    CNumberRichEditCtrl::CreateValidator();
    GetNumberValidator()->m_bAllowExponent = true;
}

void CHPANumberRichEditCtrl::SetValue(const CHPANumber& value)
{
    m_value = value;
    if (IsWindow())
        SetWindowText(FormatHPANumber(value, -1, ControlHost().NumberFormat()));
}

void CHPANumberRichEditCtrl::SubscribeFormatChange()
{
    ++m_nSubscriptions;
    ControlHost().SubscribeSettingsEvent(this, SETTINGS_EVENT_NUMBER_FORMAT);
}

bool CHPANumberRichEditCtrl::UnsubscribeFormatChange()
{
    if (m_nSubscriptions > 0) {
        --m_nSubscriptions;
        ControlHost().UnsubscribeSettingsEvent(this, 0);
    }
    return m_nSubscriptions > 0;
}

LRESULT CHPANumberRichEditCtrl::OnNumberFormatChanged(WPARAM wParam, LPARAM)
{
    if (wParam != SETTINGS_EVENT_NUMBER_FORMAT || !IsWindow())
        return 0;
    const QString text = GetWindowText().trimmed();
    if (!text.isEmpty()) {
        const QChar c = text.at(0);
        if (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            SetValue(m_value);
    }
    return 0;
}

void CHPANumberRichEditCtrl::OnDestroy()
{
    while (m_nSubscriptions > 0)
        UnsubscribeFormatChange();
    CNumberRichEditCtrl::OnDestroy();
}

LRESULT CHPANumberRichEditCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_FORMAT_CHANGED)
        return OnNumberFormatChanged(wParam, lParam);
    return CNumberRichEditCtrl::WindowProc(msg, wParam, lParam);
}
