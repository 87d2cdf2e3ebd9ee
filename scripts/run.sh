#!/usr/bin/env bash
# Sets up, builds in Release and starts zeko.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target zeko
exec build/release/zeko "$@"
