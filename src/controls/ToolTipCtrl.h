#pragma once
// The tracking balloon tip that the main frame owns: input fields show why
// they refused an entry in it, under the field, for 3000 ms.
#include "platform/system/Wnd.h"

class CCustomToolTipCtrl : public CWnd {
    Q_OBJECT

public:
    enum Icon { IconNone = 0, IconInfo = 1, IconWarning = 2, IconError = 3 };
    static constexpr UINT_PTR kHideTimer = 1;
    static constexpr UINT kHideAfterMs = 3000;
    static constexpr int kMaxText = 256;

    using CWnd::Create;
    // Records the owner and makes the (hidden) tip window.
    BOOL Create(CWnd* owner);
    // Shows the tip under the owner's bottom centre and (re)starts the
    // 3000 ms hide timer. The same text for the same owner at the same place
    // only restarts the timer.
    void ShowTip(CWnd* owner, const QString& title, const QString& text, int icon);
    void HideTip();
    bool IsTipVisible() const { return IsWindow() && isVisible(); }

    const QString& GetShownTitle() const { return m_strTitle; }
    const QString& GetShownText() const { return m_strText; }
    CWnd* GetTipOwner() const { return m_pOwner; }
    // Times the tip was laid out and placed (tests).
    int PlacementCount() const { return m_nPlacements; }

protected:
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;

private:
    QString m_strBuffer = QStringLiteral("Default");
    QPointer<CWnd> m_pOwner;
    QPointer<CWnd> m_pCreator;
    QPointer<CWnd> m_pOwnerShown;
    UINT_PTR m_nHideTimer = 0;
    QString m_strTitle;
    QString m_strText;
    int m_nIcon = IconNone;
    CRect m_rcOwner;
    int m_nStemX = 0;
    int m_nPlacements = 0;
};
