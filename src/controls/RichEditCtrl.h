#pragma once
// The single-line input field of every text and number entry: a validator
// decides on the whole text that a keystroke, paste or drop would produce;
// refusals are explained in the main frame's balloon tip under the field.
#include "controls/Validators.h"
#include "core/HPANumber.h"
#include "platform/system/Wnd.h"

#include <memory>
#include <vector>

class QLineEdit;
class QMenu;
class QMimeData;
class QInputMethodEvent;
class CCustomRichEditCtrl;

// Accepts only Unicode text dropped on a field, through the field's validator.
class CRichEditDropTarget : public QObject {
    Q_OBJECT

public:
    explicit CRichEditDropTarget(CCustomRichEditCtrl* field);
    // The drop effect for data at a character position (Qt::IgnoreAction: refused).
    Qt::DropAction OnDragOver(const QMimeData* data, Qt::KeyboardModifiers keys, int position);
    bool OnDrop(const QMimeData* data, Qt::DropAction effect, int position);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    CCustomRichEditCtrl* m_pField;
};

// A formatted range of a field's text, in UTF-16 positions.
struct CRangeFormat {
    enum Style : int { Subscript = 1, ErrorMark = 2 };
    int start = 0;
    int length = 0;
    Style style = Subscript;
    friend bool operator==(const CRangeFormat&, const CRangeFormat&) = default;
};

class CCustomRichEditCtrl : public CWnd {
    Q_OBJECT

public:
    // Context-menu commands.
    enum : UINT {
        ID_EDIT_UNDO = 57643,
        ID_EDIT_REDO = 57644,
        ID_EDIT_CUT = 57635,
        ID_EDIT_COPY = 57634,
        ID_EDIT_PASTE = 57637,
        ID_EDIT_SELECT_ALL_TEXT = 32957,
        ID_EDIT_CLEAR_ALL_TEXT = 32958,
    };

    CCustomRichEditCtrl();
    ~CCustomRichEditCtrl() override;

    using CWnd::Create;
    // A field of the given style (WS_BORDER draws a frame).
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(QString(), style, rect, parent, id);
    }

    // Makes the validator: a string validator here.
    virtual void CreateValidator();

    void SetColours(int unfocused, int focused, BOOL redraw);
    void SetReadOnly(BOOL readOnly);
    BOOL IsReadOnly() const;
    void SetMaxLength(int n);
    BOOL SetValidatedText(const QString& text);
    // Pastes the clipboard's text over the selection through the validator;
    // returns the inserted length, 0 when refused or nothing to paste.
    int PasteFromClipboard(BOOL doInsert, BOOL silent);
    // The user's paste (a key, the menu): refused with a tip in a read-only
    // field, else the clipboard through the validator.
    void PasteAsUser();
    // Inserts text over [start, end) (and removes the moved source when
    // isMove); returns the inserted length, 0 when refused.
    int InsertText(const QString& text, int start, int end, BOOL doInsert, BOOL isMove, BOOL silent);

    void SetErrorTips(int on) { m_bErrorTips = on; }
    void SetFixedColours(int on) { m_bFixedColours = on; }
    void SetScrollIntoView(int on) { m_bScrollIntoView = on; }
    void SetBold(int bold);
    void SetNormaliseOnCommit(int on) { m_bNormaliseOnCommit = on; }
    // Text alignment inside the field (left, centre or right).
    void SetAlignment(Qt::Alignment alignment);
    // Change notifications (EN_CHANGE to the parent) on or off.
    void SuspendChangeNotifications(bool suspend) { m_bChangeSuspended = suspend; }
    // What leaving the field does to its entry (the text finished, the
    // owner told at once), while the focus stays in it: a command given
    // from the ribbon or by a key, which leaves the focus where it is,
    // then acts on the value the field shows.
    void CommitEntry();

    QLineEdit* GetLineEdit() const { return m_pEdit; }
    // The current colour indices.
    int GetFocusedColour() const { return m_nFocusedColour; }
    int GetUnfocusedColour() const { return m_nUnfocusedColour; }
    // The colour index the background shows now.
    int CurrentBackgroundIndex() const { return m_nShownColour; }
    // The context menu last shown (nullptr when none); it belongs to the field.
    QMenu* GetContextMenu() const { return m_pMenu; }

    // Selection and text in characters.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const QString& text);
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;
    int CharFromPos(CPoint clientPoint) const;
    // Shows ranges of the current text lowered and smaller (subscripts) or
    // marked in red (an error). The formats belong to this text: any change
    // of the text drops them. Neither the text, its undo history, the
    // selection nor the read-only state changes.
    void SetRangeFormats(const std::vector<CRangeFormat>& formats);
    // Shows a text with the formats that belong to it, laid out once: a
    // field whose text and formats are already on show is not touched.
    void SetTextWithFormats(const QString& text, const std::vector<CRangeFormat>& formats);
    const std::vector<CRangeFormat>& GetRangeFormats() const { return m_rangeFormats; }
    // The left and right margin of the text (-1: 5 pixels).
    void SetTextRectMargin(int margin);

    int m_bErrorTips = 1;
    int m_bFixedColours = 0;
    int m_bScrollIntoView = 1;
    QString m_strTextAtFocus;
    int m_nFocusedColour = 2;
    int m_nUnfocusedColour = 1;
    int m_bBold = 0;
    int m_bNormaliseOnCommit = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnChar(UINT nChar, UINT repeat, UINT flags) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    void OnContextMenu(CWnd* wnd, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Text an input method commits goes through the validator as well.
    bool eventFilter(QObject* watched, QEvent* e) override;

    // Shows a refusal (or read-only) tip under the field.
    void ShowTip(const QString& title, const QString& text);
    void HideTip();
    void ApplyBackground();
    void ApplyStyle();
    void RequestScrollIntoView();
    // Keys before the control sees them; true consumes the key.
    virtual bool PreKeyDown(UINT vk);
    // Whether the user may change the text itself (cut, paste, drop, clear
    // all): a field that is not read only.
    virtual bool TakesTypedText() const { return !IsReadOnly(); }
    // What losing the focus does after the base handling (up/down fields step).
    virtual void AfterFocusLost() {}
    // Whether a half-typed entry is replaced by the text at focus when
    // editing ends (fields that step into their range do that themselves).
    virtual bool RestoresIncompleteEntry() const { return true; }
    void NormaliseText();
    // The entry as editing ends: normalised, and a half-typed one replaced
    // by the text it had when editing began.
    void FinishEntry();

    std::unique_ptr<CStringValidator> m_pValidator;

private:
    friend class CRichEditDropTarget;
    void ShowContextMenu(CPoint screenPoint);
    void RunMenuCommand(UINT id);
    void ShowReadOnlyTip();
    // Lets an input method's commit through when the validator accepts the
    // text it would produce; otherwise only its composition stays.
    void ValidateInputMethodCommit(QInputMethodEvent* e);

    void ApplyRangeFormats();

    QLineEdit* m_pEdit = nullptr;
    CRichEditDropTarget* m_pDropTarget = nullptr;
    std::vector<CRangeFormat> m_rangeFormats;
    QString m_strFormattedText; // the text the range formats belong to
    // The formats the line edit lays its text out with (cut to the text they
    // were given for); unknown after an input method's own formats.
    std::vector<CRangeFormat> m_shownFormats;
    bool m_bShownFormatsKnown = true;
    bool m_bApplyingFormats = false;
    QMenu* m_pMenu = nullptr;
    // The focus came with a press of the mouse that the field has yet to
    // see; the press being handled is the one that brought it.
    bool m_bFocusFromPress = false;
    bool m_bPressGaveFocus = false;
    bool m_bChangeSuspended = false;
    int m_nShownColour = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_nTextMargin = -1;
};

// Sets the formatting rectangle of a field from its window size: nothing
// before the drawing kit is made; margin -1 means 5 pixels.
void SetEditTextRect(CCustomRichEditCtrl* edit, int margin);

// A number field: digits, sign and decimal point, read as a double.
class CNumberRichEditCtrl : public CCustomRichEditCtrl {
    Q_OBJECT

public:
    void CreateValidator() override;
    CNumberValidator* GetNumberValidator() const { return static_cast<CNumberValidator*>(m_pValidator.get()); }
    // The normalised text as a double (0 without a window or a number).
    double GetNumber() const;
};

// A high-precision number field of the calculators: holds its number and
// rewrites its text when the number format changes.
class CHPANumberRichEditCtrl : public CNumberRichEditCtrl {
    Q_OBJECT

public:
    void CreateValidator() override;
    // Stores the number and shows it with the display settings.
    void SetValue(const CHPANumber& value);
    const CHPANumber& GetValue() const { return m_value; }
    // Joins event 0 (number format changed) of the settings hub once more.
    void SubscribeFormatChange();
    // Leaves it once; true while subscriptions remain.
    bool UnsubscribeFormatChange();
    int GetSubscriptionCount() const { return m_nSubscriptions; }
    LRESULT OnNumberFormatChanged(WPARAM wParam, LPARAM lParam);

    int m_nSubscriptions = 0;
    CHPANumber m_value;

protected:
    void OnDestroy() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
