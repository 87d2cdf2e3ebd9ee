#!/usr/bin/env bash
# Installs what zeko needs to build, run and test on Debian 12. As root it runs apt-get itself;
# otherwise it prints the one line to run.
set -euo pipefail

packages=(
  build-essential cmake pkg-config qt6-base-dev libgl-dev qt6-translations-l10n fonts-ipafont-gothic
  libqt6svg6
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-utils xdotool imagemagick at-spi2-core dbus-x11 python3-gi gir1.2-atspi-2.0
  desktop-file-utils appstream poppler-utils clang libclang-rt-14-dev clang-tidy clang-format clazy
  openbox
  g++-mingw-w64-x86-64-posix wine wine64 googletest
  postgresql-15 libpq-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Run as root first:  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
