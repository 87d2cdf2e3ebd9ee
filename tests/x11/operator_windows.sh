#!/usr/bin/env bash
# The operator's windows with the real program under a window manager (openbox), on screens of
# 1280x720 and 1366x768, once by the mouse and once by the keyboard: the two-rate sale, every
# 売上記録 figure heard once over AT-SPI, a receipt to a test printer on 127.0.0.1 and its reprint
# from the tape's menu, a sale keyed while the shop dialog is open, and every window inside the
# screen with its frame. The checks are in operator_windows.py.
# Usage: operator_windows.sh ZEKO_BINARY. Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
zeko=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
skip() { echo "skipped: $*"; exit 77; }
for tool in Xvfb xdotool xprop xwininfo dbus-run-session openbox; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $candidate ]] && { launcher=$candidate; break; }
done
[[ -n $launcher ]] || skip "at-spi2-core is not installed"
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
xvfb=; wm=
stop_display() {
  [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  wm=; xvfb=
}
cleanup() {
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$here/support/x11.bash"
unset QT_QPA_PLATFORM

for run in 1280x720:mouse 1366x768:keyboard 1280x720:keyboard 1366x768:mouse; do
  size=${run%%:*} way=${run##*:}
  app="$work/$size-$way"
  mkdir -p "$app"
  cp "$zeko" "$app/zeko"
  # The standard rate at 10 % (the reduced one is 8 % by default).
  printf '10;20;30;10;\r\n' >"$app/ZekoPref.txt"
  start_xvfb "$work" "$size"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  # The window manager owns the screen before the program's first window is mapped.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || { cat "$work/openbox.log" >&2; fail "openbox did not start"; }
    sleep 0.1
  done
  status=0
  dbus-run-session -- "$python" "$here/operator_windows.py" "$launcher" "$app" "$size" "$way" \
    >"$work/log" 2>&1 || status=$?
  grep -v -e '^dbus-daemon\[' -e '^SpiRegistry' -e '^QStandardPaths' "$work/log" || true
  if [[ $status -ne 0 ]]; then
    [[ -n ${ZEKO_X11_SHOTS:-} && -f $app/failed.png ]] && cp "$app/failed.png" "$ZEKO_X11_SHOTS/"
    exit "$status"
  fi
  stop_display
done
echo "PASS: the operator's windows at 1280x720 and 1366x768, by mouse and by keyboard"
