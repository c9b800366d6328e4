/*
 * Pure geometry for command-strip entries, with 5-pixel gaps between entries and a 5-pixel margin
 * on each side (hence clientWidth - 10). CommandSlotsTotalWidth gives the natural width that both
 * the shrink test and the row split compare against. LayoutCommandRows asks CommandRowStarts where
 * rows begin, lays out each row with LayoutCommandSlots and shifts each row down by rowHeight.
 */
#include "controls/CommandsLayout.h"

#include <cstddef>

int CommandSlotsTotalWidth(const std::vector<CCommandSlot>& entries)
{
    int total = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        total += (i ? 5 : 0) + entries[i].width;
    return total;
}

std::vector<CRect> LayoutCommandSlots(const std::vector<CCommandSlot>& entries, int clientWidth, int clientHeight,
                                      bool stretchFlag)
{
    std::vector<CRect> rects;
    if (entries.empty())
        return rects;
    const int W = clientWidth - 10;
    const int H = clientHeight;
    const int n = static_cast<int>(entries.size());
    int T = CommandSlotsTotalWidth(entries);
    double s = 1.0;
    // Only the widths shrink, never the gaps: the denominator is the plain sum of widths. For
    // widths 74, 90 and 74 (T = 248) in W = 190, s = 180 / 238 ≈ 0.756, giving 55, 68 and 55. A
    // zero or negative denominator makes s zero.
    if (W < T) {
        const int denominator = T - 5 * n + 5;
        s = denominator > 0 ? static_cast<double>(W - 5 * n + 5) / denominator : 0.0;
        T = W;
        if (s < 0)
            s = 0;
    }
    // Leftover width is split evenly on both sides unless the strip stretches; after shrinking T
    // equals W, so x starts at the margin either way.
    int x = stretchFlag ? 5 : (W - T) / 2 + 5;
    for (const CCommandSlot& entry : entries) {
        const int scaled = static_cast<int>(entry.width * s);
        // A stretching entry runs to W + 5, the right margin, but x still advances by the scaled
        // width.
        const int width = entry.stretch ? W - x + 5 : scaled;
        // Heights are not scaled; each entry is centred vertically in the client height.
        const int top = (H - entry.height) / 2;
        rects.emplace_back(x, top, x + width, top + entry.height);
        x += scaled + 5;
    }
    return rects;
}

std::vector<size_t> CommandRowStarts(const std::vector<CCommandSlot>& entries, int clientWidth)
{
    std::vector<size_t> starts;
    if (entries.empty())
        return starts;
    starts.push_back(0);
    const int W = clientWidth - 10;
    if (CommandSlotsTotalWidth(entries) <= W)
        return starts;
    int used = 0; // width taken in the current row
    for (size_t i = 0; i < entries.size(); ++i) {
        // What has to fit beside the row's entries: this one, and the one it
        // is kept with.
        int needs = entries[i].width;
        if (entries[i].keepWithNext && i + 1 < entries.size())
            needs += 5 + entries[i + 1].width;
        const bool named = i > 0 && entries[i - 1].keepWithNext; // its label is in this row
        // A row breaks only after its first entry, so each row holds at least one. It never breaks
        // right after a label kept with this entry. With W = 190 and a 40-pixel label, a 90-pixel
        // field and a 74-pixel button, the label and field fill 135, and 135 + 5 + 74 = 214 > 190
        // starts a row at the button.
        if (i > starts.back() && !named && used + 5 + needs > W) {
            starts.push_back(i);
            used = 0;
        }
        // The row's first entry adds no gap in front of it.
        used += (i > starts.back() ? 5 : 0) + entries[i].width;
    }
    return starts;
}

std::vector<CRect> LayoutCommandRows(const std::vector<CCommandSlot>& entries, int clientWidth, int rowHeight,
                                     bool stretchFlag)
{
    const std::vector<size_t> starts = CommandRowStarts(entries, clientWidth);
    // With one row the entries are laid out exactly as by LayoutCommandSlots, in rowHeight rather
    // than the client height.
    if (starts.size() <= 1)
        return LayoutCommandSlots(entries, clientWidth, rowHeight, stretchFlag);
    std::vector<CRect> rects;
    for (size_t r = 0; r < starts.size(); ++r) {
        const size_t end = r + 1 < starts.size() ? starts[r + 1] : entries.size();
        const std::vector<CCommandSlot> row(entries.begin() + static_cast<std::ptrdiff_t>(starts[r]),
                                            entries.begin() + static_cast<std::ptrdiff_t>(end));
        // Every row starts where the strip's one row would: from the left
        // when the strip stretches.
        std::vector<CRect> placed = LayoutCommandSlots(row, clientWidth, rowHeight, stretchFlag);
        for (CRect& rc : placed) {
            rc.OffsetRect(0, static_cast<int>(r) * rowHeight);
            rects.push_back(rc);
        }
    }
    return rects;
}
