/*
 * Implements the platform's edit, multi-line edit, combo box, scroll bar, spin button, button and
 * static controls, each as a CWnd hosting a Qt widget made in its constructor or, for buttons, in
 * OnCreate. Styles given to Create are read in OnCreate and mapped to widget settings, and user
 * actions on a widget become the notification codes or scroll messages sent to the parent. Text
 * the program puts into an edit is marked by a shared flag so that the edit's validator accepts
 * it, and combo box changes made through the class's own calls are kept silent by a per-box
 * counter. Scroll bars and spin buttons keep their own position, and the owner decides where they
 * move.
 */
#include "platform/system/PlatformControls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QKeyEvent>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Runs the edit's hook on every change the user makes.
class CEditValidator final : public QValidator {
public:
    explicit CEditValidator(QObject* parent) : QValidator(parent) {}
    // Check of the whole new text, set by SetInputValidator; returning false refuses the change.
    std::function<bool(const QString&)> hook;
    // Follows ES_NUMBER (ApplyStyle); any non-digit in the new text refuses it, e.g. typing 'a'
    // into "12".
    bool digitsOnly = false;
    // Points at g_editProgrammatic; while that is true every text is accepted, so ReplaceSel can
    // put in text the user could not type.
    const bool* programmatic = nullptr;

    // QLineEdit asks with the text as it would be after the change; Invalid makes the widget keep
    // its old text.
    State validate(QString& text, int&) const override
    {
        if (programmatic && *programmatic) return Acceptable;
        // The digit test comes first, so with ES_NUMBER the hook only ever sees all-digit text.
        if (digitsOnly && std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isDigit(); })) return Invalid;
        if (hook && !hook(text)) return Invalid;
        return Acceptable;
    }
};

// Text of a static or button: '&' marks a mnemonic and "&&" is one '&'.
QString StripPrefix(const QString& text)
{
    // Example: "&File" gives "File", "A && B" gives "A & B", and a lone '&' at the end is dropped.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// Sets the flag for its lifetime and then restores the earlier value, not false, so a nested scope
// leaves the flag set until the outer one ends.
class ProgrammaticScope {
public:
    explicit ProgrammaticScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~ProgrammaticScope() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

bool g_editProgrammatic = false; // set while the program itself changes an edit's text

} // namespace

// ---------------------------------------------------------------------------
// CEdit

CEdit::CEdit()
{
    // Made with the object so the style-free settings apply at once; those that depend on the
    // style wait for OnCreate.
    m_line = new QLineEdit;
    m_line->setFrame(false);
    m_line->setContextMenuPolicy(Qt::NoContextMenu);
    m_line->setDragEnabled(false);
    m_line->setAcceptDrops(false);
    // Parented to the line edit, which deletes it; ApplyStyle and SetInputValidator reach it again
    // through validator() and a cast.
    auto* validator = new CEditValidator(m_line);
    validator->programmatic = &g_editProgrammatic;
    m_line->setValidator(validator);
    HostWidget(m_line);
    // EN_CHANGE goes only when SetEventMask included ENM_CHANGE and the window exists; changes
    // made by the program are reported as well, since textChanged fires for them too.
    connect(m_line, &QLineEdit::textChanged, this, [this] {
        if ((m_eventMask & ENM_CHANGE) && GetSafeHwnd()) NotifyParent(EN_CHANGE);
    });
}

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(QString(), style, rect, parent, id);
}

int CEdit::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    // ApplyStyle reads GetStyle, so it runs once the window has been created with its style.
    ApplyStyle();
    return 0;
}

void CEdit::ApplyStyle()
{
    const DWORD style = GetStyle();
    m_line->setReadOnly(style & ES_READONLY);
    m_line->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    // Only the alignment bits are passed on; SetAlignment decides between them.
    SetAlignment(style & (ES_CENTER | ES_RIGHT));
    // A frame is drawn for WS_BORDER or WS_EX_CLIENTEDGE, replacing the frameless start made in
    // the constructor.
    m_line->setFrame((style & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE));
    // digitsOnly is set either way, so a style without ES_NUMBER also turns the digit check off.
    static_cast<CEditValidator*>(const_cast<QValidator*>(m_line->validator()))->digitsOnly = style & ES_NUMBER;
}

void CEdit::SetWindowText(const QString& text)
{
    // The scope lets the validator accept any text here, e.g. letters in an ES_NUMBER edit.
    ProgrammaticScope scope(g_editProgrammatic);
    CWnd::SetWindowText(text);
    m_line->setText(text);
}

QString CEdit::GetWindowText() const { return m_line->text(); }

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    (void)noScroll;
    const int len = static_cast<int>(m_line->text().size());
    // A negative start removes the selection and leaves the text and cursor alone.
    if (start < 0) {
        m_line->deselect();
        return;
    }
    // An end of -1 or one past the text selects up to the end: with "hello", SetSel(2, -1) selects
    // from 2 with length 3, i.e. "llo".
    if (end < 0 || end > len) end = len;
    start = std::min(start, len);
    m_line->setSelection(start, end - start);
}

void CEdit::GetSel(int& start, int& end) const
{
    // With nothing selected both ends are the cursor position, so start == end tells that there is
    // no selection.
    if (m_line->hasSelectedText()) {
        start = m_line->selectionStart();
        end = m_line->selectionEnd();
    } else {
        start = end = m_line->cursorPosition();
    }
}

void CEdit::ReplaceSel(const QString& text, BOOL canUndo)
{
    (void)canUndo;
    ProgrammaticScope scope(g_editProgrammatic);
    // insert replaces the selection, or inserts at the cursor, and passes through the validator,
    // which the scope makes accept it.
    m_line->insert(text);
}

BOOL CEdit::Redo()
{
    // FALSE when there is nothing to redo, and the text stays as it is.
    if (!m_line->isRedoAvailable()) return FALSE;
    m_line->redo();
    return TRUE;
}

BOOL CEdit::CanUndo() const { return m_line->isUndoAvailable(); }

BOOL CEdit::CanRedo() const { return m_line->isRedoAvailable(); }

// Zero or less gives 32767, the line edit's own default length limit.
void CEdit::SetLimitText(int max) { m_line->setMaxLength(max > 0 ? max : 32767); }

int CEdit::GetLimitText() const { return m_line->maxLength(); }

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    ModifyStyle(readOnly ? 0u : ES_READONLY, readOnly ? ES_READONLY : 0u);
    m_line->setReadOnly(readOnly != FALSE);
    return TRUE;
}

// The point is in this window's coordinates and is mapped into the line edit's before asking which
// character position lies there.
int CEdit::CharFromPos(CPoint point) const { return m_line->cursorPositionAt(m_line->mapFrom(this, point.ToQPoint())); }

void CEdit::SetTextMargins(int left, int top, int right, int bottom) { m_line->setTextMargins(left, top, right, bottom); }

void CEdit::SetBackgroundColor(COLORREF colour)
{
    // Base is the field's background; the palette is copied, changed and set back so that other
    // colours stay.
    QPalette p = m_line->palette();
    p.setColor(QPalette::Base, ToQColor(colour));
    m_line->setPalette(p);
}

void CEdit::SetTextColor(COLORREF colour)
{
    QPalette p = m_line->palette();
    p.setColor(QPalette::Text, ToQColor(colour));
    m_line->setPalette(p);
}

// ES_RIGHT wins when both bits are set, neither gives left; the text is always centred vertically.
void CEdit::SetAlignment(DWORD esAlign)
{
    const Qt::Alignment h = (esAlign & ES_RIGHT) ? Qt::AlignRight : (esAlign & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    m_line->setAlignment(h | Qt::AlignVCenter);
}

void CEdit::EnableDragDrop(bool enable)
{
    // Both move together; the constructor starts with both off.
    m_line->setDragEnabled(enable);
    m_line->setAcceptDrops(enable);
}

void CEdit::SetFrame(bool frame) { m_line->setFrame(frame); }

DWORD CEdit::SetEventMask(DWORD mask)
{
    // The old mask is returned so a caller can restore it; only ENM_CHANGE is read, by the
    // textChanged handler.
    const DWORD old = m_eventMask;
    m_eventMask = mask;
    return old;
}

void CEdit::SetInputValidator(std::function<bool(const QString&)> validator)
{
    // Replaces any earlier hook; an empty function turns the check off, since validate tests it
    // before calling.
    static_cast<CEditValidator*>(const_cast<QValidator*>(m_line->validator()))->hook = std::move(validator);
}

LRESULT CEdit::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Focus changes become notifications to the parent and the clipboard messages act on the line
    // edit, all answering 0.
    case WM_SETFOCUS: NotifyParent(EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(EN_KILLFOCUS); return 0;
    case WM_CUT: m_line->cut(); return 0;
    case WM_COPY: m_line->copy(); return 0;
    case WM_PASTE: m_line->paste(); return 0;
    case WM_CLEAR: m_line->del(); return 0;
    case WM_UNDO:
        // WM_UNDO answers whether there was anything to undo.
        if (!m_line->isUndoAvailable()) return FALSE;
        m_line->undo();
        return TRUE;
    default: return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------
// CMultiLineEdit

CMultiLineEdit::CMultiLineEdit()
{
    m_text = new QPlainTextEdit;
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    HostWidget(m_text);
}

BOOL CMultiLineEdit::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(QString(), style, rect, parent, id);
}

int CMultiLineEdit::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    // Read-only and the frame come from the styles given to Create; SetReadOnly keeps ES_READONLY
    // and the widget in step afterwards.
    m_text->setReadOnly(GetStyle() & ES_READONLY);
    m_text->setFrameShape((GetStyle() & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    return 0;
}

void CMultiLineEdit::SetWindowText(const QString& text)
{
    CWnd::SetWindowText(text);
    QString plain = text;
    // "\r\n" line ends become "\n", so "a\r\nb" shows as the two lines "a" and "b".
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(plain);
}

QString CMultiLineEdit::GetWindowText() const { return m_text->toPlainText(); }

BOOL CMultiLineEdit::SetReadOnly(BOOL readOnly)
{
    ModifyStyle(readOnly ? 0u : ES_READONLY, readOnly ? ES_READONLY : 0u);
    m_text->setReadOnly(readOnly != FALSE);
    return TRUE;
}

// ---------------------------------------------------------------------------
// CComboBox

// The combo box widget, reporting its list opening and closing.
class CComboPopupWatcher final : public QComboBox {
public:
    // Needs the owning CComboBox to reach its m_dropped flag and NotifyParent.
    explicit CComboPopupWatcher(CComboBox* owner) : m_owner(owner) {}
    void showPopup() override
    {
        // CBN_DROPDOWN goes before the list opens, so the parent can fill it first; m_dropped is
        // set before the list opens, so GetDroppedState already answers true inside the list's
        // showing.
        if (m_owner->GetSafeHwnd()) m_owner->NotifyParent(CBN_DROPDOWN);
        m_owner->m_dropped = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // The flag is read and cleared together, so CBN_CLOSEUP goes once per opening even if
        // hidePopup runs again on a closed list.
        const bool was = m_owner->m_dropped;
        m_owner->m_dropped = false;
        if (was && m_owner->GetSafeHwnd()) m_owner->NotifyParent(CBN_CLOSEUP);
    }

private:
    CComboBox* m_owner;
};

namespace {
// A counter, not a flag, so nested silent calls (SetWindowText calling SetCurSel) stay silent
// until the outermost returns.
class SilentScope {
public:
    explicit SilentScope(int& counter) : m_counter(counter) { ++m_counter; }
    ~SilentScope() { --m_counter; }

private:
    int& m_counter;
};
} // namespace

CComboBox::CComboBox()
{
    m_combo = new CComboPopupWatcher(this);
    m_combo->setContextMenuPolicy(Qt::NoContextMenu);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    HostWidget(m_combo);
    // currentIndexChanged also fires for changes from code; the m_silent test keeps changes made
    // through this class's own calls from reaching the parent.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_silent && GetSafeHwnd()) NotifyParent(CBN_SELCHANGE);
    });
    // activated comes from the user choosing an item and is reported as CBN_SELENDOK.
    connect(m_combo, &QComboBox::activated, this, [this] {
        if (!m_silent && GetSafeHwnd()) NotifyParent(CBN_SELENDOK);
    });
    connect(m_combo, &QComboBox::editTextChanged, this, [this] {
        // Only the kinds with an edit field report CBN_EDITCHANGE.
        if (!m_silent && m_combo->isEditable() && GetSafeHwnd()) NotifyParent(CBN_EDITCHANGE);
    });
}

BOOL CComboBox::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    // The height given is the extent with the list dropped, and the window is made only as tall as
    // the field. E.g. a rect 200 high and a preferred field height of 24 give a 24-pixel window,
    // with 200 kept for the list.
    m_droppedHeight = rect.Height();
    // A height set earlier by SetItemHeight is kept; otherwise the smaller of the given and the
    // preferred height is used.
    if (!m_fieldHeight) m_fieldHeight = std::min(rect.Height(), m_combo->sizeHint().height());
    return CWnd::Create(QString(), style, CRect(rect.left, rect.top, rect.right, rect.top + m_fieldHeight), parent, id);
}

int CComboBox::OnCreate(LPCREATESTRUCT cs)
{
    SilentScope silent(m_silent);
    // Only CBS_DROPDOWN and CBS_SIMPLE get a field the user can type in; any other kind only
    // chooses from the list.
    m_combo->setEditable((cs->style & 0x3) == CBS_DROPDOWN || (cs->style & 0x3) == CBS_SIMPLE);
    const int rowHeight = std::max(1, m_combo->fontMetrics().height() + 2);
    // The visible rows fill the list's part of the dropped height: dropped 200, field 24 and rows
    // of 16+2 = 18 pixels give (200-24)/18 = 9 rows, and never fewer than 1.
    m_combo->setMaxVisibleItems(std::max(1, (m_droppedHeight - m_fieldHeight) / rowHeight));
    return 0;
}

LRESULT CComboBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A height given to the window is the extent of the dropped list; the
    // window keeps the selection field's height.
    if (msg == WM_SIZE && m_fieldHeight > 0) {
        // The new height is the high word of lParam.
        const int h = HIWORD(static_cast<uintptr_t>(lParam));
        // Any other height is taken as the new dropped extent and the window is put back to the
        // field's height; a size that already has the field's height goes on to CWnd.
        if (h != m_fieldHeight) {
            m_droppedHeight = h;
            resize(width(), m_fieldHeight);
            return 0;
        }
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

LRESULT CComboBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Focus changes become CBN_SETFOCUS and CBN_KILLFOCUS to the parent.
    case WM_SETFOCUS: NotifyParent(CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(CBN_KILLFOCUS); return 0;
    default: return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

int CComboBox::InsertString(int index, const QString& text)
{
    SilentScope silent(m_silent);
    const int before = m_combo->currentIndex();
    // An index out of range appends: with 3 items, index -1 inserts at 3 and 3 is returned.
    if (index < 0 || index > m_combo->count()) index = m_combo->count();
    m_combo->insertItem(index, text);
    // QComboBox makes the first item added to an empty box current; when nothing was selected
    // before, that is undone.
    if (before < 0) m_combo->setCurrentIndex(-1); // adding never selects
    return index;
}

int CComboBox::AddString(const QString& text)
{
    int index = m_combo->count();
    if (GetStyle() & CBS_SORT) {
        // With CBS_SORT the item goes after every item that compares lower or equal ignoring case,
        // so equal items stay in the order they were added: with "a" and "c", "B" goes to 1.
        index = 0;
        while (index < m_combo->count() && QString::compare(m_combo->itemText(index), text, Qt::CaseInsensitive) <= 0) ++index;
    }
    return InsertString(index, text);
}

int CComboBox::DeleteString(int index)
{
    // A bad index is refused with CB_ERR; otherwise the count left is returned.
    if (index < 0 || index >= m_combo->count()) return CB_ERR;
    SilentScope silent(m_silent);
    const bool wasCurrent = m_combo->currentIndex() == index;
    m_combo->removeItem(index);
    // Removing the current item would let QComboBox make a neighbour current; the selection is
    // cleared instead.
    if (wasCurrent) m_combo->setCurrentIndex(-1);
    return m_combo->count();
}

void CComboBox::ResetContent()
{
    SilentScope silent(m_silent);
    // Silent, so emptying the box sends no CBN_SELCHANGE.
    m_combo->clear();
}

int CComboBox::GetCount() const { return m_combo->count(); }

// No selection (-1) is reported as CB_ERR.
int CComboBox::GetCurSel() const { return m_combo->currentIndex() < 0 ? CB_ERR : m_combo->currentIndex(); }

int CComboBox::SetCurSel(int index)
{
    SilentScope silent(m_silent);
    // Any index out of range, -1 included, clears the selection and answers CB_ERR; silent either
    // way, so no CBN_SELCHANGE.
    if (index < 0 || index >= m_combo->count()) {
        m_combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    m_combo->setCurrentIndex(index);
    return index;
}

int CComboBox::GetLBText(int index, QString& text) const
{
    // A bad index answers CB_ERR and leaves `text` as it was; otherwise the text's length is
    // returned.
    if (index < 0 || index >= m_combo->count()) return CB_ERR;
    text = m_combo->itemText(index);
    return static_cast<int>(text.size());
}

QString CComboBox::GetLBText(int index) const
{
    // An empty string for a bad index.
    QString s;
    GetLBText(index, s);
    return s;
}

int CComboBox::GetLBTextLen(int index) const
{
    // The length, or CB_ERR for a bad index.
    QString s;
    return GetLBText(index, s);
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    if (index < 0 || index >= m_combo->count()) return CB_ERR;
    // Stored as qulonglong so any DWORD_PTR value fits.
    m_combo->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    if (index < 0 || index >= m_combo->count()) return static_cast<DWORD_PTR>(CB_ERR);
    // A bad index gives CB_ERR converted to DWORD_PTR; an item given no data answers 0, from the
    // empty QVariant.
    return static_cast<DWORD_PTR>(m_combo->itemData(index).toULongLong());
}

int CComboBox::FindString(int startAfter, const QString& prefix) const
{
    const int n = m_combo->count();
    // Each item is checked once, starting just after startAfter and wrapping round: 5 items and
    // startAfter 3 check 4, 0, 1, 2, 3; a negative startAfter starts at 0. An empty box skips the
    // loop, so there is no division by zero.
    for (int k = 1; k <= n; ++k) {
        const int i = ((startAfter < 0 ? -1 : startAfter) + k) % n;
        // A case-insensitive prefix match, so an empty prefix matches the first item checked.
        if (m_combo->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
    }
    return CB_ERR;
}

int CComboBox::FindStringExact(int startAfter, const QString& text) const
{
    const int n = m_combo->count();
    for (int k = 1; k <= n; ++k) {
        const int i = ((startAfter < 0 ? -1 : startAfter) + k) % n;
        // The whole text must match, ignoring case.
        if (QString::compare(m_combo->itemText(i), text, Qt::CaseInsensitive) == 0) return i;
    }
    return CB_ERR;
}

int CComboBox::SelectString(int startAfter, const QString& prefix)
{
    const int i = FindString(startAfter, prefix);
    // Selects through SetCurSel, so no CBN_SELCHANGE goes to the parent.
    if (i != CB_ERR) SetCurSel(i);
    return i;
}

BOOL CComboBox::GetDroppedState() const { return m_dropped; }

void CComboBox::ShowDropDown(BOOL show)
{
    // Acts only when the state differs; the watcher's overrides send CBN_DROPDOWN or CBN_CLOSEUP
    // as for the user.
    if (show && !m_dropped) m_combo->showPopup();
    else if (!show && m_dropped) m_combo->hidePopup();
}

void CComboBox::SetListBackgroundColor(COLORREF colour)
{
    QPalette p = m_combo->view()->palette();
    p.setColor(QPalette::Base, ToQColor(colour));
    m_combo->view()->setPalette(p);
}

int CComboBox::SetDroppedWidth(int width)
{
    // A minimum width, so the list is never narrower than the box itself.
    m_combo->view()->setMinimumWidth(width);
    return width;
}

// Reports the larger of that minimum and the window's width, the width the list actually gets.
int CComboBox::GetDroppedWidth() const { return std::max(m_combo->view()->minimumWidth(), this->width()); }

int CComboBox::SetItemHeight(int index, UINT height)
{
    // Only -1, the selection field, is handled; other indexes are ignored and answer 0.
    if (index != -1) return 0;
    // The field is the given height plus 6 pixels: 18 gives 24. Before creation it is only kept,
    // for Create to use.
    m_fieldHeight = static_cast<int>(height) + 6;
    if (GetSafeHwnd()) resize(width(), m_fieldHeight);
    return 0;
}

int CComboBox::GetItemHeight(int index) const
{
    // For -1 the 6 pixels are taken off again; items answer the font height plus 2, the row height
    // OnCreate uses.
    if (index == -1) return (m_fieldHeight ? m_fieldHeight : height()) - 6;
    return m_combo->fontMetrics().height() + 2;
}

void CComboBox::SetWindowText(const QString& text)
{
    SilentScope silent(m_silent);
    CWnd::SetWindowText(text);
    // An editable box gets the text in its field. Otherwise the item whose whole text matches
    // ignoring case is selected, and when none matches, the CB_ERR from FindStringExact makes
    // SetCurSel clear the selection.
    if (m_combo->isEditable()) m_combo->setEditText(text);
    else SetCurSel(FindStringExact(-1, text));
}

QString CComboBox::GetWindowText() const { return m_combo->currentText(); }

// ---------------------------------------------------------------------------
// CScrollBar

CScrollBar::CScrollBar()
{
    m_bar = new QScrollBar;
    m_bar->setContextMenuPolicy(Qt::NoContextMenu);
    HostWidget(m_bar);
    // Every user action on the bar goes to OnAction.
    connect(m_bar, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    connect(m_bar, &QAbstractSlider::sliderReleased, this, [this] {
        // On release the owner gets the final track position and then SB_ENDSCROLL.
        const int track = m_bar->sliderPosition();
        Notify(SB_THUMBPOSITION, track);
        Notify(SB_ENDSCROLL, 0);
        // Puts the thumb back to m_info.nPos, which the owner's handlers may have changed.
        Apply(); // the thumb stays where the owner put the position
    });
}

BOOL CScrollBar::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(QString(), style, rect, parent, id);
}

int CScrollBar::OnCreate(LPCREATESTRUCT cs)
{
    // SBS_VERT gives a vertical bar, any other style a horizontal one.
    m_bar->setOrientation((cs->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    // Pushes range, page and position set before creation into the widget.
    Apply();
    return 0;
}

int CScrollBar::GetScrollLimit() const
{
    const int page = static_cast<int>(m_info.nPage);
    // The highest position is nMax less one page less one, never below nMin: nMin 0, nMax 99 and
    // nPage 10 give 90, so the last page shows 90 to 99. A page of 0 gives nMax.
    return std::max(m_info.nMin, m_info.nMax - std::max(page - 1, 0));
}

void CScrollBar::Apply()
{
    // While m_applying is set, OnAction ignores the slider's reactions to these calls.
    m_applying = true;
    m_bar->setRange(m_info.nMin, GetScrollLimit());
    // A page of 0 still steps by 1.
    m_bar->setPageStep(std::max(1, static_cast<int>(m_info.nPage)));
    m_bar->setSingleStep(1);
    m_bar->setSliderPosition(m_info.nPos);
    m_bar->setValue(m_info.nPos);
    m_applying = false;
}

BOOL CScrollBar::SetScrollInfo(const SCROLLINFO* info, BOOL redraw)
{
    (void)redraw;
    if (!info) return FALSE;
    // fMask selects which fields are taken; an nMax below nMin is raised to nMin.
    if (info->fMask & SIF_RANGE) {
        m_info.nMin = info->nMin;
        m_info.nMax = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) m_info.nPage = info->nPage;
    if (info->fMask & SIF_POS) m_info.nPos = info->nPos;
    // The position is clamped to the new limits whatever the mask: range 0..9 with page 10 has
    // limit 0, so a position of 50 becomes 0.
    m_info.nPos = std::clamp(m_info.nPos, m_info.nMin, GetScrollLimit());
    Apply();
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const
{
    if (!info) return FALSE;
    // Only the requested fields are written. The track position is where the thumb is, which
    // differs from nPos while it is dragged.
    info->fMask = mask;
    if (mask & SIF_RANGE) {
        info->nMin = m_info.nMin;
        info->nMax = m_info.nMax;
    }
    if (mask & SIF_PAGE) info->nPage = m_info.nPage;
    if (mask & SIF_POS) info->nPos = m_info.nPos;
    if (mask & SIF_TRACKPOS) info->nTrackPos = m_bar->sliderPosition();
    return TRUE;
}

int CScrollBar::SetScrollPos(int pos, BOOL redraw)
{
    (void)redraw;
    const int prev = m_info.nPos;
    // The new position is clamped the same way as in SetScrollInfo; the previous one is returned.
    m_info.nPos = std::clamp(pos, m_info.nMin, GetScrollLimit());
    Apply();
    return prev;
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw)
{
    // Only nMin and nMax are read, since the mask is SIF_RANGE.
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    SetScrollInfo(&si, redraw);
}

void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const
{
    if (minPos) *minPos = m_info.nMin;
    if (maxPos) *maxPos = m_info.nMax;
}

void CScrollBar::Notify(UINT code, int pos)
{
    CWnd* parent = GetParent();
    // Nothing is sent without a parent or before the window exists.
    if (!parent || !GetSafeHwnd()) return;
    // The code goes in the low word and the position in the high word, which keeps only 16 bits of
    // it, with this bar's handle as lParam.
    parent->SendMessage(IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<unsigned>(pos)),
                        HandleToLParam(GetSafeHwnd()));
}

int ScrollCodeFromSliderAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    // Slider actions with no scroll code, such as SliderNoAction, give -1 and are dropped by
    // OnAction.
    default: return -1;
    }
}

void CScrollBar::OnAction(int action)
{
    // Ignores slider changes made by Apply and by the restore below.
    if (m_applying) return;
    const int code = ScrollCodeFromSliderAction(action);
    if (code < 0) return;
    if (code == SB_THUMBTRACK) {
        // The thumb follows the mouse; the owner reads the track position.
        Notify(SB_THUMBTRACK, m_bar->sliderPosition());
        return;
    }
    // The parent's handler may destroy this bar; the guard tells whether it is still there before
    // it is touched again.
    QPointer<CScrollBar> guard(this);
    Notify(static_cast<UINT>(code), 0);
    if (!guard) return;
    // The bar itself does not move: the owner sets the position it wants.
    m_applying = true;
    // The slider has already moved by a step or page; this puts it back to nPos, which the owner
    // may have changed through SetScrollPos.
    m_bar->setSliderPosition(m_info.nPos);
    m_applying = false;
}

// ---------------------------------------------------------------------------
// CSpinButtonCtrl

CSpinButtonCtrl::CSpinButtonCtrl()
{
    auto* face = new QWidget;
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The up arrow steps +1 and the down arrow -1; auto-repeat makes a held arrow click again and
    // again.
    for (int delta : {+1, -1}) {
        auto* arrow = new QToolButton;
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        // No focus, so the buddy keeps the keyboard while the arrows are clicked.
        arrow->setFocusPolicy(Qt::NoFocus);
        // Ignored lets the two arrows share the control's height whatever their preferred size.
        arrow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        column->addWidget(arrow);
        connect(arrow, &QToolButton::clicked, this, [this, delta] { Step(delta); });
    }
    HostWidget(face);
}

BOOL CSpinButtonCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(QString(), style, rect, parent, id);
}

int CSpinButtonCtrl::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    return 0;
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CSpinButtonCtrl::SetPos32(int pos)
{
    const int old = m_pos;
    // Clamped to the range taken either way round: range 10..0 and pos 15 give 10. With
    // UDS_SETBUDDYINT the buddy shows the new number; the old position is returned.
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if ((GetStyle() & UDS_SETBUDDYINT) && m_buddy) m_buddy->SetWindowText(QString::number(m_pos));
    return old;
}

int CSpinButtonCtrl::GetPos32(BOOL* error) const
{
    if (error) *error = FALSE;
    // With a buddy that shows the number, its text is read back, so a number typed into it counts.
    // Spaces at the ends and commas are dropped ("1,234" reads as 1234) and the value is clamped
    // but not stored.
    if ((GetStyle() & UDS_SETBUDDYINT) && m_buddy) {
        bool ok = false;
        QString t = m_buddy->GetWindowText().trimmed();
        t.remove(QLatin1Char(','));
        const int v = t.toInt(&ok);
        if (!ok) {
            // Text that is not a number sets *error and answers the last position set.
            if (error) *error = TRUE;
            return m_pos;
        }
        return std::clamp(v, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    }
    return m_pos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    CWnd* old = m_buddy;
    // The filter sits on the buddy's focus proxy when it has one, as that widget takes the key
    // presses; the old buddy's is removed the same way.
    if (old) (old->focusProxy() ? old->focusProxy() : old)->removeEventFilter(this);
    m_buddy = buddy;
    if (buddy) (buddy->focusProxy() ? buddy->focusProxy() : buddy)->installEventFilter(this);
    return old;
}

void CSpinButtonCtrl::Step(int delta)
{
    // A disabled control does not step, neither from the arrows nor from the keys.
    if (!IsWindowEnabled()) return;
    const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    // A range given upside down steps the other way, as on Win32.
    const int dir = m_lower <= m_upper ? delta : -delta;
    // The base is GetPos32, so a number typed into the buddy is stepped from. A long long keeps
    // INT_MAX + 1 from overflowing before it is compared.
    long long next = static_cast<long long>(GetPos32()) + dir;
    // With UDS_WRAP, passing one end goes to the other; without it, the position stops there.
    // Range 0..9 at 9 stepped up gives 0 with wrap and 9 without.
    if (next > hi) next = (GetStyle() & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (GetStyle() & UDS_WRAP) ? hi : lo;
    SetPos32(static_cast<int>(next));
    if (CWnd* parent = GetParent()) {
        QPointer<CSpinButtonCtrl> guard(this);
        // The parent gets WM_VSCROLL with SB_THUMBPOSITION and then SB_ENDSCROLL, both carrying
        // the new position.
        parent->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(m_pos)), HandleToLParam(GetSafeHwnd()));
        // The guard and the second GetParent skip SB_ENDSCROLL when the first handler destroyed
        // the control or took its parent away.
        if (guard && GetParent()) GetParent()->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, static_cast<unsigned>(m_pos)), HandleToLParam(GetSafeHwnd()));
    }
}

bool CSpinButtonCtrl::eventFilter(QObject* watched, QEvent* e)
{
    // Up and Down pressed in the buddy step the control when UDS_ARROWKEYS is set, and the key is
    // consumed; every other event goes on as usual.
    if (m_buddy && watched == (m_buddy->focusProxy() ? m_buddy->focusProxy() : m_buddy.data()) && e->type() == QEvent::KeyPress &&
        (GetStyle() & UDS_ARROWKEYS)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return CWnd::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// CButton

CButton::CButton() = default;

BOOL CButton::Create(const QString& caption, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(caption, style, rect, parent, id);
}

int CButton::OnCreate(LPCREATESTRUCT cs)
{
    // The widget is chosen by the kind in the style, so a button has no widget until it is
    // created, and m_button or m_group is set, never both.
    const DWORD kind = cs->style & BS_TYPEMASK;
    switch (kind) {
    case BS_GROUPBOX:
        // The title loses its '&' marks. Mouse events pass through, so clicks reach the controls
        // drawn inside the box.
        m_group = new QGroupBox(StripPrefix(cs->name));
        HostWidget(m_group);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        return 0;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(cs->name);
        box->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        m_button = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(cs->name);
        // Qt's own exclusivity is off; OnClicked clears the group's other automatic radio buttons,
        // bounded by WS_GROUP.
        radio->setAutoExclusive(false);
        m_button = radio;
        break;
    }
    default: {
        auto* push = new QPushButton(cs->name);
        // Only BS_DEFPUSHBUTTON is marked default. Auto-default is off, so focusing another push
        // button does not make it the default.
        push->setDefault(kind == BS_DEFPUSHBUTTON);
        push->setAutoDefault(false);
        m_button = push;
        break;
    }
    }
    // WS_TABSTOP gives focus by tab and click; without it only a click focuses the button.
    m_button->setFocusPolicy((cs->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    HostWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] { OnClicked(); });
    return 0;
}

void CButton::OnClicked()
{
    const DWORD kind = GetButtonStyle();
    if (kind == BS_CHECKBOX || kind == BS_3STATE || kind == BS_RADIOBUTTON) {
        // The plain kinds leave their state to the owner.
        m_button->blockSignals(true);
        m_button->toggle();
        m_button->blockSignals(false);
    } else if (kind == BS_AUTORADIOBUTTON) {
        // Checked outright: with exclusivity off, Qt would otherwise uncheck a radio button
        // clicked while already checked.
        SetCheck(BST_CHECKED);
        // Clear the other automatic radio buttons of the group: from the
        // group's first window up to the next window with WS_GROUP.
        CWnd* start = this;
        // Walks back to the group's first window, the nearest earlier one with WS_GROUP, or the
        // first sibling.
        while (!(start->GetStyle() & WS_GROUP)) {
            CWnd* prev = start->GetWindow(GW_HWNDPREV);
            if (!prev) break;
            start = prev;
        }
        // Goes forward until the next window with WS_GROUP. E.g. A (WS_GROUP), B, C and then D
        // (WS_GROUP): clicking C unchecks A and B and stops at D.
        for (CWnd* w = start; w; w = w->GetWindow(GW_HWNDNEXT)) {
            if (w != start && (w->GetStyle() & WS_GROUP)) break;
            auto* b = qobject_cast<CButton*>(w);
            if (b && b != this && b->GetButtonStyle() == BS_AUTORADIOBUTTON) b->SetCheck(BST_UNCHECKED);
        }
    }
    // Sent after all states are settled, so the parent reads the final checks.
    NotifyParent(BN_CLICKED);
}

int CButton::GetCheck() const
{
    auto* box = qobject_cast<QCheckBox*>(m_button);
    // Check boxes report all three states.
    if (box) return box->checkState() == Qt::Checked ? BST_CHECKED : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
    // Other buttons report only checked or not; without a widget, unchecked.
    return m_button && m_button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    if (!m_button) return;
    // Signals are blocked, so setting the state sends no BN_CLICKED; a push button, not checkable,
    // is left unchanged.
    m_button->blockSignals(true);
    if (auto* box = qobject_cast<QCheckBox*>(m_button))
        box->setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    else if (m_button->isCheckable())
        m_button->setChecked(check == BST_CHECKED);
    m_button->blockSignals(false);
}

void CButton::SetWindowText(const QString& text)
{
    CWnd::SetWindowText(text);
    // Buttons get the text with its '&' marks, which Qt also reads as a mnemonic; a group box gets
    // the stripped title.
    if (m_button) m_button->setText(text);
    if (m_group) m_group->setTitle(StripPrefix(text));
}

// The stored window text, with its '&' marks.
QString CButton::GetWindowText() const { return CWnd::GetWindowText(); }

void CButton::Click()
{
    // Goes through the widget's click, so OnClicked runs and the parent gets BN_CLICKED as for a
    // mouse click; nothing happens before creation, and Qt ignores a click on a disabled button.
    if (m_button) m_button->click();
}

// ---------------------------------------------------------------------------
// CStatic

CStatic::CStatic()
{
    m_label = new QLabel;
    // Plain text, so characters such as '<' are shown as written.
    m_label->setTextFormat(Qt::PlainText);
    HostWidget(m_label);
}

BOOL CStatic::Create(const QString& text, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(text, style, rect, parent, id);
}

int CStatic::OnCreate(LPCREATESTRUCT cs)
{
    const DWORD kind = cs->style & SS_TYPEMASK;
    // The kind sets the horizontal alignment. SS_CENTERIMAGE centres vertically, otherwise the
    // text sits at the top, and a bitmap is centred both ways.
    Qt::Alignment a = kind == SS_CENTER ? Qt::AlignHCenter : kind == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    a |= (cs->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    if (kind == SS_BITMAP) a = Qt::AlignCenter;
    m_label->setAlignment(a);
    // Only the three text kinds wrap words.
    m_label->setWordWrap(kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT);
    // Without SS_NOTIFY, mouse events pass through to what lies underneath.
    if (!(cs->style & SS_NOTIFY)) setAttribute(Qt::WA_TransparentForMouseEvents);
    // The creation text goes through SetWindowText so its '&' marks are handled as for any later
    // text.
    SetWindowText(cs->name);
    return 0;
}

void CStatic::SetWindowText(const QString& text)
{
    m_raw = text;
    CWnd::SetWindowText(text);
    // With SS_NOPREFIX the text is shown as given; otherwise "Save && Exit" shows as "Save &
    // Exit".
    m_label->setText((GetStyle() & SS_NOPREFIX) ? text : StripPrefix(text));
}

void CStatic::SetBitmap(const QPixmap& picture)
{
    // The picture replaces any text in the label until the next SetWindowText.
    m_label->setPixmap(picture);
}
