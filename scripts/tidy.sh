#!/usr/bin/env bash
# Runs clang-tidy with the checks in the top .clang-tidy over the program's
# sources (every file of src/ in the compile database, or the files named on
# the command line) and exits non-zero on any finding.
#   JOBS        clang-tidy processes at once (default: nproc)
#   TIDY_BUILD  the build folder holding the compile database (default: build-tidy)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TIDY_BUILD:-$root/build-tidy}
jobs=${JOBS:-$(nproc)}
command -v clang-tidy >/dev/null || { echo "clang-tidy missing: run scripts/install-deps.sh --tidy" >&2; exit 2; }

# Each file alone (no unity batches), so that the compile database names every source.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DKESTRUM_TESTS=OFF -DKESTRUM_BENCH=OFF -DKESTRUM_UNITY=OFF >/dev/null

if [[ $# -gt 0 ]]; then
  files=("$@")
else
  # Generated sources (moc, resources) live in the build folder and are left out.
  mapfile -t files < <(python3 - "$build/compile_commands.json" "$root/src/" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].startswith(sys.argv[2]):
        print(entry["file"])
PY
  )
fi
[[ ${#files[@]} -gt 0 ]] || { echo "no sources found in $build/compile_commands.json" >&2; exit 2; }

# Every finding is made an error so that clang-tidy, and with it xargs, fails.
printf '%s\0' "${files[@]}" | sort -zu |
  xargs -0 -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null && status=0 || status=$?
if [[ $status -ne 0 ]]; then
  echo "clang-tidy: findings above (or a file that does not compile)" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} files clean"
