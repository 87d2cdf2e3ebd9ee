#!/usr/bin/env bash
# The night job: zeko --export run from a folder holding only the program and a month of records
# (tests/books_golden/records), with no display and an empty home. It writes the month's golden
# files byte for byte, creates nothing else (no ZekoPref.txt, no lock file, no settings of Qt's),
# and refuses with a message and exit 1 what it cannot write, or exit 2 a wrong command line.
#   bash tests/export_command.sh BUILD/zeko SOURCE/tests/books_golden
set -euo pipefail
zeko=$1 golden=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/app" "$work/home" "$work/out"
cp "$zeko" "$work/app/zeko"
cp -r "$golden/records" "$work/app/records"

# Runs zeko with the arguments and expects the exit code; what it printed is in $work/stdout and
# $work/stderr.
expect() {
  local code=$1
  shift
  local got=0
  env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 "$work/app/zeko" "$@" \
    >"$work/stdout" 2>"$work/stderr" || got=$?
  [ "$got" = "$code" ] || fail "zeko $* exited $got, not $code ($(cat "$work/stderr"))"
}
# Nothing but the program, the records as copied and the files the test asked for.
untouched() {
  local left
  left=$(cd "$work/app" && find . -mindepth 1 ! -path ./zeko ! -path ./records ! -path './records/*' \
    ${1:+! -path "$1"})
  [ -z "$left" ] || fail "zeko left in its folder: $left"
  diff -r "$golden/records" "$work/app/records" >/dev/null || fail "the records changed"
  [ -z "$(ls -A "$work/home")" ] || fail "zeko wrote into the home folder"
}

for case in yayoi:day:yayoi_per_day mf:day:mf_per_day freee:day:freee_per_day \
            yayoi:close:yayoi_per_close mf:close:mf_per_close freee:close:freee_per_close; do
  IFS=: read -r format per name <<<"$case"
  expect 0 --export "$format" --per "$per" --from 2026-12-01 --to 2026-12-31 "$work/out/$name.csv"
  cmp -s "$work/out/$name.csv" "$golden/$name.csv" || fail "$name.csv is not the golden file"
  grep -q "を $work/out/$name.csv に書き出しました" "$work/stdout" || fail "no word of it: $(cat "$work/stdout")"
  untouched
done
# --per day is the default.
expect 0 --export yayoi --from 2026-12-01 --to 2026-12-31 "$work/out/default.csv"
cmp -s "$work/out/default.csv" "$golden/yayoi_per_day.csv" || fail "the default is not per day"

# Wrong command lines.
expect 2 --export sage --from 2026-12-01 --to 2026-12-31 "$work/out/x.csv"
grep -q "yayoi, mf, freee" "$work/stderr" || fail "no word of the formats: $(cat "$work/stderr")"
expect 2 --export yayoi --from 2026-12-01 "$work/out/x.csv"
expect 2 --export yayoi --from 2026-12-01 --to 2026-12-31
expect 2 --export yayoi --from 2026-12-01 --to 2026-12-31 --per week "$work/out/x.csv"
[ ! -e "$work/out/x.csv" ] || fail "a wrong command line wrote a file"

# A file it cannot write, a name code page 932 cannot hold.
expect 1 --export yayoi --from 2026-12-01 --to 2026-12-31 "$work/out/missing/x.csv"
grep -q "書き出せませんでした" "$work/stderr" || fail "no reason: $(cat "$work/stderr")"
printf 'yayoi.sales=売上\xf0\xa0\xae\xb7\r\n' >"$work/app/ZekoBooks.txt"
expect 1 --export yayoi --from 2026-12-01 --to 2026-12-31 "$work/out/x.csv"
grep -q "「売上𠮷」の「𠮷」" "$work/stderr" || fail "the name is not named: $(cat "$work/stderr")"
untouched ./ZekoBooks.txt
rm "$work/app/ZekoBooks.txt"

# A sale after the last close: the 31st is not closed; the days before it are.
printf '2026-12-31T22:00:00+09:00,99,r0000abcd,売上,550,,,,,550,550,,,\r\n' \
  >>"$work/app/records/2026-12-31.csv"
expect 1 --export freee --from 2026-12-01 --to 2026-12-31 "$work/out/x.csv"
grep -q "まだ精算が済んでいません.*2026-12-31" "$work/stderr" || fail "not said: $(cat "$work/stderr")"
[ ! -e "$work/out/x.csv" ] || fail "an open period was written"
expect 0 --export freee --from 2026-12-01 --to 2026-12-30 "$work/out/x.csv"
echo "PASS: the night job wrote the golden files, refused what it could not write, wrote nothing else"
