/*
 * Counts what the X server draws on its screen through the DAMAGE extension, whose requests are
 * built by hand with xcb's raw request call. Open connects, checks that the extension is present
 * and asks its version. It then creates a watch of the root window that reports each drawing
 * operation's rectangle, and hands the connection to XcbDamage. XcbDamage's thread is the only
 * reader of events: it sums each report's pixels and notes the time of large ones in atomics,
 * which the caller's thread reads. TakeArea forces a round trip and then sleeps, so the thread has
 * drained those reports before the total is taken.
 */
#include "XServerDamage.h"

#ifdef KESTRUM_BENCH_XCB
#include "XServerConnection.h"

#include <xcb/xcbext.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/uio.h>
#include <thread>

namespace {

// The extension's requests and its one event, as its protocol lays them out
// (there is no xcb-damage library on every machine that runs these).
xcb_extension_t g_damage = {"DAMAGE", 0};
constexpr uint8_t kQueryVersion = 0;
constexpr uint8_t kCreate = 1;
constexpr uint8_t kRawRectangles = 0;

struct QueryVersionRequest {
    uint8_t major, minor;
    uint16_t length;
    uint32_t clientMajor, clientMinor;
};
struct CreateRequest {
    uint8_t major, minor;
    uint16_t length;
    uint32_t damage, drawable;
    uint8_t level, pad[3];
};
struct NotifyEvent {
    uint8_t type, level;
    uint16_t sequence;
    uint32_t drawable, damage, timestamp;
    int16_t x, y;
    uint16_t width, height;
    int16_t gx, gy;
    uint16_t gwidth, gheight;
};
static_assert(sizeof(NotifyEvent) == 32);

// Sends one DAMAGE request and returns its sequence number; a request with a reply is sent checked
// so xcb_wait_for_reply also receives an error. xcb fills the first four bytes (opcodes and
// length) and needs two spare iovec entries before the ones it is given, so the vector starts at
// parts[2].
unsigned Send(xcb_connection_t* c, void* body, size_t size, uint8_t opcode, bool reply)
{
    xcb_protocol_request_t req{};
    req.count = 2;
    req.ext = &g_damage;
    req.opcode = opcode;
    req.isvoid = reply ? 0 : 1;
    iovec parts[4]{};
    parts[2].iov_base = body;
    parts[2].iov_len = size;
    parts[3].iov_base = nullptr;
    // Pads to a multiple of four bytes: 13 bytes would give 3, while the 12-byte QueryVersion and
    // the 16-byte Create give 0.
    parts[3].iov_len = -size & 3;
    return xcb_send_request(c, reply ? XCB_REQUEST_CHECKED : 0, parts + 2, &req);
}

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class XcbDamage final : public XServerDamage {
public:
    XcbDamage(xcb_connection_t* c, uint8_t firstEvent) : m_c(c), m_firstEvent(firstEvent)
    {
        // Started in the body, after every member, m_print included, has been initialised.
        m_thread = std::thread([this] { Run(); });
    }
    ~XcbDamage() override
    {
        m_stop = true;
        // Joined before disconnecting so the thread never polls a closed connection; it sees
        // m_stop within one 20 ms poll.
        m_thread.join();
        xcb_disconnect(m_c);
    }
    int64_t LastLargeNs() const override { return m_lastLarge; }
    int64_t Reports() const override { return m_reports; }
    int64_t Pixels() const override { return m_pixels; }
    int64_t TakeArea() override
    {
        // A round trip puts the reports of everything before it in xcb's
        // queue; the reading thread takes them within one of its polls.
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        // Three poll periods (60 ms) give the thread, which waits at most 20 ms in poll, time to
        // take the queued reports.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * kPollMs));
        const int64_t now = m_pixels;
        const int64_t area = now - m_taken;
        m_taken = now;
        return area;
    }

private:
    void Run()
    {
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        while (!m_stop && !xcb_connection_has_error(m_c)) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
                // The top bit marks events sent by another client; the notify event is the
                // extension's first event.
                if ((e->response_type & 0x7f) == m_firstEvent) {
                    NotifyEvent n;
                    std::memcpy(&n, e, sizeof n);
                    ++m_reports;
                    m_pixels += int64_t(n.width) * n.height;
                    if (n.width > 200 || n.height > 24) {
                        m_lastLarge = SteadyNs();
                        if (m_print)
                            std::fprintf(stderr, "damage %lld ms: %dx%d+%d+%d\n",
                                         (long long)(m_lastLarge / 1000000 % 100000), n.width, n.height, n.x, n.y);
                    }
                }
                std::free(e);
            }
            poll(&fd, 1, kPollMs);
        }
    }

    static constexpr int kPollMs = 20;
    xcb_connection_t* m_c;
    uint8_t m_firstEvent;
    int64_t m_taken = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_lastLarge{0}, m_reports{0}, m_pixels{0};
    std::thread m_thread;
    const bool m_print = std::getenv("KESTRUM_BENCH_DAMAGE") != nullptr;
};

} // namespace

std::unique_ptr<XServerDamage> XServerDamage::Open()
{
    const XServerConnection x = ConnectToXServer();
    xcb_connection_t* c = x.c;
    if (!c)
        return nullptr;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &g_damage);
    if (!ext || !ext->present) {
        xcb_disconnect(c);
        return nullptr;
    }
    const uint8_t firstEvent = ext->first_event;
    QueryVersionRequest q{0, kQueryVersion, 0, 1, 1};
    const unsigned seq = Send(c, &q, sizeof q, kQueryVersion, true);
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(c, seq, &error);
    std::free(error);
    if (!reply) {
        xcb_disconnect(c);
        return nullptr;
    }
    std::free(reply);
    CreateRequest create{0, kCreate, 0, xcb_generate_id(c), x.screen->root, kRawRectangles, {}};
    Send(c, &create, sizeof create, kCreate, false);
    xcb_flush(c);
    auto counter = std::make_unique<XcbDamage>(c, firstEvent);
    counter->TakeArea(); // the report of the whole screen that a new watch starts with
    return counter;
}

#else

std::unique_ptr<XServerDamage> XServerDamage::Open() { return nullptr; }

#endif
