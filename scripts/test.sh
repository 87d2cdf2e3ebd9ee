#!/usr/bin/env bash
# Sets up, builds and runs every test: a Release build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the core's tests built for Windows and
# run under Wine, then the short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

for preset in release sanitize; do
  echo "== $preset build and tests"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs" | tee -a "$log"
done

# The core and its headless tests built for Windows and run under Wine (the prefix lives in the
# build folder and is made on the first run).
echo "== windows-core build and tests (MinGW-w64, Wine)"
cmake --preset windows-core >/dev/null
cmake --build --preset windows-core -j"$jobs"
ctest --preset windows-core -j"$jobs" | tee -a "$log"

if [ -x fuzz/run.sh ]; then
  echo "== short fuzz runs"
  fuzz/run.sh
fi

# One closing line for both test runs (ctest stops the script above on any failure).
total=0
while read -r n; do total=$((total + n)); done < <(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")
skipped=$(grep -c '(Skipped)$' "$log" || true)
echo "tests: $((total - skipped)) passed, 0 failed, $skipped skipped"
