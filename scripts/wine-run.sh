#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix:  wine-run.sh PREFIX PROGRAM [ARGS...]
# The prefix is made on first use, once, quietly: no Mono or Gecko prompt, no window. Several
# test programs may start at once; the first one makes the prefix while the others wait.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# No display: Wine must not try to open windows for the set-up or the tests.
unset DISPLAY WAYLAND_DISPLAY

wine=wine
command -v wine >/dev/null || wine=/usr/lib/wine/wine64
wineserver=wineserver
command -v wineserver >/dev/null || wineserver=/usr/lib/wine/wineserver64

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -e "$prefix/.zeko-ready" ]; then
  rm -rf "$prefix"
  "$wine" wineboot -i </dev/null >/dev/null 2>&1
  touch "$prefix/.zeko-ready"
fi
# Wine's server and its background programs outlive the program they start for. Started by the
# program run here, they would keep its output open and ctest would wait for them until the
# last test ends; so they are started apart, quietly. The server ends 3 s after its last program.
if "$wineserver" -p3 </dev/null >/dev/null 2>&1; then
  "$wine" wineboot </dev/null >/dev/null 2>&1 || true
fi
flock -u 9
exec 9>&-

# Now and then, on a busy machine, Wine does not get the program going: the loader stops at once
# ("could not load kernel32.dll"), dies before the program has printed a line, or waits on the
# server for good until the test's timeout. Such a start is tried once more: one that ends with
# an error and printed nothing but Wine's own lines, or whose process has not become the program
# in 60 s (once Wine has loaded it, the process's first argument is the program itself). A program
# that got going and failed fails.
program=$(basename "$1")
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  : >"$out"
  "$wine" "$@" >"$out" 2>&1 &
  pid=$!
  tail -n +1 -f --pid="$pid" "$out" &
  echo_pid=$!
  loaded=0
  for ((tick = 0; tick < 3000; tick++)); do
    first=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | head -n1) || break
    if [ "$(basename "$first")" = "$program" ]; then
      loaded=1
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  if [ "$loaded" = 0 ] && [ "$tick" -eq 3000 ] && [ "$attempt" = 1 ]; then
    echo "wine-run.sh: Wine did not load $program in 60 s; starting it again" >&2
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" "$echo_pid" 2>/dev/null || true
    continue
  fi
  status=0
  wait "$pid" || status=$?
  wait "$echo_pid" || true
  if [ "$status" != 0 ] && [ "$attempt" = 1 ] && ! grep -qv '^wine: ' "$out"; then
    echo "wine-run.sh: Wine did not start $program (exit $status); starting it again" >&2
    continue
  fi
  exit "$status"
done
