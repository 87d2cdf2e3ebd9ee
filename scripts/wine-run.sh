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

# Now and then, on a busy machine, Wine does not get as far as loading the program: the loader
# stops at once ("could not load kernel32.dll") or waits on the server for good, printing
# nothing, until the test's timeout. Once Wine has loaded the program, the process's first
# argument is the program itself (it is the shell or the loader before that). A start that fails
# before that, or has not got so far in 60 s, is tried once more; a program that was loaded and
# failed fails.
program=$(basename "$1")
for attempt in 1 2; do
  "$wine" "$@" &
  pid=$!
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
    wait "$pid" 2>/dev/null || true
    continue
  fi
  status=0
  wait "$pid" || status=$?
  if [ "$status" != 0 ] && [ "$loaded" = 0 ] && [ "$attempt" = 1 ]; then
    echo "wine-run.sh: Wine failed to start $program (exit $status); starting it again" >&2
    continue
  fi
  exit "$status"
done
