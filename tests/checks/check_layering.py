#!/usr/bin/env python3
"""Fails when a library under src/ includes a header of a library it does not
stand on. Each library's CMakeLists.txt names the libraries it links
(kestrum_library(name dep...)); a library may include its own headers and
those of every library it reaches through that chain."""
import pathlib
import re
import sys

src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")

decl = re.compile(r"kestrum_library\(\s*(\w+)([^)]*)\)", re.S)
deps = {}
folder_of = {}
for cm in src.rglob("CMakeLists.txt"):
    text = cm.read_text()
    for m in decl.finditer(text):
        name = m.group(1)
        deps.setdefault(name, set()).update(
            d[len("kestrum_"):] for d in m.group(2).split() if d.startswith("kestrum_"))
        folder_of[name] = cm.parent.relative_to(src).as_posix()
# The interface target for the whole platform layer.
deps.setdefault("platform", set()).add("platform_framework")

def reach(name, seen=None):
    seen = set() if seen is None else seen
    for d in deps.get(name, ()):
        if d not in seen:
            seen.add(d)
            reach(d, seen)
    return seen

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
owner = sorted(((f, n) for n, f in folder_of.items()), key=lambda p: -len(p[0]))

def library_of(path):
    for folder, name in owner:
        if path == folder or path.startswith(folder + "/"):
            return name
    return None

errors = []
for f in sorted(src.rglob("*")):
    if f.suffix not in (".h", ".cpp"):
        continue
    rel = f.relative_to(src).as_posix()
    lib = library_of(rel)
    if lib is None:
        continue
    allowed = reach(lib) | {lib}
    for m in include.finditer(f.read_text(errors="replace")):
        target = library_of(m.group(1))
        if target is not None and target not in allowed:
            errors.append(f"{rel}: includes {m.group(1)} of '{target}', which '{lib}' does not stand on")

for e in errors:
    print(e)
print(f"{len(folder_of)} libraries checked, {len(errors)} wrong includes")
sys.exit(1 if errors else 0)
