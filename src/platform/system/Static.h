#pragma once
// Text or picture.
// One of the platform controls (PlatformControls.h).
#include "platform/system/Wnd.h"

#include <QPixmap>
#include <QPointer>

class QLabel;

// Static controls.
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_BITMAP = 0x000E;
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOPREFIX = 0x0080;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;

class CStatic : public CWnd {
    Q_OBJECT

public:
    CStatic();
    BOOL Create(const QString& text, DWORD style, const CRect& rect, CWnd* parent, UINT id) override;
    // '&' marks a mnemonic and "&&" shows one '&', unless SS_NOPREFIX.
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override { return m_raw; }
    void SetBitmap(const QPixmap& picture);
    // The field this text labels: it is named by the text, now and whenever
    // the text changes.
    void SetLabelledField(QWidget* field);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    QLabel* m_label = nullptr;
    QString m_raw;
    QPointer<QWidget> m_labelledField;
};
