#!/usr/bin/env bash
# Installs the Debian packages Kestrum needs.
#   --run   what building and starting the program needs (and Xvfb, to start it without a display)
#   --deb   what building the Debian package and checking it with lintian needs
#   --tidy  what scripts/tidy.sh needs (the program's build and clang-tidy)
#   --format  what scripts/format.sh needs (clang-format)
#   (none)  everything: the program, the tests, the benchmarks and the fuzz harnesses
# As root it runs apt-get itself; otherwise it prints the line to run.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev
  libssl-dev libsdl2-mixer-dev libespeak-ng-dev espeak-ng-data
  qtkeychain-qt6-dev libsecret-1-0
  fonts-liberation lame python3
)
if [[ "${1:-}" == "--run" ]]; then
  packages+=(xvfb xauth)
elif [[ "${1:-}" == "--deb" ]]; then
  packages+=(dpkg-dev lintian)
elif [[ "${1:-}" == "--tidy" ]]; then
  packages+=(clang-tidy)
elif [[ "${1:-}" == "--format" ]]; then
  packages=(clang-format)
else
  packages+=(
    desktop-file-utils appstream
    libgtest-dev libbenchmark-dev libmpfr-dev
    python3-aiosmtpd openssl dbus-daemon gnome-keyring
    at-spi2-core python3-pyatspi xvfb xauth
    clang libclang-rt-dev lld
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
if [[ $(id -u) -eq 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
