#pragma once
// A sheet with the calculator windows made through the window factory, a
// control host that keeps the number-format subscriptions, and the display
// settings the formatter reads.
#include "../shell/SheetFixture.h"
#include "PrintQString.h"

#include "calculators/CalculatorWindows.h"
#include "controls/ComboBoxes.h"
#include "controls/ControlHost.h"
#include "core/HPAFormat.h"
#include "foundation/KestrumMessages.h"
#include "shell/WndFactory.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>

// Hands the calculators the display settings, keeps the number-format
// subscribers and tells them of a change.
class CalcControlHost : public IControlHost {
public:
    const IHPAFormatSettings* display = &DefaultHPAFormatSettings();
    std::vector<std::pair<CWnd*, int>> subscribers;
    const IHPAFormatSettings& NumberFormat() const override { return *display; }
    void SubscribeSettingsEvent(CWnd* w, int e) override { subscribers.push_back({w, e}); }
    void UnsubscribeSettingsEvent(CWnd* w, int e) override
    {
        auto it = std::find(subscribers.begin(), subscribers.end(), std::make_pair(w, e));
        if (it != subscribers.end())
            subscribers.erase(it);
    }
    int CountFor(CWnd* w) const
    {
        return static_cast<int>(std::count(subscribers.begin(), subscribers.end(), std::make_pair(w, 0)));
    }
    void NumberFormatChanged()
    {
        const auto copy = subscribers;
        for (const auto& s : copy)
            if (s.second == 0)
                s.first->SendMessage(WM_FORMAT_CHANGED, 0, 0);
    }
};

class CalcDisplaySettings : public IHPAFormatSettings {
public:
    int digits = 6;
    int notation = 0;
    int GetSigDigits() const override { return digits; }
    int GetNotation() const override { return notation; }
};

// The calculator classes and the molar-mass bar registered, before the
// sheet and its settings pane are made.
struct CalcRegistration {
    CalcRegistration(CalcControlHost* host, IHPAFormatSettings* display)
    {
        host->display = display;
        SetControlHost(host);
        RegisterCalculatorWindows();
    }
    ~CalcRegistration()
    {
        WndFactory::ClearRegistrations();
        CKestrumPane::UnregisterBarForTesting(BAR_MOLAR_MASS);
        SetControlHost(nullptr);
    }
};

class CalcWndTest : public ::testing::Test {
protected:
    ~CalcWndTest() override { made.clear(); }

    // A window of the type made by the factory's class, placed on the sheet.
    template <class W>
    W* Make(int type, int state = EXPAND_FULL)
    {
        const WndClassEntry* cls = WndFactory::Find(type);
        if (!cls)
            return nullptr;
        std::unique_ptr<CBaseWnd> wnd(cls->create(0));
        auto* typed = dynamic_cast<W*>(wnd.get());
        if (!typed || !wnd->SetTypeAndKind(type, 0))
            return nullptr;
        wnd->SetTitleText(WndFactory::MakeTitle(type, 0, static_cast<int>(made.size()) + 1), 1);
        const int y = 10 + 190 * static_cast<int>(made.size());
        if (!wnd->CreateToolWindow(&fixture.sheet, CRect(10, y, 10 + WndFactory::WindowWidth(type), y)))
            return nullptr;
        wnd->SetExpandState(state);
        wnd->ShowWindow(SW_SHOWNOACTIVATE);
        made.push_back(std::move(wnd));
        return typed;
    }

    // Types into a field as the user does, replacing what it holds.
    static void Type(CCustomRichEditCtrl* field, const QString& keys)
    {
        field->SetSel(0, -1);
        if (!field->GetWindowText().isEmpty())
            QTest::keyClick(field->GetLineEdit(), Qt::Key_Delete);
        QTest::keyClicks(field->GetLineEdit(), keys);
    }
    // Picks a unit as the user does (the list's own selection change).
    static void Pick(CComboBox* combo, const QString& text)
    {
        const int i = combo->FindStringExact(-1, text);
        ASSERT_GE(i, 0) << text.toStdString();
        PickIndex(combo, i);
    }
    // The arrow keys on the closed list, as the user picks.
    static void PickIndex(CComboBox* combo, int i)
    {
        QComboBox* keys = combo->Combo();
        while (keys->currentIndex() != i) {
            const int before = keys->currentIndex();
            QTest::keyClick(keys, before < i ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(keys->currentIndex(), before);
        }
    }
    static void Click(CWnd* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
    static QString Text(CWnd* field) { return field->GetWindowText(); }

    void SetDigits(int digits)
    {
        display.digits = digits;
        host.NumberFormatChanged();
    }

    CalcControlHost host;
    CalcDisplaySettings display;
    CalcRegistration registration{&host, &display};
    SheetFixture fixture;
    std::vector<std::unique_ptr<CBaseWnd>> made;
};
