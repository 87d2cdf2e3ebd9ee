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
exec "$wine" "$@"
