#pragma once
// A single-line edit: EN_CHANGE on every change of its text, typed or set by
// SetWindowText/ReplaceSel; EN_SETFOCUS/EN_KILLFOCUS.
// One of the platform controls (PlatformControls.h).
#include "platform/system/Wnd.h"

class QLineEdit;

// Edit styles.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

class CEdit : public CWnd {
    Q_OBJECT

public:
    CEdit();
    using CWnd::Create;
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;

    void SetSel(int start, int end, BOOL noScroll = FALSE); // (0, -1) selects all; (-1, ...) removes the selection
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const QString& text, BOOL canUndo = FALSE);
    // Go through WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR and WM_UNDO, so that a
    // subclass can handle them.
    void Cut() { SendMessage(WM_CUT); }
    void Copy() { SendMessage(WM_COPY); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }
    BOOL Undo() { return static_cast<BOOL>(SendMessage(WM_UNDO)); }
    void SetLimitText(int max); // 0: no limit of our own
    int GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL IsReadOnly() const { return (GetStyle() & ES_READONLY) != 0; }
    // Character index at a client point.
    int CharFromPos(CPoint point) const;
    void SetBackgroundColor(COLORREF colour);
    void SetTextColor(COLORREF colour);
    void SetAlignment(DWORD esAlign); // ES_LEFT, ES_CENTER, ES_RIGHT
    void SetFrame(bool frame);

    QLineEdit* LineEdit() const { return m_line; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyStyle();
    QLineEdit* m_line = nullptr;
};
