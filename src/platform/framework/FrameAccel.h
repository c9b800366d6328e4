#pragma once
// Accelerator tables: keys mapped to command ids, as the class library's
// ACCEL entries give them (virtual key codes with FCONTROL, FSHIFT, FALT).
// A key press matches an entry when the key and exactly its modifiers are
// down.
//
// User-interface thread only.
#include <cstdint>
#include <vector>

class QKeyEvent;

struct ACCEL {
    uint8_t fVirt = 0;
    uint16_t key = 0;
    uint16_t cmd = 0;
};
enum : uint8_t { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };

class CAcceleratorTable {
public:
    CAcceleratorTable() = default;
    explicit CAcceleratorTable(std::vector<ACCEL> entries) : m_entries(std::move(entries)) {}

    // The command of the key `virtualKey` with these modifiers, 0 when none.
    unsigned Translate(unsigned virtualKey, bool ctrl, bool shift, bool alt) const;
    unsigned Translate(const QKeyEvent* e) const;
    const std::vector<ACCEL>& Entries() const { return m_entries; }

    // The virtual key code of a Qt key (0 when it has none).
    static unsigned VirtualKeyFromQt(int qtKey);

private:
    std::vector<ACCEL> m_entries;
};
