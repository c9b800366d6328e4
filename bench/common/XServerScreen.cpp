/*
 * Reads sampled rows of the root window back from the X server and compares two such reads.
 * XcbScreen keeps the connection and the screen's root and size from Open; Rows sends every
 * GetImage request before waiting on any reply. ChangedPixels works on any two vectors, with or
 * without xcb.
 */
#include "XServerScreen.h"

#include <algorithm>
#include <cstdlib>

int ChangedPixels(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now)
{
    const size_t n = std::min(before.size(), now.size());
    int changed = 0;
    for (size_t i = 0; i < n; ++i)
        changed += before[i] != now[i] ? 1 : 0;
    // Pixels present in only one vector count as changed: 5 before and 3 now with one difference
    // give 1 + 2 = 3.
    return changed + int(std::max(before.size(), now.size()) - n);
}

#ifdef KESTRUM_BENCH_XCB
#include "XServerConnection.h"

#include <cstring>

namespace {

class XcbScreen final : public XServerScreen {
public:
    XcbScreen(xcb_connection_t* c, const xcb_screen_t* screen)
        : m_c(c), m_root(screen->root), m_width(screen->width_in_pixels), m_height(screen->height_in_pixels)
    {
    }
    ~XcbScreen() override { xcb_disconnect(m_c); }

    std::vector<uint32_t> Rows(int rows) override
    {
        std::vector<uint32_t> pixels;
        if (rows <= 0)
            return pixels;
        // Every request first, then the replies: one round trip in all.
        std::vector<xcb_get_image_cookie_t> cookies;
        for (int i = 0; i < rows; ++i) {
            // Each row is taken at the middle of its band: a 1080-pixel screen read as 4 rows
            // gives rows 135, 405, 675 and 945.
            const int y = int((i + 0.5) * m_height / rows);
            cookies.push_back(xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, int16_t(y), m_width, 1, ~0u));
        }
        pixels.reserve(size_t(rows) * m_width);
        bool ok = true;
        for (const xcb_get_image_cookie_t& cookie : cookies) {
            xcb_get_image_reply_t* reply = xcb_get_image_reply(m_c, cookie, nullptr);
            if (!reply) {
                ok = false;
                continue;
            }
            const int bytes = xcb_get_image_data_length(reply);
            const uint8_t* data = xcb_get_image_data(reply);
            // 24- and 32-bit screens give 4 bytes a pixel.
            for (int x = 0; x + 4 <= bytes && x / 4 < m_width; x += 4) {
                uint32_t v;
                std::memcpy(&v, data + x, 4);
                // The top byte is dropped, so two reads compare only the low 24 bits of each
                // pixel.
                pixels.push_back(v & 0xffffffu);
            }
            std::free(reply);
        }
        // One refused row empties the whole result, so a caller never compares a partial read.
        if (!ok)
            pixels.clear();
        return pixels;
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root;
    uint16_t m_width, m_height;
};

} // namespace

std::unique_ptr<XServerScreen> XServerScreen::Open()
{
    const XServerConnection x = ConnectToXServer();
    if (!x.c)
        return nullptr;
    return std::make_unique<XcbScreen>(x.c, x.screen);
}

#else

std::unique_ptr<XServerScreen> XServerScreen::Open() { return nullptr; }

#endif
