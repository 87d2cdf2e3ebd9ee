#!/usr/bin/env bash
# Voids and returns in the real program on a real X server, as an operator works them: three
# customers at the register (mouse), a 取消 and a 返品 of ¥12,000 over 8 % and 10 % in the
# 売上記録 window (mouse and keys), the refusals, then 点検 and 精算: the window, the row in
# closes.csv and the report PDF against the day worked out by hand; then a ¥3,000 return after
# the close gives a plain slip. The steps and checks are in voids_returns.py.
# Usage: voids_returns.sh ZEKO_BINARY. Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
zeko=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
skip() { echo "skipped: $*"; exit 77; }
for tool in Xvfb xdotool dbus-run-session pdftotext; do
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
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A program folder of its own: the standard rate at 10 %, the reduced one at its default 8 %,
# and a registered shop whose receipts and slips are PDFs.
cp "$zeko" "$work/zeko"
printf '10;20;30;10;\r\n' >"$work/ZekoPref.txt"
printf 'name=さくら商店\r\nregistration=T9234567890123\r\nline=東京都千代田区1-2-3\r\noutput=pdf\r\npaper=80\r\n' \
  >"$work/ZekoShop.txt"

source "$(dirname "$0")/support/x11.bash"
start_xvfb "$work"

status=0
dbus-run-session -- "$python" "$here/voids_returns.py" "$launcher" "$work" >"$work/log" 2>&1 ||
  status=$?
grep -v -e '^dbus-daemon\[' -e '^SpiRegistry' -e '^QStandardPaths' "$work/log" || true
exit "$status"
