#!/usr/bin/env bash
# Peak memory of loading large design files against their size: a design of about 250 MB,
# the same loaded and saved again, and a small design whose 250 MB lie in an array under a
# key nobody reads. Each case runs in a fresh process, pinned to one core.
#   bench/load_memory.sh [build folder, default build] [core, default 2]
# The files go to /dev/shm when there is one (some 750 MB while it runs), and are removed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build}"
core="${2:-2}"
tool="$build/bench/load_memory"
dir="$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/tavelo-load-memory.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
"$tool" make-design 23000 "$dir/design.tavel"
"$tool" make-unread "$dir/unread.tavel"
run() {
  # The kernel's own count of the process's resident peak, beside the program's report.
  /usr/bin/time -f "  (time -v: max resident %M KiB, %e s)" taskset -c "$core" "$tool" "$@"
}
run load "$dir/design.tavel"
run resave "$dir/design.tavel" "$dir/copy.tavel"
run load "$dir/unread.tavel"
