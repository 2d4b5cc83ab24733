#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
#   ./test.sh              plain build in build/
#   ./test.sh --sanitize   AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"

build="$here/build"
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  build="$here/build-sanitize"
  flags+=(-DTAVELO_SANITIZE=ON -DTAVELO_BENCH=OFF)
  shift
fi
jobs="$(nproc)"
cmake -S "$here" -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
