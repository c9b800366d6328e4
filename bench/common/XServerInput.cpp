/*
 * Sends fake keyboard and pointer input to the X server through XTEST, with FakeInput requests
 * built by hand. Open connects and checks for XTEST. XcbKeys then reads the server's keyboard
 * mapping once, so KeyOf can find the keycode that types a keysym and whether Shift must be held.
 * Tap, Click and Move each queue several Fake requests and flush them together, so the server
 * receives each press with its release.
 */
#include "XServerInput.h"

#ifdef KESTRUM_BENCH_XCB
#include "XServerConnection.h"

#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <sys/uio.h>

namespace {

constexpr uint8_t kFakeInput = 2;          // XTEST's FakeInput request
constexpr uint8_t kKeyPress = 2;           // its event types
constexpr uint8_t kKeyRelease = 3;
constexpr uint8_t kButtonPress = 4;
constexpr uint8_t kButtonRelease = 5;
constexpr uint8_t kMotion = 6;
constexpr uint32_t kShiftLeft = 0xffe1;    // the Shift_L keysym

xcb_extension_t g_xtest = {"XTEST", 0};

// The request as the XTEST protocol lays it out: 36 bytes; the first four
// (opcodes and length) are filled in by xcb.
struct FakeInputRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint8_t type;
    uint8_t detail;
    uint8_t pad0[2];
    uint32_t time;
    uint32_t root;
    uint8_t pad1[8];
    int16_t rootX;
    int16_t rootY;
    uint8_t pad2[7];
    uint8_t deviceId;
};
static_assert(sizeof(FakeInputRequest) == 36);

class XcbKeys final : public XServerInput {
public:
    XcbKeys(xcb_connection_t* c, xcb_window_t root) : m_c(c), m_root(root)
    {
        ReadKeyboard();
        // Zero when the keyboard has no Shift_L, in which case Tap refuses every symbol that needs
        // Shift.
        m_shift = KeyOf(kShiftLeft).code;
    }
    ~XcbKeys() override { xcb_disconnect(m_c); }

    bool Tap(uint32_t keysym) override
    {
        const Key key = KeyOf(keysym);
        if (!key.code || (key.shifted && !m_shift))
            return false;
        if (key.shifted)
            Fake(kKeyPress, m_shift);
        Fake(kKeyPress, key.code);
        Fake(kKeyRelease, key.code);
        if (key.shifted)
            Fake(kKeyRelease, m_shift);
        xcb_flush(m_c);
        return true;
    }

    void Click(int x, int y, uint8_t button) override
    {
        // Detail 0 makes the motion absolute, to (x, y) on the root window.
        Fake(kMotion, 0, int16_t(x), int16_t(y));
        Fake(kButtonPress, button);
        Fake(kButtonRelease, button);
        xcb_flush(m_c);
    }

    void Move(int x, int y) override
    {
        Fake(kMotion, 0, int16_t(x), int16_t(y));
        xcb_flush(m_c);
    }

private:
    void ReadKeyboard()
    {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        m_first = setup->min_keycode;
        // A minimum of 8 and a maximum of 255, for example, ask for 248 keycodes; the reply holds
        // keysyms_per_keycode entries for each, one keycode after another.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply =
            xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, m_first, uint8_t(count)), nullptr);
        // On failure m_perCode stays 0, so KeyOf finds nothing and Tap returns false.
        if (!reply)
            return;
        m_perCode = reply->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        m_syms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
        std::free(reply);
    }
    struct Key {
        uint8_t code = 0; // 0: no key types it
        bool shifted = false;
    };
    // The key typing `keysym` alone, else one typing it with Shift.
    Key KeyOf(uint32_t keysym) const
    {
        // Searches column 0 (unshifted) of every keycode before column 1 (shifted), so a key
        // typing the symbol alone wins; for 'A', found only in some key's column 1, the result is
        // that key with shifted set.
        for (int column = 0; column < 2 && column < m_perCode; ++column)
            for (size_t i = 0; i * m_perCode < m_syms.size(); ++i)
                if (m_syms[i * m_perCode + column] == keysym)
                    return {uint8_t(m_first + i), column == 1};
        return {};
    }
    // `code` is the key or button; a motion's (x, y) is on the screen.
    void Fake(uint8_t type, uint8_t code, int16_t x = 0, int16_t y = 0)
    {
        FakeInputRequest r{};
        r.type = type;
        r.detail = code;
        r.root = m_root;
        r.rootX = x;
        r.rootY = y;
        iovec parts[3];
        parts[2].iov_base = &r;
        parts[2].iov_len = sizeof r;
        // One vector entry and no padding: the 36-byte request is already a multiple of four; xcb
        // fills the opcodes and length and uses the two entries before parts[2].
        xcb_protocol_request_t request{1, &g_xtest, kFakeInput, 1};
        xcb_send_request(m_c, 0, parts + 2, &request);
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    uint8_t m_first = 0;
    uint8_t m_shift = 0;
    int m_perCode = 0;
    std::vector<xcb_keysym_t> m_syms;
};

} // namespace

std::unique_ptr<XServerInput> XServerInput::Open()
{
    const XServerConnection x = ConnectToXServer();
    xcb_connection_t* c = x.c;
    if (!c)
        return nullptr;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &g_xtest);
    if (!xtest || !xtest->present) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<XcbKeys>(c, x.screen->root);
}

#else

std::unique_ptr<XServerInput> XServerInput::Open() { return nullptr; }

#endif
