#!/usr/bin/env bash
# The real program as a screen reader meets it: both screens read through the accessibility bus
# (names, texts, enabled states, focus, places) while real mouse and key events (XTEST) work
# them, at scale 1 and under QT_SCALE_FACTOR=2. The checks are in accessibility.py.
# Usage: accessibility.sh ZEKO_BINARY. Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
zeko=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
skip() { echo "skipped: $*"; exit 77; }
for tool in Xvfb xdotool xprop dbus-run-session; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $candidate ]] && { launcher=$candidate; break; }
done
[[ -n $launcher ]] || skip "at-spi2-core is not installed"
# Debian's python3 has PyGObject; another python3 first on PATH may not.
python=
for candidate in /usr/bin/python3 python3; do
  probe='import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi'
  if "$candidate" -c "$probe" 2>/dev/null; then
    python=$candidate
    break
  fi
done
[[ -n $python ]] || skip "python3-gi and gir1.2-atspi-2.0 are not installed"

work=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The settings file lives beside the program: a copy in a fresh folder, with the defaults.
cp "$zeko" "$work/zeko"
printf '10;20;30;5;\r\n' >"$work/ZekoPref.txt"

fail() { echo "FAIL: $*" >&2; exit 1; }
# What every test on a real X server uses.
source "$(dirname "$0")/support/x11.bash"
start_xvfb "$work"

for scale in 1 2; do
  printf '10;20;30;5;\r\n' >"$work/ZekoPref.txt"
  rm -rf "$work/records"
  # A private session bus for each run; the script starts the at-spi bus on it, then zeko.
  status=0
  dbus-run-session -- "$python" "$here/accessibility.py" "$launcher" "$work/zeko" "$scale" \
    >"$work/log" 2>&1 || status=$?
  # The buses' own chatter is noise; the rest is the script's and the program's.
  grep -v -e '^dbus-daemon\[' -e '^SpiRegistry' -e '^QStandardPaths' "$work/log" || true
  [[ $status -eq 0 ]] || exit "$status"
  grep -qx $'10;25;30;5;\r' "$work/ZekoPref.txt" ||
    { echo "FAIL: the settings file is $(od -c "$work/ZekoPref.txt" | head -n1)" >&2; exit 1; }
done
