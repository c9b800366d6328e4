/*
 * Wraps a plain-text QLabel as a static control. OnCreate turns the style bits into alignment,
 * wrapping and mouse pass-through. SetWindowText keeps the raw text while the label shows it with
 * its mnemonic marks stripped, and it also names any labelled field.
 */
#include "platform/system/Static.h"

#include "platform/system/Accessible.h"
#include "platform/system/ControlText.h"

#include <QLabel>

using PlatformControlText::StripPrefix;

CStatic::CStatic()
{
    m_label = new QLabel;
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
    // SS_RIGHT | SS_CENTERIMAGE gives AlignRight | AlignVCenter; a bitmap is centred both ways
    // whatever the other bits say.
    Qt::Alignment a = kind == SS_CENTER ? Qt::AlignHCenter : kind == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    a |= (cs->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    if (kind == SS_BITMAP)
        a = Qt::AlignCenter;
    m_label->setAlignment(a);
    m_label->setWordWrap(kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT);
    // Without SS_NOTIFY, clicks pass through to whatever lies beneath.
    if (!(cs->style & SS_NOTIFY))
        setAttribute(Qt::WA_TransparentForMouseEvents);
    SetWindowText(cs->name);
    return 0;
}

void CStatic::SetWindowText(const QString& text)
{
    m_raw = text;
    CWnd::SetWindowText(text);
    m_label->setText((GetStyle() & SS_NOPREFIX) ? text : StripPrefix(text));
    if (m_labelledField)
        SetFieldName(m_labelledField, text);
}

void CStatic::SetLabelledField(QWidget* field)
{
    m_labelledField = field;
    if (field && !m_raw.isEmpty())
        SetFieldName(field, m_raw);
}

void CStatic::SetBitmap(const QPixmap& picture) { m_label->setPixmap(picture); }
