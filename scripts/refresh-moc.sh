#!/usr/bin/env bash
# Ninja's moc step only watches the headers it saw last time, so a header that
# a glob has just added (a merge, a new class) is never run through moc and the
# link fails on a missing vtable. When CMake has rewritten a target's moc list
# since moc last ran, drop that target's moc stamp so that moc runs again.
build=${1:-build}
[[ -d "$build" ]] || exit 0
find "$build" -path '*/CMakeFiles/*_autogen.dir/AutogenInfo.json' -print0 |
while IFS= read -r -d '' info; do
  dir=$(dirname "$info")                  # .../CMakeFiles/<target>_autogen.dir
  name=$(basename "$dir" .dir)            # <target>_autogen
  stamp=$(dirname "$(dirname "$dir")")/$name/timestamp
  if [[ -f "$stamp" && "$info" -nt "$stamp" ]]; then
    rm -f "$stamp"
  fi
done
