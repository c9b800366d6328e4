/*
 * Turns key presses into command ids. The Qt key is first converted to a virtual key code, then
 * the table's entries are scanned in order for one whose key and exact set of Ctrl, Shift and Alt
 * flags match. A result of 0 means no command.
 */
#include "platform/framework/FrameAccel.h"

#include <QKeyEvent>

unsigned CAcceleratorTable::Translate(unsigned virtualKey, bool ctrl, bool shift, bool alt) const
{
    // A key with no virtual code never matches, not even an entry whose key is 0.
    if (virtualKey == 0)
        return 0;
    // The first match wins, so later duplicates are never reached, and FVIRTKEY is not checked.
    for (const ACCEL& a : m_entries) {
        if (a.key != virtualKey)
            continue;
        // Each modifier must agree both ways: Ctrl+Shift+S does not match an entry flagged only
        // FCONTROL.
        if (((a.fVirt & FCONTROL) != 0) != ctrl)
            continue;
        if (((a.fVirt & FSHIFT) != 0) != shift)
            continue;
        if (((a.fVirt & FALT) != 0) != alt)
            continue;
        return a.cmd;
    }
    return 0;
}

unsigned CAcceleratorTable::Translate(const QKeyEvent* e) const
{
    const auto mods = e->modifiers();
    return Translate(VirtualKeyFromQt(e->key()), mods & Qt::ControlModifier, mods & Qt::ShiftModifier,
                     mods & Qt::AltModifier);
}

unsigned CAcceleratorTable::VirtualKeyFromQt(int k)
{
    // Qt's letter and digit keys share the character codes, so they pass through unchanged.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return static_cast<unsigned>(k); // 'A'..'Z'
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<unsigned>(k); // '0'..'9'
    // Function keys run consecutively in both: F3 is Key_F1 + 2, giving 0x70 + 2 = 0x72.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 0x70u + static_cast<unsigned>(k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    // Backtab, Qt's report of Shift+Tab, maps to the Tab code, so with Shift held it matches an
    // entry for Shift+Tab.
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}
