#pragma once
// One of the platform controls (PlatformControls.h).
#include "platform/system/Edit.h" // the ES_ styles
#include "platform/system/Wnd.h"

class QPlainTextEdit;

// A read-only or editable text of several lines (the class library's
// multi-line edit), used by dialogs.
class CMultiLineEdit : public CWnd {
    Q_OBJECT

public:
    CMultiLineEdit();
    using CWnd::Create;
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;
    BOOL SetReadOnly(BOOL readOnly = TRUE);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    QPlainTextEdit* m_text = nullptr;
};
