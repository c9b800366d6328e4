#!/usr/bin/env bash
# Lays out the program's sources (src/) with clang-format and the top
# .clang-format, in place; with --check it changes nothing and exits non-zero
# when a file would change, naming it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v clang-format >/dev/null || { echo "clang-format missing: run scripts/install-deps.sh --format" >&2; exit 2; }
cd "$root"
mapfile -d '' files < <(find src \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [[ "${1:-}" == "--check" ]]; then
  status=0
  for f in "${files[@]}"; do
    clang-format --style=file "$f" | cmp -s - "$f" || { echo "needs layout: $f"; status=1; }
  done
  [[ $status -eq 0 ]] && echo "clang-format: ${#files[@]} files laid out"
  exit $status
fi
printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 clang-format --style=file -i
