#!/usr/bin/env bash
# Installs what is missing, builds, and runs `tavelo` with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DTAVELO_BENCH=OFF >/dev/null
cmake --build "$build" --target tavelo >/dev/null
exec "$build/src/tavelo" "$@"
