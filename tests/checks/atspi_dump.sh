#!/usr/bin/env bash
# Starts the program as a screen reader meets it: its own session bus, the
# accessibility bus and registry, a private X server, accessibility always on
# and a fresh home. atspi_dump.py then adds a count-down and a calculator
# through the ribbon, prints the main window's tree (role, name) and checks
# roles, names and the focus events of Tab and F6. Fails when a control the
# user can reach has no name, a check fails or the tree is not there; exits
# 77 (a skip for ctest) when a tool it needs is not installed.
#   atspi_dump.sh PROGRAM [--full]
# Needs: dbus-daemon, at-spi2-core, python3-pyatspi, xvfb, xauth.
set -euo pipefail
if [[ $# -lt 1 ]]; then
  echo "usage: $0 PROGRAM [--full]" >&2
  exit 2
fi
program=$(realpath "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
for tool in dbus-run-session xvfb-run; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is missing" >&2; exit 77; }
launcher=""
for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x "$l" ]] && launcher=$l && break
done
[[ -n "$launcher" ]] || { echo "at-spi-bus-launcher is missing" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
       XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export ATSPI_LAUNCHER="$launcher" KESTRUM_PROGRAM="$program"
# Inside the session: the accessibility bus (it starts the registry), then
# the dump, which starts the program.
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
  bash -c '"$ATSPI_LAUNCHER" --launch-immediately & launcher=$!
           trap "kill $launcher 2>/dev/null" EXIT
           "$0" "$@"' "$python" "$here/atspi_dump.py" "$program" "$@"
