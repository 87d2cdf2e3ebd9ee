#!/usr/bin/env bash
# clazy over our Qt code: every source of the repository in a build's compile_commands.json that
# includes Qt (default build/release), in parallel; any finding fails, as the build's warnings do.
# The checks: clazy's levels 0 and 1 (a container detached by a loop, a temporary
# QRegularExpression, ...) and, from level 2, a QObject class without Q_OBJECT (qobject_cast
# and findChild of such a type take any object of its base for it), old-style connects by
# string, an event handler that skips its base class, and a virtual call in a constructor.
# Left out: non-pod-global-static (every GoogleTest TEST registers a static of that kind).
#   scripts/clazy.sh [BUILD_DIR]     run it (JOBS=n at most n at once)
#   scripts/clazy.sh --checks        print the checks, for a probe of them
set -euo pipefail
checks=level0,level1,no-non-pod-global-static,missing-qobject-macro,old-style-connect,base-class-event,virtual-call-ctor
if [[ ${1:-} == --checks ]]; then
  echo "$checks"
  exit 0
fi
cd "$(dirname "$0")/.."
build=${1:-build/release}
# Every source of the repository, whatever its folder, but none that a build generated (moc's).
ours="^$PWD/(?!build)[^/]+/"
mapfile -t files < <(python3 - "$build/compile_commands.json" "$ours" <<'PY'
import json, re, sys
seen = set()
for entry in json.load(open(sys.argv[1])):
    f = entry["file"]
    command = entry.get("command") or " ".join(entry.get("arguments", []))
    if re.match(sys.argv[2], f) and "QtCore" in command and f not in seen:
        seen.add(f)
        print(f)
PY
)
[[ ${#files[@]} -gt 0 ]] || { echo "clazy: no Qt sources in $build/compile_commands.json" >&2; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# GCC's warning options mean nothing to clang; the compile commands' -Werror makes each finding
# an error.
status=0
printf '%s\n' "${files[@]}" | xargs -P "${JOBS:-$(nproc)}" -n 1 clazy-standalone -p "$build" \
  --checks="$checks" --extra-arg=-Wno-unknown-warning-option >"$log" 2>&1 || status=$?
if [[ $status -ne 0 ]] || grep -q 'warning:\|error:' "$log"; then
  grep -v "warnings\? generated" "$log" >&2
  exit 1
fi
echo "clazy: ${#files[@]} sources, no findings"
