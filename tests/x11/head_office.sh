#!/usr/bin/env bash
# Two registers in two folders (two machines) and one PostgreSQL server: 200 sales keyed on
# each in the real program, the server stopped for the first half of them. The sales go on
# while it is away and each title counts what waits; once it is back every line arrives once.
# The views then show 400 sales, their per-rate figures are the sum of the two registers' own
# to the yen, and the unique key holds. 本部集計 opens from the 売上記録 window (F2, Alt+H) and
# by `zeko --head-office`, which also sets the server's schema up.
# Usage: head_office.sh ZEKO_BINARY. Exits 77 (skipped) without Xvfb, xdotool or PostgreSQL.
set -euo pipefail
zeko=$1
skip() { echo "skipped: $*"; exit 77; }
for tool in Xvfb xdotool psql; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
work=$(mktemp -d)
chmod 711 "$work"  # the server's user (nobody, under root) reaches its own folder in it
xvfb=; apps=()
fail() { echo "FAIL: $*" >&2; [[ -n ${ZEKO_FAIL_SHOT:-} ]] && import -window root "$ZEKO_FAIL_SHOT"; for f in "$work"/*.err; do echo "--- $f"; tail -n5 "$f"; done >&2; exit 1; }
source "$(dirname "$0")/support/x11.bash"
source "$(dirname "$0")/support/pg.bash"
[[ -n $pg_bin ]] || skip "PostgreSQL's server programs are not installed"
cleanup() {
  for app in "${apps[@]}"; do kill "$app" 2>/dev/null || true; done
  stop_pg
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work"
unset QT_QPA_PLATFORM
start_pg "$work"

install() {
  mkdir -p "$1"
  cp "$zeko" "$1/zeko"
  printf '10;20;30;10;\r\n' >"$1/ZekoPref.txt"  # 10 %: 50 yen steps stay whole yen
}
# server_file FOLDER FILE ROLE PASSWORD
server_file() {
  printf 'host=%s\r\nport=5432\r\ndatabase=postgres\r\nuser=%s\r\npassword=%s\r\n' \
    "$pg_dir" "$3" "$4" >"$1/$2"
  chmod 600 "$1/$2"
}
title_of() { xdotool getwindowname "$1" 2>/dev/null; }
# The visible window of process $1 whose title matches the extended regex $2.
window_of() {
  local deadline=$((SECONDS + 20)) id
  while ((SECONDS < deadline)); do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "^($2)\$" 2>/dev/null | head -n1) &&
      [[ -n $id ]] && { echo "$id"; return 0; }
    process_gone "$1" && return 1
    sleep 0.1
  done
  return 1
}
# Waits up to $3 s (30) until window $1's title matches the extended regex $2.
title_is() {
  local deadline=$((SECONDS + ${3:-30}))
  until [[ $(title_of "$1") =~ ^($2)$ ]]; do
    ((SECONDS < deadline)) || fail "title \"$(title_of "$1")\", not \"$2\""
    sleep 0.2
  done
}
# sell WINDOW I: the i-th sale, 50 to 1,000 yen; one in three at 税込, one in three at 軽減.
sell() {
  local w=$1 i=$2 tax=()
  case $((i % 3)) in
    0) tax=(mousemove --window "$w" 260 80 click 1) ;;   # 税込
    1) tax=(mousemove --window "$w" 340 440 click 1) ;;  # 軽減
  esac
  xdotool mousemove --window "$w" 156 76 click 1
  xdotool type --delay 8 "$((50 * (1 + i % 20)))"  # type takes the rest of its line as text
  xdotool "${tax[@]}" mousemove --window "$w" 83 251 click 1
}
sales_in() { grep -c ',売上,' "$1"/records/*.csv 2>/dev/null | awk -F: '{n += $NF} END {print n + 0}'; }
# Waits until the folder's record holds n sales.
recorded() {
  local deadline=$((SECONDS + 20))
  until [[ $(sales_in "$1") -eq $2 ]]; do
    ((SECONDS < deadline)) || fail "$1 records $(sales_in "$1") sales, not $2: $(tail -n3 "$1"/records/*.csv)"
    sleep 0.1
  done
}

# --- head office first: its window makes the schema, then the registers' roles ---------------
install "$work/ho"
server_file "$work/ho" ZekoHeadOffice.txt zeko_admin test-admin-only
"$work/ho/zeko" --head-office 2>"$work/ho.err" &
apps+=($!)
ho=$(window_of "${apps[-1]}" "本部集計.*") || fail "no 本部集計 window from --head-office"
for _ in $(seq 100); do
  [[ $(sql "SELECT to_regclass('zeko.schema_migrations') IS NOT NULL") == t ]] &&
    [[ $(sql "SELECT max(version) FROM zeko.schema_migrations") == 3 ]] && break
  sleep 0.1
done
[[ $(sql "SELECT max(version) FROM zeko.schema_migrations") == 3 ]] || fail "schema not made"
# As the README tells head office to.
sql "CREATE ROLE reg_s001_1 LOGIN PASSWORD 'pw-a' IN ROLE zeko_register;
     INSERT INTO zeko.registers VALUES ('reg_s001_1', 'S001', 1);
     CREATE ROLE reg_s002_1 LOGIN PASSWORD 'pw-b' IN ROLE zeko_register;
     INSERT INTO zeko.registers VALUES ('reg_s002_1', 'S002', 1);
     CREATE ROLE hq_reader LOGIN PASSWORD 'pw-hq' IN ROLE zeko_head_office;" >/dev/null

shop=(S001 S002)
for k in 0 1; do
  dir=$work/r$k
  install "$dir"
  printf 'shop=%s\r\nregister=1\r\n' "${shop[k]}" >"$dir/ZekoRegister.txt"
  server_file "$dir" ZekoServer.txt "reg_${shop[k],,}_1" "pw-$([[ $k -eq 0 ]] && echo a || echo b)"
done
server_file "$work/r0" ZekoHeadOffice.txt hq_reader pw-hq

# --- the morning: the server is away --------------------------------------------------------
pg_stop
win=()
for k in 0 1; do
  "$work/r$k/zeko" 2>"$work/r$k.err" &
  apps+=($!)
  win[k]=$(window_of "${apps[-1]}" "ゼコ機能( — 送信待ち [0-9]+ 行)?") || fail "register $k did not start"
  # Side by side below 本部集計, as there is no window manager to raise one over the other.
  xdotool windowmove --sync "${win[k]}" $((20 + 620 * k)) 580
done
half=${ZEKO_HALF_SALES:-100}
for k in 0 1; do
  xdotool windowraise "${win[k]}" windowfocus "${win[k]}"
  for i in $(seq 0 $((half - 1))); do sell "${win[k]}" "$i"; done
  recorded "$work/r$k" "$half"
  # Its start and its sales wait, and its title says so.
  title_is "${win[k]}" "ゼコ機能 — 送信待ち $((half + 1)) 行"
done
echo "ok: server away, $half sales on each register, each title counts $((half + 1)) lines waiting"

# --- the server is back for the afternoon ---------------------------------------------------
pg_start
for k in 0 1; do
  xdotool windowraise "${win[k]}" windowfocus "${win[k]}"
  for i in $(seq "$half" $((2 * half - 1))); do sell "${win[k]}" "$i"; done
  recorded "$work/r$k" $((2 * half))
done
day=$(date +%F)
lines=0
for k in 0 1; do
  lines=$((lines + $(tail -q -n +2 "$work/r$k"/records/*.csv | wc -l)))
done
# The server came back within the senders' backoff (a minute at most), and each sends what is
# missing at its next try.
deadline=$((SECONDS + 120))
until [[ $(sql "SELECT count(*) FROM zeko.lines") -eq $lines ]]; do
  ((SECONDS < deadline)) ||
    fail "server holds $(sql "SELECT count(*) FROM zeko.lines") lines, the records $lines"
  sleep 0.5
done
for k in 0 1; do title_is "${win[k]}" "ゼコ機能" 10; done
echo "ok: server back, $half more sales on each, every line sent, no title counts any waiting"
[[ $(sql "SELECT count(*) = count(DISTINCT (shop, register_no, day, file, number)) FROM zeko.lines") == t ]] ||
  fail "a key twice"
[[ $(sql "SELECT sum(sales) FROM zeko.shop_days WHERE day = '$day'") -eq $((4 * half)) ]] ||
  fail "the view shows $(sql "SELECT sum(sales) FROM zeko.shop_days WHERE day = '$day'") sales"
# Each register's own figures per rate and kind from its record, tax rounded once per rate,
# then added up; the view's the same way.
own=$(for k in 0 1; do
  tail -q -n +2 "$work/r$k"/records/*.csv | tr -d '\r' | awk -F, '$4 == "売上" && $9 != "" {
    s[$9 "|" $13] += $10 } END { for (g in s) { split(g, p, "|");
    printf "%s|%s|%d|%d\n", p[1], p[2], s[g], int(s[g] * p[1] / (100 + p[1])) } }'
done | awk -F'|' '{ a[$1 "|" $2] += $3; t[$1 "|" $2] += $4 } END { for (g in a) print g "|" a[g] "|" t[g] }' | sort)
view=$(sql "SELECT tax_rate::int || '|' || tax_kind || '|' || sum(amount)::bigint || '|' || sum(tax)::bigint
            FROM zeko.shop_day_rates WHERE day = '$day' GROUP BY tax_rate, tax_kind" | sort)
[[ -n $own && $own == "$view" ]] || fail "per rate: the registers' own \"$own\", the view \"$view\""
echo "ok: $((4 * half)) sales in the view, per rate as the registers' own ($(echo $own)), key unique"

# --- 本部集計 from the 売上記録 window -------------------------------------------------------
xdotool windowraise "${win[0]}" mousemove --window "${win[0]}" 156 76 click 1 key F2
record=$(window_of "${apps[1]}" "売上記録.*") || fail "no 売上記録 window"
xdotool windowraise "$record" windowfocus "$record" key alt+h
# It reads as head office's reader (ZekoHeadOffice.txt beside the register) and shows the day.
total="全店 売上 $((4 * half)) 件 合計 $(sql "SELECT to_char(sum(sales_amount), 'FM999,999,999') FROM zeko.shop_days WHERE day = '$day'") 円"
title_is "$(window_of "${apps[1]}" "本部集計.*")" "本部集計 — $day  $total" ||
  fail "no 本部集計 from the 売上記録 window"
echo "ok: 本部集計 from the 売上記録 window (F2, Alt+H) shows \"$total\""
# And the window --head-office opened, at its 更新 (Alt+R).
xdotool windowraise "$ho" windowfocus "$ho" key alt+r
title_is "$ho" "本部集計 — $day  $total"
echo "ok: zeko --head-office shows the same after 更新"
# For a look by hand: ZEKO_SHOTS=folder keeps a picture of the screen here.
[[ -z ${ZEKO_SHOTS:-} ]] || import -window root "$ZEKO_SHOTS/head_office.png"
