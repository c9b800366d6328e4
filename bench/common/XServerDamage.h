#pragma once
// What reaches the X server's screen, as it reaches it: the DAMAGE
// extension's reports of the root window (every window's drawing, as the
// server does it), read on a connection and a thread of their own so each
// report is timed when the server sends it, not when the benchmark's event
// loop gets round to it. KESTRUM_BENCH_DAMAGE=1 prints each report larger
// than a line of text.
#include <cstdint>
#include <memory>

class XServerDamage {
public:
    // Null without an X display or without the extension.
    static std::unique_ptr<XServerDamage> Open();
    virtual ~XServerDamage() = default;
    // Nanoseconds on the steady clock (std::chrono::steady_clock) of the last
    // drawing larger than a single line of text (wider than 200 or higher
    // than 24 pixels), 0 before any; the lines of text alone (a clock's
    // tenths) come ten times a second on a still screen and do not count.
    virtual int64_t LastLargeNs() const = 0;
    // The drawing reported so far: rectangles and pixels, text lines included.
    virtual int64_t Reports() const = 0;
    virtual int64_t Pixels() const = 0;
    // The pixels drawn since the last call (or the opening), once every
    // report of what the server did before the call has been read: a pixel
    // drawn twice counts twice.
    virtual int64_t TakeArea() = 0;
};
