#pragma once
// The "Time:" selector: hours, minutes, seconds, tenths and AM/PM, following
// the 24-hour setting and, when attached to a timer window, that timer's
// choice of showing milliseconds.
#include "controls/SpinLogic.h"
#include "controls/UpDownEdit.h"

#include <QPointer>
#include <cstdint>

class CTabOrderList;
class ITimerMsSource;

class CTimeSelectorWnd : public CWnd {
    Q_OBJECT

public:
    enum : UINT { IDC_HOUR = 313, IDC_MINUTE = 314, IDC_SECOND = 315, IDC_TENTHS = 316, IDC_AMPM = 394 };

    CTimeSelectorWnd();
    ~CTimeSelectorWnd() override;

    using CWnd::Create;
    // A visible child that clips its children, id -1.
    virtual BOOL Create(CWnd* parent);
    // Places the fields for a width and returns the height, 20.
    int Layout(int width);
    // Shows a time of day (local time of the given moment; seconds 0 means
    // now) and attaches the selector to a timer window (nullptr: none).
    void SetTime(ITimerMsSource* timer, int64_t secondsSince1970, int milliseconds);
    void SetTimeOfDay(ITimerMsSource* timer, const CTimeOfDay& time);
    // The time of day entered (invalid when the minute or second is out of range).
    CTimeOfDay GetTime() const;
    void ApplyFormat(int showTenths);
    void SetHourRange(int twentyFourHour);
    void AppendTabStops(CTabOrderList& list);

    int GetRowWidth() const { return m_nRowWidth; }

    QString m_strLabel = QStringLiteral("Time:");
    ITimerMsSource* m_pTimer = nullptr;
    QPointer<QObject> m_timerObject; // m_pTimer's window, while it exists
    CUpDownNumberEdit m_hour;
    CUpDownNumberEdit m_minute;
    CUpDownNumberEdit m_second;
    CUpDownNumberEdit m_tenths;
    CUpDownTextEdit m_ampm;
    int m_b24Hour = 1;
    int m_bShowTenths = 1;
    int m_nLeftOffset = 0;
    int m_nRowWidth = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Attach(ITimerMsSource* timer);
    void SetFieldQuietly(CCustomRichEditCtrl& field, const QString& text);
    bool IsOwnField(HWND wnd) const;
    bool m_bSubscribedSettings = false;
};
