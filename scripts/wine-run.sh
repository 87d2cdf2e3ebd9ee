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

mkdir -p "$(dirname "$prefix")"
if [ ! -e "$prefix/.zeko-ready" ]; then
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -e "$prefix/.zeko-ready" ]; then
    rm -rf "$prefix"
    "$wine" wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.zeko-ready"
  fi
  flock -u 9
  exec 9>&-
fi
exec "$wine" "$@"
