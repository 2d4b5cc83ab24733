#!/usr/bin/env bash
# Installs what is missing, builds `tavelo` when its sources changed, and runs it with the
# given arguments. Set-up and build talk on standard error only, so that what the
# program prints on standard output is all there is.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
build="$here/build"
# A build folder is configured once; after that the build itself runs CMake again when
# a CMakeLists.txt or another input of the configuration changes.
if [ ! -f "$build/build.ninja" ]; then
  echo "Configuring the build in $build" >&2
  cmake -S "$here" -B "$build" -G Ninja -DTAVELO_BENCH=OFF >/dev/null
fi
# Nothing is shown when the program is up to date; otherwise the build's progress.
if ! (cd "$build" && ninja -n tavelo 2>/dev/null) | grep -q '^ninja: no work to do'; then
  [ -x "$build/src/tavelo" ] || echo "Building tavelo for the first time (README.md says how long that takes)" >&2
  (cd "$build" && ninja tavelo) >&2
fi
exec "$build/src/tavelo" "$@"
