#!/usr/bin/env bash
# --version and --help answer and end before the program touches anything: run from a fresh
# folder holding only the program, with no display and an empty home, they print their answer,
# exit 0 and leave both folders as they were (no ZekoPref.txt, no records/, no settings of Qt's).
# An unknown option or a stray word is refused the same way, with a message and exit status 2,
# even where a display is at hand (offscreen), instead of starting the register.
#   bash tests/command_line.sh BUILD/zeko VERSION
set -euo pipefail
zeko=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/app" "$work/home"
cp "$zeko" "$work/app/zeko"

run() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 "$work/app/zeko" "$@" \
    >"$work/out" 2>"$work/err" || fail "zeko $* exited with $? ($(cat "$work/err"))"
  local left
  left=$(cd "$work" && find . -mindepth 1 ! -path ./app ! -path ./app/zeko ! -path ./home \
    ! -path ./out ! -path ./err)
  [ -z "$left" ] || fail "zeko $* left: $left"
}

for option in --version -v; do
  run "$option"
  [ "$(cat "$work/out")" = "zeko $version" ] || fail "zeko $option printed: $(cat "$work/out")"
done
for option in --help -h; do
  run "$option"
  grep -q '^Usage: zeko \[options\]' "$work/out" || fail "zeko $option printed: $(cat "$work/out")"
  grep -q -- '--version' "$work/out" || fail "zeko $option does not list --version"
done
[ ! -s "$work/err" ] || fail "zeko wrote to standard error: $(cat "$work/err")"

for refused in "--bogus" "-platform offscreen --bogus" "bogus" "--help=1"; do
  status=0
  # shellcheck disable=SC2086 # the options are words on purpose
  env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    timeout 20 "$work/app/zeko" $refused >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 2 ] || fail "zeko $refused exited with $status, not 2 ($(cat "$work/err"))"
  grep -q "^zeko: .*'${refused##* }" "$work/err" || fail "zeko $refused said: $(cat "$work/err")"
  grep -q -- "--help" "$work/err" || fail "zeko $refused does not point to --help"
  [ ! -s "$work/out" ] || fail "zeko $refused printed: $(cat "$work/out")"
  left=$(cd "$work/app" && ls -A | grep -vx zeko || true)
  [ -z "$left" ] || fail "zeko $refused left: $left"
done
echo "PASS: --version and --help answered, unknown options refused, nothing written"
