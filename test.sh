#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
#   ./test.sh              plain build in build/
#   ./test.sh --sanitize   AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/
# Its last line gives the build's and the tests' wall time, so that a slow change is seen.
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
started=$SECONDS
cmake -S "$here" -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$jobs"
built=$SECONDS
cd "$build"
log="$build/ctest-last.log"
status=0
# Many tests spend part of their time waiting on a child process, a socket or the X
# server: one test per core left the two cores of a small machine about 40 % idle, so CTest
# runs half as many again.
test_jobs=$((jobs + (jobs + 1) / 2))
ctest --output-on-failure -j "$test_jobs" "$@" 2>&1 | tee "$log" || status=$?
echo "test.sh: configure and build $((built - started)) s, tests $((SECONDS - built)) s on $jobs cores"
# The run still ends on its count of tests, now in plain words after the times.
summary="$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)"
if [[ "$summary" =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
  failed="${BASH_REMATCH[1]}"
  echo "tests: $((BASH_REMATCH[2] - failed)) passed, $failed failed"
fi
exit "$status"
