#!/usr/bin/env python3
"""Fails when a program window message takes its number outside
foundation/KestrumMessages.h, where the numbers are kept together and a
compile-time check refuses two messages with one number. The platform's own
messages (src/platform) are the system's and stay where they are."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
home = pathlib.Path("foundation/KestrumMessages.h")
definition = re.compile(r"\b(?:UINT|unsigned|uint32_t|int)\s+WM_[A-Z0-9_]+\s*=")
found = []
for f in sorted(root.rglob("*")):
    rel = f.relative_to(root)
    if f.suffix not in (".h", ".cpp") or rel == home or rel.parts[0] == "platform":
        continue
    for n, line in enumerate(f.read_text(errors="replace").splitlines(), 1):
        if definition.search(line):
            found.append(f"{rel}:{n}: {line.strip()}")
for x in found:
    print(x)
print(f"{len(found)} program messages numbered outside {home}")
sys.exit(1 if found else 0)
