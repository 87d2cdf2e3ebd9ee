#!/usr/bin/env bash
# The installed folder and the CPack archive, as an operator gets them: cmake --install lays out
# the folder with a desktop entry pointing into it; the .tar.gz, unpacked by a non-root user into a
# folder of its own, gets its entry from install-desktop-entry.sh, starts from that entry in a real
# X server and writes ZekoPref.txt beside itself. A folder the operator cannot write ends in the
# settings-file error box and a clean exit, not a crash.
#
#   bash tests/x11/package_install.sh BUILD_DIR/zeko     (as root: it adds a test user)
set -euo pipefail

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
# What every test on a real X server uses.
source "$(dirname "$0")/support/x11.bash"

[ $# -eq 1 ] || fail "usage: $0 /path/to/zeko"
[ -x "$1" ] || fail "no program at $1"
build_dir=$(cd "$(dirname "$1")" && pwd -P)
[ -f "$build_dir/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $build_dir (packaging.cmake not configured)"

[ "$(id -u)" -eq 0 ] || skip "needs root to add the test user and run as it"
for tool in cmake cpack tar Xvfb xdotool desktop-file-validate runuser useradd; do
  command -v "$tool" >/dev/null || skip "$tool not found"
done

user=zekopkg
id -u "$user" >/dev/null 2>&1 ||
  useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin --user-group "$user"

tmp=$(cd "$(mktemp -d)" && pwd -P)
chmod 755 "$tmp"
xvfb=""
zeko_pid=""  # set while a started program may still be running
cleanup() {
  # TERM, not KILL: runuser hands it on to the program.
  if [ -n "$zeko_pid" ]; then kill "$zeko_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# Bounded poll for the process $1 to end.
wait_gone() {
  local deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    process_gone "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Real key presses (XTEST) into the window $1.
press() {
  local window=$1
  shift
  timeout 5 xdotool windowfocus --sync "$window" || true
  xdotool key --clearmodifiers "$@"
}

# Pulls a key's value out of a desktop entry.
entry_value() { sed -n "s/^$2=//p" "$1"; }

# --- cmake --install --prefix DIR -----------------------------------------------------------------
# A space, Japanese and a dollar sign in the prefix: Exec must be quoted and escaped.
prefix="$tmp/inst/ゼコ \$x"
cmake --install "$build_dir" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; fail "cmake --install failed"; }
# The icon in the hicolor theme's layout: a PNG of each standard size, and the scalable SVG.
icon_sizes=(16 24 32 48 64 128 256)
icon_files=(icons/hicolor/scalable/apps/zeko.svg)
for n in "${icon_sizes[@]}"; do icon_files+=("icons/hicolor/${n}x${n}/apps/zeko.png"); done
# A PNG of the size its folder names ($1: the file, $2: the size).
png_of_size() {
  python3 - "$1" "$2" <<'PY' || fail "$1 is not a PNG of $2x$2"
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", "not a PNG"
assert struct.unpack(">II", data[16:24]) == (int(sys.argv[2]),) * 2, struct.unpack(">II", data[16:24])
PY
}
for f in zeko zeko.desktop zeko.desktop.in install-desktop-entry.sh org.example.zeko.metainfo.xml \
  "${icon_files[@]}"; do
  [ -f "$prefix/$f" ] || fail "cmake --install did not lay out $f"
done
for n in "${icon_sizes[@]}"; do png_of_size "$prefix/icons/hicolor/${n}x${n}/apps/zeko.png" "$n"; done
grep -q '<icon type="stock">zeko</icon>' "$prefix/org.example.zeko.metainfo.xml" ||
  fail "the metainfo names no icon"
[ -x "$prefix/zeko" ] || fail "installed zeko is not executable"
desktop-file-validate "$prefix/zeko.desktop" || fail "installed zeko.desktop does not validate"
[ "$(entry_value "$prefix/zeko.desktop" Exec)" = "\"$tmp/inst/ゼコ \\\\\$x/zeko\"" ] ||
  fail "installed Exec is $(entry_value "$prefix/zeko.desktop" Exec)"
[ "$(entry_value "$prefix/zeko.desktop" Icon)" = zeko ] ||
  fail "installed Icon is $(entry_value "$prefix/zeko.desktop" Icon)"
[ "$(entry_value "$prefix/zeko.desktop" 'Name\[ja\]')" = "ゼコ機能" ] || fail "installed Name[ja] is wrong"
[ "$(entry_value "$prefix/zeko.desktop" Categories)" = "Office;Finance;" ] || fail "installed Categories are wrong"
grep -q '<svg' "$prefix/icons/hicolor/scalable/apps/zeko.svg" || fail "zeko.svg is not an SVG"

# --- the archive ----------------------------------------------------------------------------------
(cd "$build_dir" && cpack -G TGZ --config CPackConfig.cmake -B "$tmp/cpack") >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack failed"; }
archives=("$tmp"/cpack/*.tar.gz)
if [ ${#archives[@]} -ne 1 ] || [ ! -f "${archives[0]}" ]; then fail "expected one .tar.gz, got: ${archives[*]}"; fi
archive=${archives[0]}
listing=$(tar -tzf "$archive" | LC_ALL=C sort)
# One folder of the same name in every version's archive (upgrading relies on it).
top=zeko
icon_folders=("$top/icons/" "$top/icons/hicolor/" "$top/icons/hicolor/scalable/"
  "$top/icons/hicolor/scalable/apps/")
for n in "${icon_sizes[@]}"; do
  icon_folders+=("$top/icons/hicolor/${n}x${n}/" "$top/icons/hicolor/${n}x${n}/apps/")
done
expected=$(printf '%s\n' "$top/" "$top/install-desktop-entry.sh" "$top/org.example.zeko.metainfo.xml" \
  "$top/zeko" "$top/zeko.desktop.in" "${icon_files[@]/#/$top/}" "${icon_folders[@]}" |
  LC_ALL=C sort)
[ "$listing" = "$expected" ] || fail "the archive holds"$'\n'"$listing"$'\n'"instead of"$'\n'"$expected"

home="$tmp/home"
mkdir -p "$home/run"
chown -R "$user:" "$home"
chmod 700 "$home/run"
as_user() {
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    XDG_DATA_HOME="$home/data" LANG=C.UTF-8 "$@"
}
dest="$home/opt/ゼコ レジ \$y"
as_user mkdir -p "$dest"
as_user tar -xzf - -C "$dest" <"$archive" || fail "the test user could not unpack the archive"
app="$dest/$top"
[ -x "$app/zeko" ] || fail "no executable zeko in the unpacked folder"
not_owned=$(find "$dest" ! -user "$user")
[ -z "$not_owned" ] || fail "not owned by $user after unpacking: $not_owned"

as_user bash "$app/install-desktop-entry.sh" || fail "install-desktop-entry.sh failed"
entry="$app/zeko.desktop"
desktop-file-validate "$entry" || fail "the unpacked folder's zeko.desktop does not validate"
[ "$(readlink "$home/data/applications/zeko.desktop")" = "$entry" ] ||
  fail "zeko.desktop is not linked into the applications folder"
[ "$(entry_value "$entry" Exec)" = "\"$home/opt/ゼコ レジ \\\\\$y/$top/zeko\"" ] ||
  fail "unpacked Exec is $(entry_value "$entry" Exec)"
[ "$(entry_value "$entry" Icon)" = zeko ] || fail "unpacked Icon is $(entry_value "$entry" Icon)"
# The icon is in the user's hicolor theme, where a menu looks up Icon=zeko.
for f in "${icon_files[@]}"; do
  cmp -s "$app/$f" "$home/data/$f" || fail "the icon theme lacks $f"
done
[ "$(entry_value "$entry" 'Name\[ja\]')" = "ゼコ機能" ] || fail "unpacked Name[ja] is wrong"
[ "$(entry_value "$entry" Categories)" = "Office;Finance;" ] || fail "unpacked Categories are wrong"

# --- an X server of its own -----------------------------------------------------------------------
# -noreset: the server would otherwise reset when the first run closes its last connection, and a
# second program connecting during the reset fails to find the display.
start_xvfb "$tmp"
# No session bus: without an address the D-Bus libraries would start one for the test user and
# leave it running.
run_zeko() {
  as_user DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS="unix:path=$home/run/no-bus" "$@"
}

# --- first start from the desktop entry: the default settings file beside the program -----------
pref="$app/ZekoPref.txt"
[ ! -e "$pref" ] || fail "ZekoPref.txt came in the archive"
if command -v gio >/dev/null; then
  # As a menu would: GLib reads Exec, unquotes it and starts the program.
  run_zeko gio launch "$entry" >"$tmp/run1.log" 2>&1 || { cat "$tmp/run1.log"; fail "gio launch failed"; }
else
  echo "NOTE: gio not found; starting the program directly, not through the entry's Exec"
  run_zeko "$app/zeko" >"$tmp/run1.log" 2>&1 &
  zeko_pid=$!
fi
deadline=$((SECONDS + 15))
until ids=$(xdotool search --onlyvisible --name '^(デフォルトファイル作成|ゼコ機能)$' 2>/dev/null); do
  ((SECONDS < deadline)) || { cat "$tmp/run1.log"; fail "no window after the first start"; }
  sleep 0.1
done
zeko_pid=$(xdotool getwindowpid "${ids%%$'\n'*}") || fail "the program's window does not name its process"
[ "$(stat -c %U "/proc/$zeko_pid")" = "$user" ] || fail "the program does not run as $user"
[ "$(readlink "/proc/$zeko_pid/exe")" = "$app/zeko" ] ||
  fail "the running program is $(readlink "/proc/$zeko_pid/exe"), not the unpacked one"

box=$(wait_window 'デフォルトファイル作成' "$zeko_pid") ||
  { cat "$tmp/run1.log"; fail "no デフォルトファイル作成 box on the first start"; }
press "$box" Return
main=$(wait_window 'ゼコ機能' "$zeko_pid") || { cat "$tmp/run1.log"; fail "no ゼコ機能 window after the box"; }
[ -f "$pref" ] || fail "ZekoPref.txt was not written beside the program"
cmp -s "$pref" <(printf '10;20;30;5;\r\n') || fail "ZekoPref.txt holds $(od -c "$pref")"
[ "$(stat -c %U "$pref")" = "$user" ] || fail "ZekoPref.txt is not owned by $user"

press "$main" alt+c
if ! wait_gone "$zeko_pid"; then
  echo "NOTE: alt+c did not end the program; ending it by its id"
  kill "$zeko_pid"
  wait_gone "$zeko_pid" || fail "the program did not end"
fi
zeko_pid=""

# --- a folder the operator cannot write ----------------------------------------------------------
as_user rm "$pref"
as_user chmod a-w "$app"
run_zeko "$app/zeko" >"$tmp/run2.log" 2>&1 &
zeko_pid=$!
box=$(wait_window 'デフォルトファイル作成|エラートラップ' "$zeko_pid") ||
  { cat "$tmp/run2.log"; fail "no settings-file box in a read-only folder"; }
if [ "$(xdotool getwindowname "$box")" = "デフォルトファイル作成" ]; then
  press "$box" Return
  box=$(wait_window 'エラートラップ' "$zeko_pid") ||
    { cat "$tmp/run2.log"; fail "no エラートラップ box after the default file could not be written"; }
fi
press "$box" Return
wait_gone "$zeko_pid" || fail "the program did not end by itself after the error box"
status=0
wait "$zeko_pid" || status=$?
zeko_pid=""
# runuser reports a child killed by a signal as 128 + the signal.
((status < 128)) || { cat "$tmp/run2.log"; fail "the program died of signal $((status - 128))"; }
[ ! -e "$pref" ] || fail "ZekoPref.txt appeared in a read-only folder"
as_user chmod u+w "$app"

echo "PASS: installed folder, archive unpacked by $user, started on $DISPLAY, read-only folder handled (exit $status)"
