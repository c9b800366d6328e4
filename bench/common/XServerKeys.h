#pragma once
// Keys pressed through the X server, as a keyboard's keys come: XTEST's fake
// input sent on a connection of its own, so the X server delivers each key to
// the window that has the keyboard focus, and the program reads it from its
// connection like any other key.
#include <cstdint>
#include <memory>

class XServerKeys {
public:
    // Null without an X display (another platform) or without XTEST.
    static std::unique_ptr<XServerKeys> Open();
    virtual ~XServerKeys() = default;
    // Presses and releases the key that types `keysym`, holding Shift down
    // when the keyboard needs it for that symbol, and sends the requests.
    // False when no key of the keyboard types it.
    virtual bool Tap(uint32_t keysym) = 0;
};
