#!/usr/bin/python3
"""Prints the main window's accessibility tree as a screen reader gets it
over AT-SPI, after adding a count-down from the ribbon. Run it through
atspi_dump.sh, which provides the buses and the X server.

Containers without a name are left out (their children move up a level);
with --full every list row is shown, otherwise the first few of each list.
Exits 1 when a control the user can reach has no name, 2 when the program
or its tree does not appear."""
import os
import subprocess
import sys
import time

import pyatspi

# Roles whose objects a user reaches and hears by name.
NAMED_ROLES = {
    "push button", "toggle button", "check box", "radio button", "list item",
    "entry", "text", "password text", "combo box", "spin button", "page tab",
    "window", "label", "menu item", "link",
}
# Roles of containers that say nothing when they have no name.
QUIET_ROLES = {"filler", "panel", "unknown", "layered pane", "scroll pane", "redundant object", "grouping"}
ROWS_SHOWN = 3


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
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)
        # A tool window is a frame inside the main window, named by its title.
        timer = wait_for(lambda: find(frame, lambda a: a.getRoleName() == "frame"
                                      and "Count Down Timer" in (a.name or "")), 30)
        if timer is None:
            lines = []
            dump(frame, 0, lines, [], True, {}, "frame")
            print("the count-down did not appear; the window holds:\n" + "\n".join(lines), file=sys.stderr)
            return 2
        lines, unnamed = [], []
        dump(frame, 0, lines, unnamed, full, {}, "frame")
        print("\n".join(lines))
        if unnamed:
            print(f"\n{len(unnamed)} without a name:", file=sys.stderr)
            for u in unnamed:
                print("  " + u, file=sys.stderr)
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
