/*
 * Translates Qt input into the values window messages carry: cursor handles become Qt cursor
 * shapes, and mouse buttons and modifiers become MK_ flags and WM_*BUTTON* message numbers. Key
 * events become virtual-key codes, the packed lParam of a key message, and the character codes a
 * key press yields. Each function is a pure conversion of its arguments with no state of its own.
 */
#include "platform/system/WndInput.h"

#include <QKeyEvent>

namespace WndInput {

Qt::CursorShape ToQtCursor(HCURSOR c)
{
    switch (c) {
    // A null cursor handle hides the pointer.
    case 0: return Qt::BlankCursor;
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    // Any handle not listed, IDC_ARROW included, shows the arrow.
    default: return Qt::ArrowCursor;
    }
}

UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    // Alt has no MK_ flag, so it is not reported here.
    return f;
}

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    if (type == QEvent::MouseMove)
        return WM_MOUSEMOVE;
    // kind is 0 for a press, 1 for a release and 2 for anything else, which is a double click. It
    // relies on each button's DOWN, UP and DBLCLK messages being consecutive: a right-button
    // release gives WM_RBUTTONDOWN + 1, which is WM_RBUTTONUP.
    const int kind = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
    switch (button) {
    case Qt::LeftButton: return WM_LBUTTONDOWN + kind;
    case Qt::RightButton: return WM_RBUTTONDOWN + kind;
    case Qt::MiddleButton: return WM_MBUTTONDOWN + kind;
    // X buttons and the other buttons give WM_NULL, which callers drop.
    default: return WM_NULL;
    }
}

// The virtual-key code of a key event.
UINT VirtualKey(const QKeyEvent* e)
{
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Qt's codes for letters are the ASCII capitals, which are also their virtual-key codes, so
    // they pass straight through.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return static_cast<UINT>(k);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (k - Qt::Key_0) : static_cast<UINT>(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Asterisk: return keypad ? static_cast<UINT>(VK_MULTIPLY) : UINT{0x38};
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    // Shifted digits report the digit's key, as the keyboard does.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    // Keys with no mapping give 0.
    default: return 0;
    }
}

// Pressing the Alt key on its own also counts, because its own event may not yet carry the
// modifier.
bool AltHeld(const QKeyEvent* e) { return (e->modifiers() & Qt::AltModifier) || e->key() == Qt::Key_Alt; }

// lParam of a key message: repeat count 1, the context bit when Alt is held,
// the previous-state bit for auto-repeats and key-ups, the transition bit for key-ups.
LPARAM KeyLParam(const QKeyEvent* e, bool down)
{
    uint32_t l = 1;
    // Only the low 8 bits of the native scan code are kept, in bits 16 to 23.
    l |= (e->nativeScanCode() & 0xff) << 16;
    if (AltHeld(e))
        l |= 1u << 29;
    if (!down || e->isAutoRepeat())
        l |= 1u << 30;
    if (!down)
        l |= 1u << 31;
    // Worked case: releasing a key with scan code 0x1e and no Alt gives 1 | 0x1e << 16 | 1 << 30 |
    // 1 << 31.
    return static_cast<LPARAM>(l);
}

// The characters a key press produces, as the keyboard translation makes them.
std::vector<UINT> CharsOf(const QKeyEvent* e)
{
    std::vector<UINT> out;
    const auto mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // Ctrl together with Alt skips this branch and takes the event's text instead.
    if (ctrl && !alt) {
        // Ctrl+letter gives the control character; other Ctrl combinations give none.
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
            out.push_back(static_cast<UINT>(e->key() - Qt::Key_A + 1));
        return out;
    }
    for (QChar c : e->text()) {
        // Characters outside the Basic Multilingual Plane arrive as two UTF-16 code units, and
        // each unit is pushed on its own.
        const ushort u = c.unicode();
        // A zero unit is skipped as well.
        if (u == 0x7f || u == 0)
            continue; // Delete is a key, not a character
        out.push_back(u);
    }
    return out;
}

} // namespace WndInput
