#pragma once
// A list of strings with item data; CBN_SELCHANGE only when the user changes
// the selection (SetCurSel, filling and any change made by code are silent), CBN_SELENDOK,
// CBN_DROPDOWN/CBN_CLOSEUP, CBN_SETFOCUS/CBN_KILLFOCUS, CBN_EDITCHANGE for the
// editable kind.
// One of the platform controls (PlatformControls.h).
#include "platform/system/Wnd.h"

class QComboBox;

using DWORD_PTR = uintptr_t;

// Combo-box styles and answers.
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr int CB_ERR = -1;
inline constexpr int CB_ERRSPACE = -2;

class CComboBox : public CWnd {
    Q_OBJECT

public:
    CComboBox();
    using CWnd::Create;
    // The height of `rect` is the extent of the dropped list, as on Win32;
    // the window itself takes the height of the selection field.
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    int AddString(const QString& text);               // sorted with CBS_SORT
    int InsertString(int index, const QString& text); // -1 appends
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;                         // CB_ERR when none
    int SetCurSel(int index);                      // -1 clears; silent
    int GetLBText(int index, QString& text) const; // length, CB_ERR
    QString GetLBText(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const; // CB_ERR for a bad index
    // Case-insensitive; the search starts after `startAfter` (-1: from the top) and wraps.
    int FindString(int startAfter, const QString& prefix) const;
    int FindStringExact(int startAfter, const QString& text) const;
    BOOL GetDroppedState() const;
    int SetDroppedWidth(int width);
    // -1: the selection field's height (the window's height follows).
    int SetItemHeight(int index, UINT height);
    void SetWindowText(const QString& text) override; // editable: the edit text; else selects an exact match
    QString GetWindowText() const override;
    // Paint the face in OnPaint instead of the platform's look (owner-drawn).
    void SetOwnerDrawnFace(bool ownerDrawn)
    {
        SetHostedWidgetPaints(!ownerDrawn);
        update();
    }

    QComboBox* Combo() const { return m_combo; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CComboPopupWatcher;
    QComboBox* m_combo = nullptr;
    int m_silent = 0;
    // The selection moved without the owner's knowing (by the user, or by
    // code working on the widget directly) and was not told yet.
    bool m_changeUntold = false;
    int m_fieldHeight = 0;
    int m_droppedHeight = 0;
    bool m_dropped = false;
};
