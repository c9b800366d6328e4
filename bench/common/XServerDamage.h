#pragma once
// What programs draw on the X server's screen: the DAMAGE extension's reports
// for the root window, on a connection of its own, so a benchmark or a test
// sees the pixels a program sends to the server, not only what it paints in
// its own memory.
#include <cstdint>
#include <memory>

class XServerDamage {
public:
    // Null without an X display (or without xcb at build time) or without
    // the DAMAGE extension. Counting starts at once.
    static std::unique_ptr<XServerDamage> Open();
    virtual ~XServerDamage() = default;
    // The pixels drawn on the screen since the last call (or the opening),
    // summed over the server's reports: a pixel drawn twice counts twice.
    virtual int64_t TakeArea() = 0;
};
