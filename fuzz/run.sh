#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build/fuzz, then runs each one on its seed corpus.
#
#   fuzz/run.sh            a short bounded run per target (CI): ZEKO_FUZZ_RUNS executions, 20000 unless set
#   fuzz/run.sh 600        600 seconds per target, by hand
#   fuzz/run.sh 600 numeric_fuzz   one target only
#
# New inputs go to build/fuzz/corpus/<target>, crashes to build/fuzz/artifacts/. Exits non-zero
# when any target finds a crash or a failed property.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-}
only=${2:-}
build=build/fuzz
compiler=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$compiler" ]; then
  echo "fuzz/run.sh: clang++ is missing (apt-get install -y clang libclang-rt-14-dev)" >&2
  exit 1
fi

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEKO_FUZZ=ON -DZEKO_TESTS=OFF >/dev/null
targets=()
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  [ -n "$only" ] && [ "$name" != "$only" ] && continue
  targets+=("$name")
done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
# The settings-file target writes its files under TMPDIR; a crash leaves them here, not in /tmp.
export TMPDIR=$PWD/$build/tmp
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
for name in "${targets[@]}"; do
  seeds=fuzz/corpus/${name%_fuzz}
  work=$build/corpus/${name%_fuzz}
  mkdir -p "$work"
  if [ -n "$seconds" ]; then
    bound=(-max_total_time="$seconds")
  else
    bound=(-runs="${ZEKO_FUZZ_RUNS:-20000}")
  fi
  echo "== $name ${bound[*]}"
  # The first folder receives new inputs; the seeds in the repository stay as they are.
  log=$build/$name.log
  status=0
  "$build/fuzz/$name" "${bound[@]}" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$work" "$seeds" >"$log" 2>&1 || status=$?
  grep -E 'DONE|stat::number_of_executed_units|stat::average_exec_per_sec' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "fuzz/run.sh: $name failed (exit $status); whole log in $log" >&2
    exit 1
  fi
done
