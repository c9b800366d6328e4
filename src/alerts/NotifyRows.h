#pragma once
// The recipient rows of the notification panel: an e-mail row ("Email:" and
// an address field) and a text-message row ("Phone #:", a phone field and
// the provider list). Each row edits the notifier of its group and tells the
// panel with WM_NOTIFY_ROW_CHANGED; its remove button asks the panel to
// remove it.
#include "foundation/KestrumMessages.h"
#include "core/Notifier.h"
#include "controls/ComboBoxes.h"
#include "controls/RichEditCtrl.h"
#include "controls/StandardButton.h"
#include "foundation/TabOrderList.h"
#include "platform/system/Wnd.h"

class CDC;
class CTimerNotifyWnd;

// The provider list of a text-message row: unfilled (holding at most the
// row's own provider) until it first gets the focus.
class CProviderComboBox : public CStandardComboBox {
    Q_OBJECT

public:
    int m_bFilled = 0;

protected:
    // Enter in the settings pane hands the keyboard to the current tool window.
    BOOL PreTranslateMessage(MSG* msg) override;
};

class CTimerNotifyCtrl : public CWnd, public CNotifierRow {
    Q_OBJECT

public:
    enum : UINT { IDC_REMOVE = 335 };
    static constexpr int kMargin = 10;
    static constexpr int kFieldHeight = 20;

    // The larger width and height of "Phone #:" and "Email:".
    virtual CSize GetLabelSize(CDC* dc);
    // Places the controls for a width; returns the row's height.
    virtual int Layout(int width);
    virtual QString LabelText() const = 0;
    // The address or phone field.
    virtual CCustomRichEditCtrl& Field() = 0;

    void DestroyRowWindow() override;

    CTabOrderList m_tabOrder;
    CStandardButton m_btnRemove;
    int m_nMargin = kMargin;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    virtual void PaintRow(CDC& dc);
    void OnSetFocus(CWnd* oldWnd) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Places the field; returns its rectangle.
    CRect PlaceField(int width);
    void NotifyPanel();
    CTimerNotifyWnd* Panel() const;
    int m_nLabelWidth = 0;
};

class CEmailNotifyCtrl : public CTimerNotifyCtrl {
    Q_OBJECT

public:
    enum : UINT { IDC_ADDRESS = 336 };
    // Without a change notification.
    void SetAddress(const QString& address);
    QString GetAddress() const { return m_address.GetWindowText(); }
    int Layout(int width) override;
    QString LabelText() const override { return QStringLiteral("Email:"); }
    CCustomRichEditCtrl& Field() override { return m_address; }

    CCustomRichEditCtrl m_address;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
};

class CSMSNotifyCtrl : public CTimerNotifyCtrl {
    Q_OBJECT

public:
    enum : UINT { IDC_PROVIDER = 1, IDC_PHONE = 2 };
    // The number without a change notification; the provider list holds the
    // given provider (the whole gateway list once it had the focus).
    // `addressTemplate` is kept for a provider whose gateway is not listed.
    void SetValues(const QString& provider, const QString& phone, const QString& addressTemplate = {});
    // Returns whether a provider (an item after "Select Provider:") is chosen.
    bool GetValues(QString& provider, QString& addressTemplate, QString& phone) const;
    int Layout(int width) override;
    QString LabelText() const override { return QStringLiteral("Phone #:"); }
    CCustomRichEditCtrl& Field() override { return m_phone; }
    // The provider list got the focus: fill it with every gateway.
    void FillProviders();

    CCustomRichEditCtrl m_phone;
    CProviderComboBox m_provider;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void PaintRow(CDC& dc) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Adds the stored provider that no gateway lists, with its template.
    void AddUnlistedProvider();
    QString m_strStoredProvider;
    QString m_strStoredTemplate;
};

// Item data of a provider entry that no gateway file lists any more.
inline constexpr int kUnlistedProviderData = -2;
