#!/usr/bin/env bash
# Sets up, builds and runs every test: the format check, a Release build with clang-tidy and
# clazy over it, then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the core's tests built for Windows and run under Wine, then the short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log" "$log.tidy"' EXIT

# Our own sources, the folders of the layers and their tests.
ours='(runtime|settings|keypad|register|settings_screen|record|shipping|app|tests|bench|fuzz)/'

echo "== format check (.clang-format)"
git ls-files '*.cpp' '*.h' | grep -E "^$ours" | xargs clang-format --dry-run --Werror

for preset in release sanitize; do
  echo "== $preset build and tests"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  if [ "$preset" = release ]; then
    echo "== clang-tidy (.clang-tidy) on the release build's sources"
    # GCC's warning options mean nothing to clang; the checks themselves are errors.
    run-clang-tidy -quiet -p build/release -j "$jobs" -extra-arg=-Wno-unknown-warning-option \
      "^$PWD/$ours" >"$log.tidy" 2>&1 || { grep -v "warnings generated" "$log.tidy" >&2; exit 1; }
    echo "== clazy (scripts/clazy.sh) on the release build's Qt sources"
    JOBS=$jobs scripts/clazy.sh build/release
  fi
  ctest --preset "$preset" -j"$jobs" | tee -a "$log"
done

# The core and its headless tests built for Windows and run under Wine (the prefix lives in the
# build folder and is made on the first run).
echo "== windows-core build and tests (MinGW-w64, Wine)"
cmake --preset windows-core >/dev/null
cmake --build --preset windows-core -j"$jobs"
# Wine now and then fails to start a test program at all (no output, a few milliseconds); such a
# test gets one more try. A test that fails on its own merits fails both times.
ctest --preset windows-core -j"$jobs" --repeat until-pass:2 | tee -a "$log"

if [ -x fuzz/run.sh ]; then
  echo "== short fuzz runs"
  fuzz/run.sh
fi

# One closing line for both test runs (ctest stops the script above on any failure).
total=0
while read -r n; do total=$((total + n)); done < <(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")
skipped=$(grep -c '(Skipped)$' "$log" || true)
echo "tests: $((total - skipped)) passed, 0 failed, $skipped skipped"
