#pragma once
// Keys and mouse buttons pressed through the X server, as a keyboard's and a
// mouse's come: XTEST's fake input sent on a connection of its own, so the X
// server delivers each key to the window that has the keyboard focus and each
// button to the window under the pointer, and the program reads them from its
// connection like any other input.
#include <cstdint>
#include <memory>

class XServerInput {
public:
    // Null without an X display (another platform) or without XTEST.
    static std::unique_ptr<XServerInput> Open();
    virtual ~XServerInput() = default;
    // Presses and releases the key that types `keysym`, holding Shift down
    // when the keyboard needs it for that symbol, and sends the requests.
    // False when no key of the keyboard types it.
    virtual bool Tap(uint32_t keysym) = 0;
    // Moves the pointer to (x, y) of the screen and clicks `button` there
    // (1 the left button; 4 and 5 a wheel notch up and down), and sends the
    // requests.
    virtual void Click(int x, int y, uint8_t button) = 0;
    // Moves the pointer to (x, y) of the screen and sends the request.
    virtual void Move(int x, int y) = 0;
};
