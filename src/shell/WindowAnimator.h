#pragma once
// Slides the rows of a vertical list of child windows (the popped window's
// entries, the count-down steps) to their places with a 5-step ease, on the
// owner window's timer 888.
#include "platform/system/Geometry.h"

#include <array>
#include <memory>
#include <vector>

class CWnd;

class CWindowAnimator {
public:
    static constexpr unsigned kTimerId = 888;
    static constexpr unsigned kPeriodMs = 10;
    static constexpr int kSteps = 5;
    // (1 - cos(pi k / 5)) / 2 for k = 0..5.
    static const std::array<double, kSteps + 1>& EaseTable();

    CWindowAnimator() = default;
    ~CWindowAnimator();
    CWindowAnimator(const CWindowAnimator&) = delete;
    CWindowAnimator& operator=(const CWindowAnimator&) = delete;

    // The owner's timer drives the animation; rows stand at
    // (columnX, topY + index * rowPitch) in the owner's client coordinates.
    void SetOwner(CWnd* owner) { m_pOwner = owner; }
    void SetGeometry(int columnX, int topY, int rowPitch)
    {
        m_nColumnX = columnX;
        m_nTopY = topY;
        m_nRowPitch = rowPitch;
    }

    // (Re)starts the window's slide to row `index`.
    void MoveTo(CWnd* window, int index);
    // One step for every entry (from the owner's timer 888); false when
    // nothing is left to move.
    bool Step();
    void Remove(CWnd* window);
    void Stop();
    bool IsRunning() const { return m_nTimer != 0; }
    // Whether the window is on its way to a place.
    bool IsMoving(const CWnd* window) const;
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        CWnd* window = nullptr;
        int step = 0;
        CPoint start;
        CPoint target;
        CSize delta;
    };
    void UpdateTimer();

    CWnd* m_pOwner = nullptr;
    unsigned m_nTimer = 0;
    int m_nRowPitch = 0;
    int m_nColumnX = 0;
    int m_nTopY = 0;
    std::vector<Entry> m_entries;
};
