#include "XServerDamage.h"

#ifdef KESTRUM_BENCH_XCB
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <sys/uio.h>

namespace {

xcb_extension_t g_damage = {"DAMAGE", 0};

constexpr uint8_t kQueryVersion = 0; // DAMAGE's requests
constexpr uint8_t kCreate = 1;
constexpr uint8_t kRawRectangles = 0; // a report for every drawing request

// The requests as the DAMAGE protocol lays them out; the first four bytes
// (opcodes and length) are filled in by xcb.
struct QueryVersionRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t major;
    uint32_t minor;
};
static_assert(sizeof(QueryVersionRequest) == 12);

struct CreateRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t damage;
    uint32_t drawable;
    uint8_t level;
    uint8_t pad[3];
};
static_assert(sizeof(CreateRequest) == 16);

// DamageNotify as it arrives: the area drawn is at bytes 16 to 23.
struct NotifyEvent {
    uint8_t responseType;
    uint8_t level;
    uint16_t sequence;
    uint32_t drawable;
    uint32_t damage;
    uint32_t timestamp;
    int16_t x, y;
    uint16_t width, height;
    int16_t geometry[4];
};
static_assert(sizeof(NotifyEvent) == 32);

class XcbDamage final : public XServerDamage {
public:
    XcbDamage(xcb_connection_t* c, uint8_t firstEvent) : m_c(c), m_firstEvent(firstEvent) {}
    ~XcbDamage() override { xcb_disconnect(m_c); }

    int64_t TakeArea() override
    {
        // A round trip: the reports of what the server did before it are in.
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        int64_t area = 0;
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
            if ((e->response_type & 0x7f) == m_firstEvent) {
                NotifyEvent n;
                std::memcpy(&n, e, sizeof n);
                area += int64_t(n.width) * n.height;
            }
            std::free(e);
        }
        return area;
    }

private:
    xcb_connection_t* m_c;
    uint8_t m_firstEvent;
};

} // namespace

std::unique_ptr<XServerDamage> XServerDamage::Open()
{
    if (!std::getenv("DISPLAY"))
        return nullptr;
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &g_damage);
    if (!damage || !damage->present) {
        xcb_disconnect(c);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    // The version must be asked before anything else of the extension.
    QueryVersionRequest version{};
    version.major = 1;
    version.minor = 1;
    iovec parts[3];
    parts[2].iov_base = &version;
    parts[2].iov_len = sizeof version;
    xcb_protocol_request_t query{1, &g_damage, kQueryVersion, 0};
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_wait_for_reply(c, xcb_send_request(c, 0, parts + 2, &query), &error));
    if (error) {
        std::free(error);
        xcb_disconnect(c);
        return nullptr;
    }
    CreateRequest create{};
    create.damage = xcb_generate_id(c);
    create.drawable = it.data->root;
    create.level = kRawRectangles;
    parts[2].iov_base = &create;
    parts[2].iov_len = sizeof create;
    xcb_protocol_request_t request{1, &g_damage, kCreate, 1};
    xcb_send_request(c, 0, parts + 2, &request);
    xcb_flush(c);
    auto counter = std::make_unique<XcbDamage>(c, damage->first_event);
    counter->TakeArea(); // the report of the whole screen that a new watch starts with
    return counter;
}

#else

std::unique_ptr<XServerDamage> XServerDamage::Open() { return nullptr; }

#endif
