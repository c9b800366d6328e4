#pragma once
// What the X server shows: rows of the screen's pixels read back from the
// server (GetImage on the root window), so a benchmark sees a picture when it
// is on the screen, not when a program painted it.
#include <cstdint>
#include <memory>
#include <vector>

class XServerScreen {
public:
    // Null without an X display (or without xcb at build time).
    static std::unique_ptr<XServerScreen> Open();
    virtual ~XServerScreen() = default;
    // `rows` rows of the screen spread evenly from top to bottom, each whole,
    // one pixel value after another; empty when the server refused.
    virtual std::vector<uint32_t> Rows(int rows) = 0;
};

// How many pixels of `now` differ from `before` (rows read the same way).
int ChangedPixels(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now);
