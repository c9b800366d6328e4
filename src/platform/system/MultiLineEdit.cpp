/*
 * Hosts a QPlainTextEdit inside a CWnd so that a dialog's multi-line edit works through the window
 * calls. The widget is made with the object. Its read-only state and frame come from the window's
 * styles once the window is created. Its text goes in and out through the window-text calls.
 */
#include "platform/system/MultiLineEdit.h"

#include <QPlainTextEdit>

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
    m_text->setReadOnly(GetStyle() & ES_READONLY);
    m_text->setFrameShape((GetStyle() & WS_BORDER) || (GetExStyle() & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel
                                                                                        : QFrame::NoFrame);
    return 0;
}

void CMultiLineEdit::SetWindowText(const QString& text)
{
    CWnd::SetWindowText(text);
    QString plain = text;
    // Window text may use "\r\n" line ends, so "a\r\nb" goes to the widget as the two lines "a"
    // and "b".
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(plain);
}

// Reads the widget, so the answer includes what the user typed since the last SetWindowText.
QString CMultiLineEdit::GetWindowText() const { return m_text->toPlainText(); }

BOOL CMultiLineEdit::SetReadOnly(BOOL readOnly)
{
    ModifyStyle(readOnly ? 0u : ES_READONLY, readOnly ? ES_READONLY : 0u);
    m_text->setReadOnly(readOnly != FALSE);
    return TRUE;
}
