#pragma once
// The platform's own controls, as child windows that talk to their parent
// with WM_COMMAND notifications (control id in the low word of wParam, the
// code in the high word, the control's handle in lParam) and WM_VSCROLL /
// WM_HSCROLL:
//
//  CEdit       single-line edit; EN_CHANGE on every change of its text, typed or
//              set by SetWindowText/ReplaceSel, unless ENM_CHANGE is taken out
//              of its event mask; EN_SETFOCUS/EN_KILLFOCUS; an optional hook
//              that vets the text every keystroke, paste or drop would make.
//  CComboBox   list of strings with item data; CBN_SELCHANGE only when the
//              user changes the selection (SetCurSel and SelectString are
//              silent), CBN_SELENDOK, CBN_DROPDOWN/CBN_CLOSEUP, CBN_SETFOCUS/
//              CBN_KILLFOCUS, CBN_EDITCHANGE for the editable kind.
//  CScrollBar  range, page and position as in SCROLLINFO; sends SB_ codes to
//              its parent and moves only when the parent sets the position.
//  CButton     push button, check box, radio button, group box (BN_CLICKED).
//  CStatic     text or picture.
//
// Each hosts a Qt widget (HostWidget): key and mouse input reach the control's
// message handlers first, so a subclass can vet or swallow them (OnChar,
// OnKeyDown, OnLButtonDown ...) before the default handling runs.
#include "platform/system/Wnd.h"

#include <QPixmap>

#include <functional>

class QLineEdit;
class QComboBox;
class QScrollBar;
class QAbstractButton;
class QLabel;
class QPlainTextEdit;

using DWORD_PTR = uintptr_t;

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
// Event mask of an edit (which notifications it sends).
inline constexpr DWORD ENM_NONE = 0;
inline constexpr DWORD ENM_CHANGE = 0x00000001;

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
    BOOL Redo();
    BOOL CanUndo() const;
    BOOL CanRedo() const;
    void SetLimitText(int max); // 0: no limit of our own
    int GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL IsReadOnly() const { return (GetStyle() & ES_READONLY) != 0; }
    // Character index at a client point.
    int CharFromPos(CPoint point) const;
    // Left, top, right, bottom margins between the frame and the text.
    void SetTextMargins(int left, int top, int right, int bottom);
    void SetBackgroundColor(COLORREF colour);
    void SetTextColor(COLORREF colour);
    void SetAlignment(DWORD esAlign); // ES_LEFT, ES_CENTER, ES_RIGHT
    void SetFrame(bool frame);
    DWORD SetEventMask(DWORD mask);   // returns the old mask
    DWORD GetEventMask() const { return m_eventMask; }

    // Vets the text that a typed character, a paste or a drop would make;
    // refused changes leave the text as it was. Deletions are checked too.
    // Text set by the program is never vetted.
    void SetInputValidator(std::function<bool(const QString& wouldBe)> validator);
    // Lets text be dragged out of the field and dropped in (off by default,
    // as for a plain edit); drops go through the input validator.
    void EnableDragDrop(bool enable);

    QLineEdit* LineEdit() const { return m_line; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyStyle();
    QLineEdit* m_line = nullptr;
    DWORD m_eventMask = ENM_CHANGE;
    std::function<bool(const QString&)> m_validator;
};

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

    int AddString(const QString& text);                  // sorted with CBS_SORT
    int InsertString(int index, const QString& text);    // -1 appends
    int DeleteString(int index);                         // the count left, CB_ERR
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;                                // CB_ERR when none
    int SetCurSel(int index);                             // -1 clears; silent
    int GetLBText(int index, QString& text) const;        // length, CB_ERR
    QString GetLBText(int index) const;
    int GetLBTextLen(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;               // CB_ERR for a bad index
    // Case-insensitive; the search starts after `startAfter` (-1: from the top) and wraps.
    int FindString(int startAfter, const QString& prefix) const;
    int FindStringExact(int startAfter, const QString& text) const;
    int SelectString(int startAfter, const QString& prefix); // silent
    BOOL GetDroppedState() const;
    void ShowDropDown(BOOL show = TRUE);
    int SetDroppedWidth(int width);
    int GetDroppedWidth() const;
    // -1: the selection field's height (the window's height follows).
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    void SetWindowText(const QString& text) override;    // editable: the edit text; else selects an exact match
    QString GetWindowText() const override;
    // The background of the dropped list.
    void SetListBackgroundColor(COLORREF colour);
    // Paint the face in OnPaint instead of the platform's look (owner-drawn).
    void SetOwnerDrawnFace(bool ownerDrawn) { SetHostedWidgetPaints(!ownerDrawn); update(); }

    QComboBox* Combo() const { return m_combo; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CComboPopupWatcher;
    QComboBox* m_combo = nullptr;
    int m_silent = 0;
    int m_fieldHeight = 0;
    int m_droppedHeight = 0;
    bool m_dropped = false;
};

// Scroll bars.
inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// The SB_ code of a user's action on a Qt scroll bar (QAbstractSlider::SliderAction);
// -1 for actions that have none.
int ScrollCodeFromSliderAction(int action);

class CScrollBar : public CWnd {
    Q_OBJECT

public:
    CScrollBar();
    using CWnd::Create;
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int SetScrollPos(int pos, BOOL redraw = TRUE); // returns the previous position
    int GetScrollPos() const { return m_info.nPos; }
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int* minPos, int* maxPos) const;
    // The largest position the thumb can reach: nMax - (nPage - 1) when a page is set.
    int GetScrollLimit() const;
    void ShowScrollBar(BOOL show = TRUE) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    bool IsVertical() const { return (GetStyle() & SBS_VERT) != 0; }

    QScrollBar* Bar() const { return m_bar; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    void Apply();
    void OnAction(int action);
    void Notify(UINT code, int pos);
    QScrollBar* m_bar = nullptr;
    SCROLLINFO m_info;
    bool m_applying = false;
};

// Up-down (spin) control beside a buddy field.
inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

// Steps an integer between a range's ends; with UDS_SETBUDDYINT it writes the
// value into its buddy (an edit), with UDS_ARROWKEYS the Up and Down keys in
// the buddy step it. Each step is reported to the parent as WM_VSCROLL
// (SB_THUMBPOSITION, new position) and SB_ENDSCROLL.
class CSpinButtonCtrl : public CWnd {
    Q_OBJECT

public:
    CSpinButtonCtrl();
    using CWnd::Create;
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    // Clamped to the range; written to the buddy with UDS_SETBUDDYINT. Returns the old position.
    int SetPos32(int pos);
    // With UDS_SETBUDDYINT the buddy's number is read first (error set when it is none).
    int GetPos32(BOOL* error = nullptr) const;
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const { return m_buddy; }
    // One step up (+1) or down (-1), as a click on an arrow does.
    void Step(int delta);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    QPointer<CWnd> m_buddy;
};

// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

class CButton : public CWnd {
    Q_OBJECT

public:
    CButton();
    BOOL Create(const QString& caption, DWORD style, const CRect& rect, CWnd* parent, UINT id) override;
    int GetCheck() const;
    void SetCheck(int check);   // silent, as on Win32
    DWORD GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;
    // Presses the button as a click would (BN_CLICKED, and the auto kinds change state).
    void Click();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    void OnClicked();
    QAbstractButton* m_button = nullptr;
    class QGroupBox* m_group = nullptr;
};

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

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    QLabel* m_label = nullptr;
    QString m_raw;
};
