#!/usr/bin/python3
"""Prints the main window's accessibility tree as a screen reader gets it
over AT-SPI, after adding a count-down and a dilution calculator from the
ribbon. Run it through atspi_dump.sh, which provides the buses and the X
server.

Containers without a name are left out (their children move up a level);
with --full every list row is shown, otherwise the first few of each list.
Then checks what a screen reader relies on: the ribbon's categories are page
tabs in a tab list, every list and drop-down list has a name and a drop-down
list is not named by the choice it shows, and the keyboard focus moved by
Tab and F6 is announced with focus events.
Exits 1 when a control the user can reach has no name or a check fails, 2
when the program or its tree does not appear."""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Roles whose objects a user reaches and hears by name.
NAMED_ROLES = {
    "push button", "toggle button", "check box", "radio button", "list item",
    "entry", "text", "password text", "combo box", "spin button", "page tab",
    "window", "label", "menu item", "link",
}
# Roles of containers that say nothing when they have no name.
QUIET_ROLES = {"filler", "panel", "unknown", "layered pane", "scroll pane", "redundant object", "grouping"}
ROWS_SHOWN = 3
CATEGORIES = ["Timers and Controls", "Calculators", "Current Sheet", "Kestrum Settings"]
KEYSYMS = {"Tab": 0xFF09, "F6": 0xFFC3}


def wait_for(what, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            found = what()
        except Exception:  # an object went away while it was read
            found = None
        if found:
            return found
        time.sleep(0.2)
    return None


def children(acc):
    try:
        return [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except Exception:
        return []


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(acc, test, depth=0):
    if acc is None or depth > 60:
        return None
    if test(acc):
        return acc
    for c in children(acc):
        hit = find(c, test, depth + 1)
        if hit is not None:
            return hit
    return None


def pump(seconds):
    """Lets the events that arrived reach their listeners."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.05)


def everything(acc, depth=0):
    """Every object under acc, shown or not."""
    if acc is None or depth > 60:
        return
    yield acc
    for c in children(acc):
        yield from everything(c, depth + 1)


def give_keyboard_to(frame):
    """Gives the X keyboard focus to the window, as a window manager does
    for the window the user clicks (the test's X server runs none)."""
    ext = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                 ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
    x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    try:
        root = x11.XDefaultRootWindow(display)
        x11.XWarpPointer(display, 0, root, 0, 0, 0, 0, ext.x + ext.width // 2, ext.y + ext.height // 2)
        window, unused = ctypes.c_ulong(), ctypes.c_ulong()
        ints = [ctypes.c_int() for _ in range(4)]
        mask = ctypes.c_uint()
        x11.XQueryPointer(display, root, ctypes.byref(unused), ctypes.byref(window),
                          *[ctypes.byref(i) for i in ints], ctypes.byref(mask))
        if not window.value:
            return False
        x11.XSetInputFocus(display, window.value, 2, 0)  # RevertToParent, CurrentTime
        x11.XFlush(display)
        return True
    finally:
        x11.XCloseDisplay(display)


def describe(acc):
    try:
        return f"{acc.getRoleName()} \"{acc.name}\""
    except Exception:
        return "a vanished object"


def check_roles_and_names(frame):
    """What a screen reader relies on beyond a name for every control."""
    failures = []
    objects = list(everything(frame))
    roles = [(o, o.getRoleName(), o.name or "") for o in objects]
    tab_lists = [o for o, role, _ in roles if role == "page tab list"
                 and {c.name for c in children(o) if c.getRoleName() == "page tab"} >= set(CATEGORIES)]
    if not tab_lists:
        failures.append("the ribbon's categories are not page tabs of one page tab list")
    for o, role, name in roles:
        if role == "check box" and name in CATEGORIES:
            failures.append(f"the category \"{name}\" is a check box")
        if role == "list" and not name.strip():
            failures.append(f"a list without a name under {describe(o.parent)}")
        if role == "combo box":
            items = set()
            for c in children(o):
                for i, item in enumerate(children(c)):
                    if i > 40:
                        break
                    items.add(item.name or "")
            if not name.strip():
                failures.append(f"a drop-down list without a name under {describe(o.parent)}")
            elif name in items:
                failures.append(f"a drop-down list is named by its choice \"{name}\" under {describe(o.parent)}")
    for label in ("Left", "Right", "C1 Unit", "V1 Unit"):
        if not any(role == "combo box" and name == label for _, role, name in roles):
            failures.append(f"no drop-down list named \"{label}\"")
    return failures


def check_focus_events(frame):
    """Tab and F6 move the focus, and a focus event names where it went."""
    failures = []
    events = []

    def heard(event):
        try:
            if event.type.startswith("focus"):
                events.append((event.source.getRoleName(), event.source.name or ""))
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(heard, "focus:")
    try:
        if not give_keyboard_to(frame):
            return ["the window could not be given the keyboard"]
        if not wait_for(lambda: frame.getState().contains(pyatspi.STATE_ACTIVE), 10):
            return ["the window did not become active"]
        pump(1)
        for key in ("Tab", "Tab", "F6", "F6", "Tab", "F6"):
            events.clear()
            pyatspi.Registry.generateKeyboardEvent(KEYSYMS[key], None, pyatspi.KEY_SYM)
            deadline = time.monotonic() + 10
            while not events and time.monotonic() < deadline:
                pump(0.2)
            if not events:
                failures.append(f"no focus event after {key}")
            elif not events[-1][1].strip():
                failures.append(f"the focus event after {key} names nothing: {events[-1][0]}")
            else:
                print(f"{key}: focus on {events[-1][0]} \"{events[-1][1]}\"")
    finally:
        pyatspi.Registry.deregisterEventListener(heard, "focus:")
    return failures


def press(acc):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press") if "Press" in names else 0)


def program_app(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        except Exception:
            pass
    return None


def dump(acc, depth, lines, unnamed, full, row_counts, parent_key):
    if acc is None or depth > 60 or not showing(acc):
        return
    role = acc.getRoleName()
    name = (acc.name or "").replace("\n", " ")
    if role in NAMED_ROLES and not name.strip():
        unnamed.append(f"{role} under {parent_key}")
    quiet = role in QUIET_ROLES and not name.strip()
    shown_depth = depth
    key = parent_key
    if not quiet:
        if role == "list item":
            row_counts[parent_key] = row_counts.get(parent_key, 0) + 1
            if not full and row_counts[parent_key] > ROWS_SHOWN:
                if row_counts[parent_key] == ROWS_SHOWN + 1:
                    lines.append("  " * depth + "...")
                return
        state = acc.getState()
        marks = []
        if role in ("check box", "radio button", "list item") and state.contains(pyatspi.STATE_CHECKED):
            marks.append("checked")
        if state.contains(pyatspi.STATE_SELECTED) and role == "list item":
            marks.append("selected")
        lines.append("  " * depth + f"{role} \"{name}\"" + (f" [{', '.join(marks)}]" if marks else ""))
        shown_depth = depth + 1
        key = f"{role} \"{name}\""
    for c in children(acc):
        dump(c, shown_depth, lines, unnamed, full, row_counts, key)


def main():
    program = sys.argv[1]
    full = "--full" in sys.argv[2:]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               SDL_AUDIODRIVER="dummy", TZ="UTC")
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = wait_for(lambda: program_app(proc.pid), 120)
        if app is None:
            print("the program did not appear on the accessibility bus", file=sys.stderr)
            return 2
        # The program's top-level window that is on the screen: the main window.
        frame = wait_for(lambda: next((c for c in children(app) if showing(c)), None), 30)
        if frame is None:
            print("no main window in the tree", file=sys.stderr)
            return 2
        # The ribbon's Count Down button, pressed as a screen reader presses it.
        button = wait_for(lambda: find(frame, lambda a: a.getRoleName() == "push button"
                                       and a.name == "Count Down" and showing(a)), 30)
        if button is None:
            lines = []
            dump(frame, 0, lines, [], True, {}, "frame")
            print("no Count Down button in the ribbon; the window holds:\n" + "\n".join(lines), file=sys.stderr)
            return 2
        press(button)
        # A tool window is a frame inside the main window, named by its title.
        timer = wait_for(lambda: find(frame, lambda a: a.getRoleName() == "frame"
                                      and "Count Down Timer" in (a.name or "")), 30)
        if timer is None:
            lines = []
            dump(frame, 0, lines, [], True, {}, "frame")
            print("the count-down did not appear; the window holds:\n" + "\n".join(lines), file=sys.stderr)
            return 2
        # A calculator with drop-down lists of units, from the Calculators tab.
        tab = wait_for(lambda: find(frame, lambda a: a.getRoleName() == "page tab" and a.name == "Calculators"), 30)
        if tab is not None:
            press(tab)
            button = wait_for(lambda: find(frame, lambda a: a.getRoleName() == "push button"
                                           and a.name == "Dilution Calculator" and showing(a)), 30)
            if button is not None:
                press(button)
                wait_for(lambda: find(frame, lambda a: a.getRoleName() == "combo box" and a.name == "C1 Unit"), 30)
        lines, unnamed = [], []
        dump(frame, 0, lines, unnamed, full, {}, "frame")
        print("\n".join(lines))
        failures = [f"{u} has no name" for u in unnamed]
        failures += check_roles_and_names(frame)
        failures += check_focus_events(frame)
        if failures:
            print(f"\n{len(failures)} failed:", file=sys.stderr)
            for f in failures:
                print("  " + f, file=sys.stderr)
            return 1
        return 0
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    sys.exit(main())
