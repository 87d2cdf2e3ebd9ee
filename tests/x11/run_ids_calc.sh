#!/usr/bin/env bash
# The record's run ids as LibreOffice Calc reads them: 200 starts of the real program (offscreen),
# each killed once its 開始 line is in the day's file, then the file opened by Calc as a shop
# would (comma, double quote, UTF-8) and saved as flat ODS. Every 起動ID cell must be text: an id
# Calc took for a number ("04734124", "6030e107") could no longer be matched to its 引継元.
# Usage: run_ids_calc.sh ZEKO_BINARY. Exits 77 (skipped) without LibreOffice (soffice).
set -euo pipefail
zeko=$1
command -v soffice >/dev/null || { echo "skipped: LibreOffice (soffice) is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }

work=$(mktemp -d)
app=
cleanup() {
  [[ -n $app ]] && kill -9 "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$zeko" "$work/zeko"
printf '10;20;30;10;\r\n' >"$work/ZekoPref.txt"
starts=200
for i in $(seq "$starts"); do
  QT_QPA_PLATFORM=offscreen "$work/zeko" >/dev/null 2>&1 &
  app=$!
  for _ in $(seq 250); do
    n=$(cat "$work"/records/*.csv 2>/dev/null | grep -c 開始 || true)
    [[ $n -ge $i ]] && break
    sleep 0.02
  done
  kill -9 "$app"
  wait "$app" 2>/dev/null || true
  app=
done
day=$(ls "$work"/records/*.csv)
[[ $(grep -c 開始 "$day") -eq $starts ]] || fail "not every start wrote its line"

# A profile of its own, so a desktop's LibreOffice and its settings stay out of it.
HOME=$work soffice -env:UserInstallation="file://$work/lo" --headless \
  --infilter="CSV:44,34,76,1" --convert-to fods --outdir "$work/out" "$day" >/dev/null 2>&1 ||
  fail "LibreOffice could not open the day's file"
python3 - "$work/out/$(basename "$day" .csv).fods" "$starts" <<'PY'
import re, sys
xml = open(sys.argv[1], encoding="utf-8").read()
rows = re.findall(r"<table:table-row[^>]*>(.*?)</table:table-row>", xml, flags=re.S)[1:]
types = []
for row in rows:
    cells = []
    for attrs, _, empty in re.findall(
            r"<table:table-cell([^>]*)>(.*?)</table:table-cell>|<table:table-cell([^>]*)/>", row,
            flags=re.S):
        a = attrs or empty
        repeat = re.search(r'table:number-columns-repeated="(\d+)"', a)
        kind = re.search(r'office:value-type="(\w+)"', a)
        cells += [kind.group(1) if kind else "empty"] * (int(repeat.group(1)) if repeat else 1)
    if len(cells) > 2:
        types.append(cells[2])  # 起動ID
if len(types) != int(sys.argv[2]):
    sys.exit(f"FAIL: {len(types)} rows read, {sys.argv[2]} expected")
numbers = [t for t in types if t != "string"]
if numbers:
    sys.exit(f"FAIL: {len(numbers)} of {len(types)} run ids read as {set(numbers)}")
print(f"{len(types)} run ids, all read by Calc as text")
PY
