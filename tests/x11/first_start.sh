#!/usr/bin/env bash
# The real program on a real X server, driven by real mouse and key events (XTEST):
# the first start creates the default settings file after its box, the settings screen saves a
# new tax rate, 戻る comes back to the register screen, and Alt+C (終了) ends the program.
# Once at scale 1 and once under QT_SCALE_FACTOR=2, where every place doubles.
# Usage: first_start.sh ZEKO_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
set -euo pipefail
zeko=$1
for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb=; app=
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The program's folder holds its settings file, so it runs from a copy in a fresh folder.
cp "$zeko" "$work/zeko"
pref=$work/ZekoPref.txt

# A display number of its own, so parallel runs do not meet.
# What every test on a real X server uses.
source "$(dirname "$0")/support/x11.bash"
start_xvfb "$work"
unset QT_QPA_PLATFORM

# Waits (up to 20 s) for a visible window with exactly this title and prints its id.
window() {
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 ||
    fail "no window \"$1\""
}
# Waits until no visible window has this title.
gone() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window \"$1\" still shown"
}
# Clicks at a point within a window's client area, in the layout's pixels (twips / 15).
click() { xdotool mousemove --window "$1" $(($2 * scale)) $(($3 * scale)) click 1; }
# Waits until the settings file holds exactly these bytes.
file_is() {
  printf '%s' "$1" >"$work/expected"
  for _ in $(seq 200); do
    cmp -s "$pref" "$work/expected" && return 0
    sleep 0.1
  done
  fail "settings file is $(od -c "$pref" 2>/dev/null | head -n2 | tr -s ' '), not $(od -c "$work/expected" | head -n1 | tr -s ' ')"
}

session() {
  scale=$1
  rm -f "$pref"
  QT_SCALE_FACTOR=$scale "$work/zeko" 2>"$work/stderr" &
  app=$!

  # No settings file yet: the box comes first; OK writes the defaults and the screen appears.
  window "デフォルトファイル作成" >/dev/null
  [[ ! -e $pref ]] || fail "the file was written before the box was answered"
  xdotool key Return
  file_is $'10;20;30;5;\r\n'
  register=$(window "ゼコ機能")

  # Geometry in pixels: client area and controls are the layout's twips / 15.
  click "$register" 400 84  # 割引率/消費税 設定 (320,64 161x41)
  settings=$(window "割引率/消費税設定画面")
  gone "ゼコ機能"
  click "$settings" 212 168  # 編集 of field 4 (184,152 57x33)
  click "$settings" 348 84   # keypad 8 (328,64 41x41)
  click "$settings" 120 240  # 変更確定 in its frame (8,200 + 16,24 193x33)
  file_is $'10;20;30;8;\r\n'
  click "$settings" 427 352  # 戻る (392,328 71x48), now enabled
  register=$(window "ゼコ機能")
  gone "割引率/消費税設定画面"

  xdotool key alt+c  # 終了(&C)
  status=0
  for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "the program did not end on Alt+C"
  wait "$app" || status=$?
  app=
  [[ $status -eq 0 ]] || fail "exit status $status: $(cat "$work/stderr")"
  file_is $'10;20;30;8;\r\n'
  echo "ok at scale $scale"
}

session 1
session 2
