/*
 * Implements ISheetWindows over a real popup window whose child windows are made by AddTimer. A
 * map from each child to its SheetWindowFacts answers both the id search and the facts query, so a
 * test can edit an entry, such as idHigh, after adding. Calls the history makes back into the
 * sheet are only recorded, in public vectors and a counter, for tests to check.
 */
#pragma once
// A sheet for the history tests: a window holding plain child windows that
// stand for timers, each with an id, a title, an icon colour and a
// show-milliseconds flag.
#include "platform/system/Wnd.h"
#include "shell/SheetHistory.h"

#include <map>
#include <memory>
#include <vector>

class FakeSheet : public CWnd, public ISheetWindows {
public:
    FakeSheet() { Create(QString(), WS_POPUP, CRect(0, 0, 400, 300), nullptr); }
    ~FakeSheet() override
    {
        windows.clear();
        DestroyWindow();
    }

    // Children get control ids 100, 101 and so on in adding order and are owned by windows; idHigh
    // keeps its default.
    CWnd* AddTimer(uint32_t low, const QString& title, COLORREF colour = 0x0000ff, int showMs = 1)
    {
        auto w = std::make_unique<CWnd>();
        w->Create(QString(), WS_CHILD, CRect(0, 0, 10, 10), this, 100 + static_cast<UINT>(windows.size()));
        SheetWindowFacts f;
        f.idLow = low;
        f.hasTitle = true;
        f.title = title;
        f.iconColour = colour;
        f.showMilliseconds = showMs;
        facts[w.get()] = f;
        windows.push_back(std::move(w));
        return windows.back().get();
    }

    // std::map orders by pointer, so when id pairs repeat, the child at the lowest address is
    // returned.
    CWnd* FindWindowById(uint32_t low, uint32_t high) const override
    {
        for (const auto& [w, f] : facts)
            if (f.idLow == low && f.idHigh == high)
                return const_cast<CWnd*>(w);
        return nullptr;
    }
    bool GetWindowFacts(const CWnd* window, SheetWindowFacts& out) const override
    {
        auto it = facts.find(window);
        if (it == facts.end())
            return false;
        out = it->second;
        return true;
    }
    void AssignWindowId(uint32_t low, uint32_t) override { assigned.push_back(low); }
    void GoToWindow(CWnd* window) override { wentTo.push_back(window); }
    QString GetExportFileName(const QString& prefix, const QString&) const override
    {
        return prefix + QStringLiteral(" - Week 12.csv");
    }
    QString GetSheetTitle() const override { return title; }
    CWnd* GetSheetWnd() override { return this; }
    void MarkHistoryChanged() override { ++historyChanges; }

    QString title = QStringLiteral("Week 12.kest");
    std::vector<std::unique_ptr<CWnd>> windows;
    std::map<const CWnd*, SheetWindowFacts> facts;
    std::vector<uint32_t> assigned;
    std::vector<CWnd*> wentTo;
    int historyChanges = 0;
};
