#pragma once
// A connection of its own to the X server named by DISPLAY, for the readers
// and senders of the X server's screen and input (built with xcb only).
#ifdef KESTRUM_BENCH_XCB
#include <xcb/xcb.h>

#include <cstdlib>

struct XServerConnection {
    xcb_connection_t* c = nullptr; // null without a display or when the server refused
    const xcb_screen_t* screen = nullptr; // the display's screen: its root window and size
};

inline XServerConnection ConnectToXServer()
{
    if (!std::getenv("DISPLAY"))
        return {};
    int number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return {};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    return {c, it.data};
}
#endif
