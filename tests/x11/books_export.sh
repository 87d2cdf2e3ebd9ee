#!/usr/bin/env bash
# The journal export as an operator reaches it: register -> 売上記録 -> 点検・精算 -> エクスポート,
# by mouse and by keyboard (books_export.py drives it over the accessibility bus), then the
# night job in the same folder. The files: 弥生's rows of the three sales against cash at their
# classes, the same bytes from the night job, MF's fixed header from the keyboard run.
# Usage: books_export.sh ZEKO_BINARY. Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
zeko=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
skip() { echo "skipped: $*"; exit 77; }
for tool in Xvfb xdotool dbus-run-session iconv; do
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
source "$here/support/x11.bash"
start_xvfb "$work"

mkdir "$work/app" "$work/out"
cp "$zeko" "$work/app/zeko"
printf '10;20;30;10;\r\n' >"$work/app/ZekoPref.txt"
status=0
(cd "$work/app" && dbus-run-session -- "$python" "$here/books_export.py" "$launcher" \
  "$work/app/zeko" "$work/out") >"$work/log" 2>&1 || status=$?
grep -v -e '^dbus-daemon\[' -e '^SpiRegistry' -e '^QStandardPaths' "$work/log" || true
[[ $status -eq 0 ]] || exit "$status"

today=$(date +%F) slashed=$(date +%Y/%m/%d)
mouse=$(iconv -f CP932 -t UTF-8 "$work/out/mouse.csv") || fail "mouse.csv is no CP932"
for row in "2110,,,$slashed,現金,,,対象外,1100,,売上高,,,課税売上込10%,1100,100," \
           "2100,,,$slashed,現金,,,対象外,1080,,売上高,,,課税売上込軽減8%,1080,80," \
           "2100,,,$slashed,現金,,,対象外,500,,売上高,,,対象外,500,,"; do
  grep -qF "$row" <<<"$mouse" || fail "mouse.csv has no row $row: $mouse"
done
[[ $(tr -cd '\n' <"$work/out/mouse.csv" | wc -c) = $(grep -c $'\r$' "$work/out/mouse.csv") ]] ||
  fail "mouse.csv has a line without CR LF"
head -n1 "$work/out/keyboard.csv" | iconv -f CP932 -t UTF-8 | grep -q '^取引No,取引日,借方勘定科目' ||
  fail "keyboard.csv is not the マネーフォワード file"

# The night job in the same folder writes the same bytes as the dialog.
"$work/app/zeko" --export yayoi --from "$today" --to "$today" "$work/out/night.csv" ||
  fail "the night job failed"
cmp -s "$work/out/night.csv" "$work/out/mouse.csv" || fail "the night job wrote other bytes"
echo "PASS: エクスポート reached by mouse and keyboard, the files written, the night job the same"
