#!/usr/bin/env bash
# The sales record's bad days, from outside, with the real program on a real X server:
#  - a read-only install: a box at start says the record cannot be written, the register goes
#    on, and its title counts the waiting lines; at a SIGTERM and at 終了 they are kept in the
#    user's data folder, as neither the records folder nor the program's folder takes them;
#  - a full disk (a small tmpfs): 終了 asks, 終了する leaves the lines in a fallback file beside
#    the program, a SIGTERM does the same, and the next start names the file;
#  - a shared lock held on the day's file by another process delays no sale;
#  - two users' sales in one file (root and a test user in one group).
# Parts that need root or mount are skipped without them. Usage: record_faults.sh ZEKO_BINARY.
# Exits 77 (skipped) without Xvfb or xdotool.
set -euo pipefail
zeko=$1
for tool in Xvfb xdotool flock; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(cd "$(mktemp -d)" && pwd -P)
chmod 755 "$work"
xvfb=; app=; holder=; mounted=
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null || true
  [[ -n $holder ]] && kill "$holder" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  [[ -n $mounted ]] && umount -l "$mounted" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# What every test on a real X server uses.
source "$(dirname "$0")/support/x11.bash"
start_xvfb "$work"
unset QT_QPA_PLATFORM

window() {
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 ||
    fail "no window \"$1\""
}
# A program folder of its own: the binary and the default settings.
install() {
  mkdir -p "$1"
  cp "$zeko" "$1/zeko"
  printf '10;20;30;5;\r\n' >"$1/ZekoPref.txt"
}
today() { date +%F; }
# Keys an amount into 販売金額 and presses 売上 (layout pixels are twips / 15).
sell() {
  xdotool mousemove --window "$1" 156 76 click 1
  xdotool type --delay 20 "$2"
  xdotool mousemove --window "$1" 83 251 click 1
}
# Waits up to 10 s for the program to end; its status in $status.
ended() {
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "the program did not end"
  status=0
  wait "$app" || status=$?
  app=
}
# Waits up to 5 s for a file to hold a text.
holds() {
  for _ in $(seq 50); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "$1 does not hold $2: $(cat "$1" 2>/dev/null | tail -n3)"
}
ran=0
# As root, the parts that need another user run the program as a test user.
user=zekorec
as_user=()
if [[ $(id -u) -eq 0 ]] && command -v useradd >/dev/null && command -v runuser >/dev/null; then
  id -u "$user" >/dev/null 2>&1 ||
    useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin --user-group "$user"
  mkdir -p "$work/home/run"
  chown -R "$user:" "$work/home"
  as_user=(runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$work/home"
    XDG_RUNTIME_DIR="$work/home/run" LANG=C.UTF-8 DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/home/run/no-bus")
fi

# --- a read-only install ----------------------------------------------------------------------
readonly_install() {
  local dir=$work/ro
  install "$dir"
  chmod 555 "$dir"
  if [[ $(id -u) -eq 0 && ${#as_user[@]} -eq 0 ]]; then
    echo "read-only install: skipped (root writes any folder, and there is no test user)"
    return
  fi
  # As root: a root-owned install the test user runs.
  "${as_user[@]}" "$dir/zeko" 2>"$work/ro.err" &
  app=$!
  window "売上記録" >/dev/null
  xdotool key Return
  register=$(window "ゼコ機能 — 記録待ち 1 行")
  sell "$register" 700
  window "ゼコ機能 — 記録待ち 2 行" >/dev/null
  kill -TERM "$app"
  ended
  # Neither the records folder nor the program's folder takes the waiting lines: they go to the
  # user's own data folder.
  local data=$work/home/.local/share/zeko saved
  saved=$(ls "$data"/zeko-unwritten-*.csv 2>/dev/null | head -n1)
  [[ -n $saved ]] || fail "SIGTERM in a read-only install kept no fallback file: $(cat "$work/ro.err")"
  holds "$saved" ",売上,700"
  mv "$saved" "$work/ro-first.csv"

  # 終了 past the question: the box promised a fallback file, and there is one.
  "${as_user[@]}" "$dir/zeko" 2>"$work/ro2.err" &
  app=$!
  window "売上記録" >/dev/null
  xdotool key Return
  register=$(window "ゼコ機能 — 記録待ち 1 行")
  sell "$register" 900
  window "ゼコ機能 — 記録待ち 2 行" >/dev/null
  xdotool key alt+c                      # 終了
  window "売上記録" >/dev/null            # the question
  xdotool key alt+e                      # 終了する
  ended
  [[ $status -eq 0 ]] || fail "exit status $status after 終了: $(cat "$work/ro2.err")"
  saved=$(ls "$data"/zeko-unwritten-*.csv 2>/dev/null | head -n1)
  [[ -n $saved ]] || fail "終了 in a read-only install kept no fallback file: $(cat "$work/ro2.err")"
  holds "$saved" ",売上,900"
  holds "$saved" ",終了,"
  mv "$saved" "$work/ro-second.csv"  # the test user's next start would name it in a box
  echo "ok: read-only install told at start, register went on, title counts 2 waiting lines," \
    "SIGTERM and 終了 kept them in the user's data folder"
  ran=$((ran + 1))
}

# --- a full disk ---------------------------------------------------------------------------------
full_disk() {
  local dir=$work/full
  install "$dir"
  mkdir -p "$dir/records"
  if ! mount -t tmpfs -o size=64k tmpfs "$dir/records" 2>/dev/null; then
    echo "full disk: skipped (cannot mount a tmpfs here)"
    return
  fi
  mounted=$dir/records
  chmod 2775 "$dir/records"
  dd if=/dev/zero of="$dir/records/filler" bs=4k 2>/dev/null || true
  "$dir/zeko" 2>"$work/full.err" &
  app=$!
  window "売上記録" >/dev/null  # the start's box: nothing can be written
  xdotool key Return
  register=$(window "ゼコ機能 — 記録待ち 1 行")
  sell "$register" 700
  window "ゼコ機能 — 記録待ち 2 行" >/dev/null
  xdotool key alt+c                      # 終了
  window "売上記録" >/dev/null            # the question: 再試行, 別の場所に保存…, 終了する
  xdotool key alt+e                      # 終了する
  ended
  [[ $status -eq 0 ]] || fail "exit status $status after 終了: $(cat "$work/full.err")"
  local saved
  saved=$(ls "$dir"/zeko-unwritten-*.csv 2>/dev/null | head -n1)
  [[ -n $saved ]] || fail "no fallback file beside the program: $(cat "$work/full.err")"
  holds "$saved" ",売上,700"
  holds "$saved" ",終了,"
  mv "$saved" "$work/first.csv"

  # A SIGTERM: the same, with no question.
  "$dir/zeko" 2>"$work/full2.err" &
  app=$!
  window "売上記録" >/dev/null
  xdotool key Return
  register=$(window "ゼコ機能 — 記録待ち 1 行")
  sell "$register" 800
  window "ゼコ機能 — 記録待ち 2 行" >/dev/null
  kill -TERM "$app"
  ended
  saved=$(ls "$dir"/zeko-unwritten-*.csv 2>/dev/null | head -n1)
  [[ -n $saved ]] || fail "no fallback file after SIGTERM: $(cat "$work/full2.err")"
  holds "$saved" ",売上,800"

  # The next start names it: with room on the disk again, its one box is about that file.
  rm -f "$dir/records/filler"
  "$dir/zeko" 2>"$work/full3.err" &
  app=$!
  window "売上記録" >/dev/null
  xdotool key Return
  window "ゼコ機能" >/dev/null
  kill -TERM "$app"
  ended
  echo "ok: full disk: 終了 asked and saved beside the program, SIGTERM saved, next start told"
  ran=$((ran + 1))
}

# --- a held lock ---------------------------------------------------------------------------------
held_lock() {
  local dir=$work/lock
  install "$dir"
  "$dir/zeko" 2>"$work/lock.err" &
  app=$!
  register=$(window "ゼコ機能")
  local file=$dir/records/$(today).csv
  holds "$file" ",開始,"
  flock -s "$file" sleep 8 &
  holder=$!
  sleep 0.3
  local start=$SECONDS
  sell "$register" 900
  holds "$file" ",売上,900"
  ((SECONDS - start <= 3)) || fail "the sale waited for the held lock ($((SECONDS - start)) s)"
  kill "$holder" 2>/dev/null || true
  holder=
  kill -TERM "$app"
  ended
  echo "ok: a shared lock on the day's file delayed no sale"
  ran=$((ran + 1))
}

# --- two users -----------------------------------------------------------------------------------
two_users() {
  if [[ ${#as_user[@]} -eq 0 ]]; then
    echo "two users: skipped (needs root, useradd and runuser)"
    return
  fi
  local dir=$work/shared
  install "$dir"
  chgrp "$user" "$dir"
  chmod 2775 "$dir"
  "$dir/zeko" 2>"$work/root.err" &
  app=$!
  register=$(window "ゼコ機能")
  sell "$register" 300
  local file=$dir/records/$(today).csv
  holds "$file" ",売上,300"
  kill -TERM "$app"
  ended
  # The second user: not the owner of the folder or the file, a member of their group.
  "${as_user[@]}" "$dir/zeko" 2>"$work/user.err" &
  app=$!
  register=$(window "ゼコ機能")
  sell "$register" 400
  holds "$file" ",売上,400"
  kill -TERM "$app"
  ended
  [[ $(grep -c ',売上,' "$file") -eq 2 ]] || fail "two users' sales are not both in $file"
  echo "ok: two users' sales in one file"
  ran=$((ran + 1))
}

readonly_install
full_disk
held_lock
two_users
echo "PASS: $ran parts ran"
