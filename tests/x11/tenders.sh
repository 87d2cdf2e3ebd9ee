#!/usr/bin/env bash
# How customers paid, keyed as an operator does it in the real program under a window manager
# (openbox): seven customers paid by cash, card, QR, a voucher that gives no change, a voucher and
# cash with change, and ¥55,000 by card and in cash, each on the 売上記録 window's tender keys with
# its receipt saved as a PDF and read back; then 点検 lists each tender's count and amount and the
# cash expected. Once by mouse on 1366x768, once by keyboard on 1280x720. The checks are in
# tenders.py.
# Usage: close_till.sh ZEKO_BINARY. Exits 77 (skipped) when a tool it needs is missing.
# ZEKO_SHOTS=folder keeps a screenshot of each run's close window there.
set -euo pipefail
zeko=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
skip() { echo "skipped: $*"; exit 77; }
for tool in Xvfb xdotool xprop xwininfo dbus-run-session openbox pdftotext; do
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
xvfb= wm=
cleanup() {
  [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$here/support/x11.bash"

for run in 1366x768:mouse 1280x720:keyboard; do
  size=${run%:*} hand=${run#*:}
  # A fresh folder for the program: the defaults, no record, no close yet.
  rm -rf "$work/app" && mkdir -p "$work/app" "$work/x-$hand"
  cp "$zeko" "$work/app/zeko"
  printf '10;20;30;5;\r\n' >"$work/app/ZekoPref.txt"
  printf 'name=さくら商店\r\nregistration=T1234567890123\r\noutput=pdf\r\npaper=80\r\n' \
    >"$work/app/ZekoShop.txt"
  start_xvfb "$work/x-$hand" "$size"
  openbox --sm-disable >"$work/x-$hand/openbox.log" 2>&1 &
  wm=$!
  deadline=$((SECONDS + 15))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    ((SECONDS < deadline)) || { cat "$work/x-$hand/openbox.log" >&2; fail "openbox did not start"; }
    sleep 0.1
  done
  status=0
  dbus-run-session -- "$python" "$here/tenders.py" "$launcher" "$work/app/zeko" "$hand" \
    "$size" "${ZEKO_SHOTS:-}" >"$work/log" 2>&1 || status=$?
  grep -v -e '^dbus-daemon\[' -e '^SpiRegistry' -e '^QStandardPaths' "$work/log" || true
  [[ $status -eq 0 ]] || exit "$status"
  kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
  wm= xvfb=
done
