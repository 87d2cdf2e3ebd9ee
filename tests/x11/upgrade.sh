#!/usr/bin/env bash
# An upgrade the way README.md's "Upgrading" says, with the shop's files in the folder: this
# version's archive unpacked and started, sales made, the settings changed; then the next
# version's archive (this build packed under a higher version) unpacked where the first was. The
# settings files and the record must come through byte for byte, the program's own files must be
# the new ones, and the new program must go on with the shop's settings and the day's record.
# The second half does the same from a folder an older archive unpacked under its own name
# (zeko-1.0.0-Linux/), through install-desktop-entry.sh --carry-over-from.
#
#   bash tests/x11/upgrade.sh BUILD_DIR/zeko
set -euo pipefail

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
# What every test on a real X server uses.
source "$(dirname "$0")/support/x11.bash"

[ $# -eq 1 ] || fail "usage: $0 /path/to/zeko"
build_dir=$(cd "$(dirname "$1")" && pwd -P)
[ -f "$build_dir/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $build_dir"
for tool in cpack tar Xvfb xdotool cmp diff; do
  command -v "$tool" >/dev/null || skip "$tool not found"
done

tmp=$(cd "$(mktemp -d)" && pwd -P)
xvfb=""
zeko_pid=""
cleanup() {
  if [ -n "$zeko_pid" ]; then kill "$zeko_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# --- the two archives -------------------------------------------------------------------------------
(cd "$build_dir" && cpack -G TGZ --config CPackConfig.cmake -B "$tmp/this") >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack failed"; }
(cd "$build_dir" && cpack -G TGZ --config CPackConfig.cmake -B "$tmp/next" \
  -D CPACK_PACKAGE_VERSION=99.0.0 -D CPACK_PACKAGE_FILE_NAME=zeko-99.0.0-Linux) >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack failed"; }
this=$(echo "$tmp"/this/zeko-*.tar.gz)
next=$tmp/next/zeko-99.0.0-Linux.tar.gz
[ -f "$this" ] && [ -f "$next" ] || fail "archives: $(ls "$tmp"/this "$tmp"/next)"
for archive in "$this" "$next"; do
  folders=$(tar -tzf "$archive" | cut -d/ -f1 | sort -u)
  [ "$folders" = zeko ] || fail "${archive##*/} unpacks into: $folders"
  ! tar -tzf "$archive" | grep -E '^zeko/(Zeko[^/]*\.txt|records(/|$))' ||
    fail "${archive##*/} holds a file of the shop's"
done
mkdir "$tmp/next-files" && tar -xzf "$next" -C "$tmp/next-files"

# --- an X server of its own, and the operator's hand -----------------------------------------------
start_xvfb "$tmp"
home=$tmp/home
mkdir -p "$home/run" && chmod 700 "$home/run"
shop_env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data"
  LANG=C.UTF-8 DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS="unix:path=$home/run/no-bus")

# Bounded poll until the command "$@" succeeds.
wait_for() {
  local deadline=$((SECONDS + 20))
  until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.1; done
}
focus() { timeout 5 xdotool windowfocus --sync "$1" || true; }
# The register's buttons where its layout puts them, in window pixels (scale 1).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
tax() { click "$1" 260 80; }    # 税込
sale() { click "$1" 83 251; }   # 売上

start() {
  "${shop_env[@]}" "$1/zeko" >>"$tmp/zeko.log" 2>&1 &
  zeko_pid=$!
}
stop() {
  focus "$1"
  xdotool key --clearmodifiers alt+c
  local deadline=$((SECONDS + 20))
  until process_gone "$zeko_pid"; do ((SECONDS < deadline)) || fail "zeko did not end on alt+c"; sleep 0.1; done
  wait "$zeko_pid" || fail "zeko exited with $?"
  zeko_pid=""
}
register() { wait_window 'ゼコ機能' "$zeko_pid" || { cat "$tmp/zeko.log"; fail "no register window"; }; }
# The day's file (the run may have crossed midnight: the newest).
day_file() { find "$1/records" -name '*.csv' | sort | tail -n 1; }
# Field $2 of the last record line of kind $1 (columns: 日時,番号,起動ID,種別,...,金額(10),合計金額(11)).
last_of() { awk -F, -v kind="$1" -v field="$2" '$4 == kind { value = $field } END { print value }' "$3"; }
# Keys an amount into the register's sales field, optionally with tax, and registers it; waits
# until the record has the line.
sell() {
  local win=$1 amount=$2 with_tax=$3 expect=$4 app=$5
  focus "$win"
  xdotool key --clearmodifiers BackSpace
  xdotool type --delay 50 "$amount"
  [ "$with_tax" = yes ] && tax "$win"
  sale "$win"
  wait_for sold "$app" "$expect" || fail "no sale of $expect in the record: $(cat "$(day_file "$app")")"
}
sold() { [ -n "$(day_file "$1")" ] && [ "$(last_of 売上 10 "$(day_file "$1")")" = "$2" ]; }

# --- install this version as the README says, and keep shop with it ---------------------------------
opt=$home/.local/opt
mkdir -p "$opt"
tar -xzf "$this" -C "$opt"
app=$opt/zeko
"${shop_env[@]}" bash "$app/install-desktop-entry.sh" >/dev/null || fail "install-desktop-entry.sh failed"

start "$app"
box=$(wait_window 'デフォルトファイル作成' "$zeko_pid") || { cat "$tmp/zeko.log"; fail "no first-start box"; }
focus "$box"
xdotool key --clearmodifiers Return
win=$(register)
sell "$win" 1000 no 1000 "$app"
stop "$win"
# The shop sets its tax rate to 8% (the bytes the settings screen saves), and a later version's
# settings file sits beside it.
printf '10;20;30;8;\r\n' >"$app/ZekoPref.txt"
printf 'a later settings file\r\n' >"$app/ZekoLater.txt"
start "$app"
win=$(register)
sell "$win" 1000 yes 1080 "$app"
stop "$win"
cp -Rp "$app/ZekoPref.txt" "$app/ZekoLater.txt" "$app/records" "$tmp/"
morning=$(day_file "$app")
morning_last=$(tail -n 1 "$morning" | cut -d, -f2)
# The old program, told apart from the next one's.
printf 'old' >>"$app/zeko"

# --- the next version over it ------------------------------------------------------------------------
tar -xzf "$next" -C "$opt"
"${shop_env[@]}" bash "$app/install-desktop-entry.sh" >/dev/null || fail "install-desktop-entry.sh failed"
for f in zeko icons/hicolor/scalable/apps/zeko.svg icons/hicolor/48x48/apps/zeko.png zeko.desktop.in \
  install-desktop-entry.sh org.example.zeko.metainfo.xml; do
  cmp -s "$app/$f" "$tmp/next-files/zeko/$f" || fail "$f is not the next version's after the upgrade"
done
cmp -s "$app/ZekoPref.txt" "$tmp/ZekoPref.txt" || fail "ZekoPref.txt changed: $(od -c "$app/ZekoPref.txt")"
cmp -s "$app/ZekoLater.txt" "$tmp/ZekoLater.txt" || fail "ZekoLater.txt changed"
diff -r "$tmp/records" "$app/records" || fail "the records changed in the upgrade"

# The next program: no first-start box, the shop's 8%, and the day's record goes on.
start "$app"
win=$(wait_window 'ゼコ機能|デフォルトファイル作成' "$zeko_pid") || fail "no window after the upgrade"
[ "$(xdotool getwindowname "$win")" = ゼコ機能 ] || fail "the first-start box came back after the upgrade"
sell "$win" 1000 yes 1080 "$app"
focus "$win"
xdotool key F2
wait_window '売上記録' "$zeko_pid" >/dev/null || fail "the 売上記録 window did not open after the upgrade"
stop "$win"
file=$(day_file "$app")
if [ "$file" = "$morning" ]; then
  cmp -s -n "$(stat -c %s "$tmp/records/${morning##*/}")" "$file" "$tmp/records/${morning##*/}" ||
    fail "the morning's lines were rewritten"
  [ "$(awk -F, '$4 == "開始" { n = $2 } END { print n }' "$file")" = $((morning_last + 1)) ] ||
    fail "the new program's start is not numbered on from the morning's $morning_last"
fi

# --- from a folder an older archive unpacked under its own name -----------------------------------
opt2=$home/opt2
mkdir -p "$opt2"
tar -xzf "$this" -C "$opt2"
mv "$opt2/zeko" "$opt2/zeko-1.0.0-Linux"
old=$opt2/zeko-1.0.0-Linux
cp -Rp "$tmp/ZekoPref.txt" "$tmp/ZekoLater.txt" "$tmp/records" "$old/"
tar -xzf "$next" -C "$opt2"
"${shop_env[@]}" bash "$opt2/zeko/install-desktop-entry.sh" --carry-over-from "$old" >/dev/null ||
  fail "--carry-over-from failed"
cmp -s "$opt2/zeko/ZekoPref.txt" "$tmp/ZekoPref.txt" && cmp -s "$opt2/zeko/ZekoLater.txt" "$tmp/ZekoLater.txt" ||
  fail "--carry-over-from did not carry the settings files"
diff -r "$tmp/records" "$opt2/zeko/records" || fail "--carry-over-from did not carry the records"
# A second time it would overwrite what is there now: it refuses and changes nothing.
printf '10;20;30;10;\r\n' >"$opt2/zeko/ZekoPref.txt"
if "${shop_env[@]}" bash "$opt2/zeko/install-desktop-entry.sh" --carry-over-from "$old" 2>/dev/null; then
  fail "--carry-over-from copied over the files already there"
fi
cmp -s "$opt2/zeko/ZekoPref.txt" <(printf '10;20;30;10;\r\n') || fail "a refused carry-over changed ZekoPref.txt"

echo "PASS: the upgrade kept the settings files and the record; the next version went on with them"
