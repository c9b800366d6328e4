/*
 * CEdit hosts a frameless QLineEdit inside its window and passes the line edit's text changes to
 * the parent as EN_CHANGE once the window exists. One flag, g_editProgrammatic, is raised by
 * ProgrammaticScope around SetWindowText and ReplaceSel, so the validator accepts the program's
 * text while still refusing typed non-digits under ES_NUMBER. The style bits reach the line edit
 * in OnCreate through ApplyStyle, so read-only, password, alignment, frame and digits-only take
 * effect only after Create. Cut, copy, paste, clear and undo arrive as messages in DefWindowProc,
 * which performs them on the line edit.
 */
#include "platform/system/Edit.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {

// Refuses anything but digits in an ES_NUMBER edit; the program's own text always passes.
class CEditValidator final : public QValidator {
public:
    explicit CEditValidator(QObject* parent) : QValidator(parent) {}
    // Set from ES_NUMBER by ApplyStyle each time the window is created.
    bool digitsOnly = false;
    // Points at g_editProgrammatic; while it is null, program text gets no bypass.
    const bool* programmatic = nullptr;

    State validate(QString& text, int&) const override
    {
        // Text set by the program is accepted unchecked, so SetWindowText can put letters into an
        // ES_NUMBER edit.
        if (programmatic && *programmatic)
            return Acceptable;
        // An empty text has no non-digit in it, so clearing a digits-only edit is allowed.
        if (digitsOnly && std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isDigit(); }))
            return Invalid;
        return Acceptable;
    }
};

class ProgrammaticScope {
public:
    // The old value is restored, not cleared, so in nested scopes the flag stays raised until the
    // outermost one ends.
    explicit ProgrammaticScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~ProgrammaticScope() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

// One flag is shared by every edit, so changing one edit's text also lets the validators of the
// others accept text in that time.
bool g_editProgrammatic = false; // set while the program itself changes an edit's text

} // namespace

CEdit::CEdit()
{
    m_line = new QLineEdit;
    m_line->setFrame(false);
    m_line->setContextMenuPolicy(Qt::NoContextMenu);
    m_line->setDragEnabled(false);
    m_line->setAcceptDrops(false);
    // Parented to the line edit, so it is freed with it; ApplyStyle casts the installed validator
    // back to this class.
    auto* validator = new CEditValidator(m_line);
    validator->programmatic = &g_editProgrammatic;
    m_line->setValidator(validator);
    HostWidget(m_line);
    connect(m_line, &QLineEdit::textChanged, this, [this] {
        // A text change made before the window is created notifies no parent.
        if (GetSafeHwnd())
            NotifyParent(EN_CHANGE);
    });
}

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(QString(), style, rect, parent, id);
}

int CEdit::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    ApplyStyle();
    return 0;
}

void CEdit::ApplyStyle()
{
    const DWORD style = GetStyle();
    m_line->setReadOnly(style & ES_READONLY);
    m_line->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    SetAlignment(style & (ES_CENTER | ES_RIGHT));
    m_line->setFrame((style & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE));
    // The cast holds only while the validator installed in the constructor is still the line
    // edit's.
    static_cast<CEditValidator*>(const_cast<QValidator*>(m_line->validator()))->digitsOnly = style & ES_NUMBER;
}

void CEdit::SetWindowText(const QString& text)
{
    ProgrammaticScope scope(g_editProgrammatic);
    // setText raises textChanged while the flag is up, so the parent gets EN_CHANGE for program
    // text too.
    CWnd::SetWindowText(text);
    m_line->setText(text);
}

QString CEdit::GetWindowText() const { return m_line->text(); }

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    (void)noScroll;
    const int len = static_cast<int>(m_line->text().size());
    if (start < 0) {
        m_line->deselect();
        return;
    }
    // A negative or too-large end means the end of the text. For example, with "hello" (length 5),
    // SetSel(2, -1) selects 2 to 5, which is 3 characters.
    if (end < 0 || end > len)
        end = len;
    // A start past the end becomes the end, so SetSel(7, 9) on "hello" selects nothing at 5.
    start = std::min(start, len);
    m_line->setSelection(start, end - start);
}

void CEdit::GetSel(int& start, int& end) const
{
    if (m_line->hasSelectedText()) {
        start = m_line->selectionStart();
        end = m_line->selectionEnd();
    } else {
        // With no selection, both ends report the caret position.
        start = end = m_line->cursorPosition();
    }
}

void CEdit::ReplaceSel(const QString& text, BOOL canUndo)
{
    (void)canUndo;
    ProgrammaticScope scope(g_editProgrammatic);
    m_line->insert(text);
}

// A limit of 0 or less is stored as 32767, which GetLimitText then returns.
void CEdit::SetLimitText(int max) { m_line->setMaxLength(max > 0 ? max : 32767); }

int CEdit::GetLimitText() const { return m_line->maxLength(); }

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    // Keeps the ES_READONLY style bit in step with the line edit, because IsReadOnly reads the
    // style and not the line edit.
    ModifyStyle(readOnly ? 0u : ES_READONLY, readOnly ? ES_READONLY : 0u);
    m_line->setReadOnly(readOnly != FALSE);
    return TRUE;
}

// The point is in the edit's own coordinates and is mapped into the line edit's before the lookup.
int CEdit::CharFromPos(CPoint point) const { return m_line->cursorPositionAt(m_line->mapFrom(this, point.ToQPoint())); }

void CEdit::SetBackgroundColor(COLORREF colour)
{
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

void CEdit::SetAlignment(DWORD esAlign)
{
    const Qt::Alignment h = (esAlign & ES_RIGHT)    ? Qt::AlignRight
                            : (esAlign & ES_CENTER) ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
    // Text is always centred vertically. ES_RIGHT wins when both alignment bits are set.
    m_line->setAlignment(h | Qt::AlignVCenter);
}

void CEdit::SetFrame(bool frame) { m_line->setFrame(frame); }

LRESULT CEdit::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETFOCUS: NotifyParent(EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(EN_KILLFOCUS); return 0;
    case WM_CUT: m_line->cut(); return 0;
    case WM_COPY: m_line->copy(); return 0;
    case WM_PASTE: m_line->paste(); return 0;
    case WM_CLEAR: m_line->del(); return 0;
    case WM_UNDO:
        // Undo() returns this value, so FALSE means there was nothing to undo.
        if (!m_line->isUndoAvailable())
            return FALSE;
        m_line->undo();
        return TRUE;
    default: return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}
