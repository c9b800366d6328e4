#pragma once
// Windows that host controls in tests and record what the controls send.
#include "controls/ControlHost.h"
#include "controls/ToolTipCtrl.h"
#include "foundation/DrawKit.h"
#include "platform/system/Wnd.h"

#include <QApplication>
#include <QTest>

#include <vector>

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that records the messages its children send it.
class RecorderWnd : public CWnd {
public:
    std::vector<RecordedMessage> messages;
    COLORREF background = 0;
    bool answerBackground = false;

    int Count(UINT msg) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.msg == msg;
        return n;
    }
    std::vector<RecordedMessage> Of(UINT msg) const
    {
        std::vector<RecordedMessage> out;
        for (const auto& m : messages)
            if (m.msg == msg)
                out.push_back(m);
        return out;
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMAND || msg >= WM_USER)
            messages.push_back({msg, wParam, lParam});
        if (msg == 0x69E /* background query */ && answerBackground) {
            *reinterpret_cast<COLORREF*>(wParam) = background;
            return 1;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// A stand-in tool window.
class ToolRecorderWnd : public RecorderWnd, public IToolWindow {
public:
    int activations = 0;
    int madeCurrent = 0;
    void ActivateTool(int) override { ++activations; }
    void MakeToolCurrent() override { ++madeCurrent; }
};

// A host with a tracking tip, a chosen 24-hour setting and number format.
class TestControlHost : public IControlHost {
public:
    CCustomToolTipCtrl* tip = nullptr;
    bool twentyFour = true;
    const IHPAFormatSettings* numberFormat = &DefaultHPAFormatSettings();
    const IHPAFormatSettings& NumberFormat() const override { return *numberFormat; }
    CWnd* currentTool = nullptr;
    std::vector<std::pair<CWnd*, int>> settingsSubscribers;
    CCustomToolTipCtrl* GetTrackingToolTip() override { return tip; }
    CWnd* GetCurrentToolWindow() override { return currentTool; }
    bool Is24HourFormat() const override { return twentyFour; }
    void SubscribeSettingsEvent(CWnd* w, int e) override { settingsSubscribers.push_back({w, e}); }
    void UnsubscribeSettingsEvent(CWnd* w, int e) override
    {
        for (auto it = settingsSubscribers.begin(); it != settingsSubscribers.end(); ++it)
            if (it->first == w && it->second == e) {
                settingsSubscribers.erase(it);
                return;
            }
    }
};

// Installs a host with a tip window for the lifetime of the object.
class ScopedHost {
public:
    explicit ScopedHost(CWnd* tipOwner)
    {
        tipWnd.Create(tipOwner);
        host.tip = &tipWnd;
        SetControlHost(&host);
    }
    ~ScopedHost() { SetControlHost(nullptr); }
    TestControlHost host;
    CCustomToolTipCtrl tipWnd;
};

// A shown, active top-level window to put controls in.
inline void ShowTopLevel(CWnd& wnd, int width = 400, int height = 200)
{
    if (!g_bKitInitialised) {
        InitGlobalFontsAndBrushes();
        InitFontMetrics();
    }
    wnd.Create(QStringLiteral("Test"), WS_OVERLAPPED | WS_CLIPCHILDREN, CRect(0, 0, width, height), nullptr, 0);
    wnd.ShowWindow(SW_SHOW);
    QApplication::setActiveWindow(&wnd);
    (void)QTest::qWaitForWindowActive(&wnd);
}

// The widget that receives a control's keys (its hosted field when it has one).
inline QWidget* KeyTarget(QWidget* w)
{
    if (QWidget* f = w->focusWidget())
        return f;
    return w;
}
