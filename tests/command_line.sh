#!/usr/bin/env bash
# --version and --help answer and end before the program touches anything: run from a fresh
# folder holding only the program, with no display and an empty home, they print their answer,
# exit 0 and leave both folders as they were (no ZekoPref.txt, no records/, no settings of Qt's).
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
echo "PASS: --version and --help answered, nothing written"
