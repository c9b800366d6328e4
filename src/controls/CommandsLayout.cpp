#include "controls/CommandsLayout.h"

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
    if (W < T) {
        const int denominator = T - 5 * n + 5;
        s = denominator > 0 ? static_cast<double>(W - 5 * n + 5) / denominator : 0.0;
        T = W;
        if (s < 0)
            s = 0;
    }
    int x = stretchFlag ? 5 : (W - T) / 2 + 5;
    for (const CCommandSlot& entry : entries) {
        const int scaled = static_cast<int>(entry.width * s);
        const int width = entry.stretch ? W - x + 5 : scaled;
        const int top = (H - entry.height) / 2;
        rects.emplace_back(x, top, x + width, top + entry.height);
        x += scaled + 5;
    }
    return rects;
}
