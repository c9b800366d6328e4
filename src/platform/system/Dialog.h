#pragma once
// Dialogs built from templates: a table of controls placed in dialog units,
// run modally with DoModal (ended by EndDialog) or shown modeless.
//
// Dialog units follow the dialog font (11 px) as the classic ones did: one
// horizontal unit is a quarter of its mean letter width, one vertical unit an
// eighth of its line height (MapDialogRect), at least 6/4 and 13/8 pixels, so
// a font wider than the classic one widens the dialog rather than clipping it.
// Enter presses the default push button (IDOK when there is none), Esc and
// the close box send IDCANCEL. OnOK and OnCancel end the dialog.
//
// A dialog ends (IDCANCEL) when its window ends with its owner's; it is
// never freed by its owner (see LoopOwner.h). The menus, boxes, file dialogs
// and dialogs opened over a dialog end with it, also when code ends it while
// one of them is up (DoModalFor's subject went, a close ended the loops).
//
// Tests answer modal dialogs through SetDialogHook: the hook gets the dialog,
// created and initialised but never shown, and plays the user (sets fields,
// clicks buttons, calls EndDialog). A dialog the hook leaves open ends with
// IDCANCEL.
#include "platform/system/PlatformControls.h"
#include "platform/system/UiServices.h"

#include <functional>
#include <memory>
#include <vector>

using INT_PTR = intptr_t;

// One control of a template.
struct DialogItem {
    enum Kind {
        LText,         // static text, left aligned
        CText,         // static text, centred
        RText,         // static text, right aligned
        Picture,       // static holding a bitmap (SetBitmap in OnInitDialog)
        EditText,      // single-line edit
        MultiLineText, // multi-line edit
        PushButton,
        DefPushButton,
        CheckBox,    // automatic check box
        RadioButton, // automatic radio button; WS_GROUP starts a group
        GroupBox,
        ComboBox,  // drop-down list (CBS_DROPDOWN in style makes it editable)
        ScrollBar, // SBS_VERT in style for a vertical one
        UpDown,    // spin control; UDS_AUTOBUDDY takes the control before it as buddy
        Custom,    // a plain window the dialog fills in (MakeControl)
    };
    Kind kind;
    int id;
    const char* text;
    int x, y, cx, cy; // dialog units
    DWORD style = 0;  // added to the kind's usual styles
};

struct DialogTemplate {
    const char* caption;
    int cx, cy; // client size in dialog units
    std::vector<DialogItem> items;
};

class CDialog;
using DialogHook = std::function<void(CDialog& dialog)>;
DialogHook SetDialogHook(DialogHook hook);

class CDialog : public CWnd {
    Q_OBJECT

public:
    explicit CDialog(const DialogTemplate* tmpl = nullptr, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; returns the value given to EndDialog, or -1
    // when the dialog could not be made.
    virtual INT_PTR DoModal();
    // DoModal for a dialog about `subject` (a window that a timer, an alert
    // or a sheet close may end while the dialog is up): the dialog ends with
    // IDCANCEL as soon as the subject's window ends. Check the subject after.
    INT_PTR DoModalFor(CWnd* subject);
    // Makes the dialog modeless (shown when the template's style asks, or by ShowWindow).
    BOOL CreateModeless(CWnd* parent = nullptr);
    void EndDialog(int result);
    bool IsModalRunning() const { return m_running; }
    // A dialog the user may resize (a thick frame, on Windows); any other
    // keeps the size it has once OnInitDialog has run, so the window manager
    // draws it without a sizing frame or a maximise button. The program may
    // still size it (SetWindowPos, MoveWindow).
    void SetResizable(bool resizable) { m_bResizable = resizable; }

signals:
    // EndDialog was called: the dialog's run is over, or will not start.
    void dialogEnded();

public:
    // Dialog units to pixels.
    static void MapDialogRect(CRect* rect);
    static CRect DialogToPixels(int x, int y, int cx, int cy);

    // Control helpers, all by control id.
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, int value, BOOL isSigned = TRUE);
    int GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    void GotoDlgCtrl(CWnd* control);
    template <class T>
    T* GetDlgItemAs(int id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }

    // Data exchange: moves values between controls and members (save = TRUE
    // reads the controls). Overridden in dialogs with bound members.
    BOOL UpdateData(BOOL save = TRUE);

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(bool save) { (void)save; }
    // Exchange helpers for DoDataExchange.
    void DDX_Text(bool save, int id, QString& value);
    void DDX_Text(bool save, int id, int& value);
    void DDX_Check(bool save, int id, int& value);
    // The object for a template item; nullptr makes the usual control. A
    // returned object of the kind's class (CEdit for EditText, CComboBox,
    // CButton, CStatic) is created like the usual one; any other CWnd as a
    // plain child window.
    virtual std::unique_ptr<CWnd> MakeControl(const DialogItem& item);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnClose() override;

private:
    BOOL Build(CWnd* parent, bool modal);
    CWnd* DefaultButton() const;
    void FixSizeUnlessResizable();

    const DialogTemplate* m_template;
    CWnd* m_parentWnd;
    std::vector<std::unique_ptr<CWnd>> m_controls;
    int m_result = IDCANCEL;
    bool m_running = false;
    bool m_ended = false;
    bool m_bResizable = false;
    class QEventLoop* m_loop = nullptr;
};

// The class library's extended dialog is the same thing here.
using CDialogEx = CDialog;
